/*
 * Moves the title block between three forms: the struct, the "stamp." entries of the user settings
 * and the dialog's boxes. One table ties each text field's key to its struct member, and the loops
 * over it read, write and set the fields, so a row's position is also the index of its box. The
 * model reads the settings once, when it is made; edits stay in its boxes until save() puts them
 * back.
 */
#include "editor/TitleBlock.h"

#include "core/BoxText.h"
#include "core/SafeFile.h"

#include <cerrno>

namespace velkor {

namespace {

constexpr const char* kSettingsPrefix = "stamp.";
constexpr const char* kSheetKey = "sheet";
constexpr const char* kCodeKey = "code";
constexpr const char* kCodeSuffix = "АГПТ.СО"; // automatic gas fire extinguishing, equipment list

// Renaming a key here orphans the values already saved under the old one.
const std::array<TitleBlockField, kTitleBlockFields> kFields = {{
    {"organisation", "Организация:", &TitleBlock::organisation},
    {"stage", "Стадия:", &TitleBlock::stage},
    {"developer", "Разраб.:", &TitleBlock::developer},
    {"checker", "Пров.:", &TitleBlock::checker},
    {"normControl", "Н. контр.:", &TitleBlock::normControl},
    {"approver", "Утв.:", &TitleBlock::approver},
}};

std::string key(const char* name) {
    return std::string(kSettingsPrefix) + name;
}

} // namespace

const std::array<TitleBlockField, kTitleBlockFields>& titleBlockFields() {
    return kFields;
}

std::string defaultDocumentCode(std::string_view contractNo) {
    const std::string contract = trimBlanks(contractNo);
    // Blanks alone count as no number; " 17/24 " gives "17/24-АГПТ.СО".
    return contract.empty() ? std::string(kCodeSuffix) : contract + "-" + kCodeSuffix;
}

// The document code is not kept in the settings, so `code` comes back empty.
TitleBlock titleBlockFrom(const UserSettings& settings) {
    TitleBlock block;
    for (const TitleBlockField& f : kFields)
        block.*f.member = settings.value(key(f.key));
    // Anything but exactly "A4" reads as A3.
    block.sheet = settings.value(key(kSheetKey)) == "A4" ? ListSheet::A4 : ListSheet::A3;
    return block;
}

void putTitleBlock(UserSettings& settings, const TitleBlock& block) {
    for (const TitleBlockField& f : kFields)
        settings.values[key(f.key)] = block.*f.member;
    settings.values[key(kSheetKey)] = block.sheet == ListSheet::A4 ? "A4" : "A3";
}

// Texts are stored as given, untrimmed; a refused call leaves the block unchanged.
std::string setTitleBlockField(TitleBlock& block, std::string_view name, const std::string& value) {
    for (const TitleBlockField& f : kFields)
        if (name == f.key) {
            block.*f.member = value;
            return {};
        }
    if (name == kCodeKey) {
        block.code = value;
        return {};
    }
    if (name == kSheetKey) {
        if (value != "A3" && value != "A4")
            return "формат листа \"" + value + "\": допустимы A3 и A4";
        block.sheet = value == "A4" ? ListSheet::A4 : ListSheet::A3;
        return {};
    }
    return "неизвестное поле основной надписи \"" + std::string(name) +
           "\" (допустимы organisation, stage, developer, checker, normControl, approver, code, sheet)";
}

TitleBlockModel::TitleBlockModel(UserInterface& ui, std::filesystem::path settingsFile)
    : m_ui(ui), m_file(std::move(settingsFile)) {
    std::string fault;
    m_settings = readUserSettings(m_file, &fault);
    // A fault does not stop the dialog: its boxes are filled from whatever settings were returned.
    if (!fault.empty())
        m_ui.message(fault);
    const TitleBlock block = titleBlockFrom(m_settings);
    for (std::size_t i = 0; i < kFields.size(); ++i)
        m_texts[i] = block.*kFields[i].member;
    m_a4 = block.sheet == ListSheet::A4;
}

bool TitleBlockModel::save() {
    TitleBlock block;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        block.*kFields[i].member = trimBlanks(m_texts[i]);
    block.sheet = m_a4 ? ListSheet::A4 : ListSheet::A3;
    // Only the "stamp." entries are replaced; the others stay in `m_settings` as they were read.
    putTitleBlock(m_settings, block);
    if (writeUserSettings(m_file, m_settings))
        return true;
    m_ui.message("Не удалось записать настройки \"" + m_file.string() + "\": " + fileErrorText(errno));
    return false;
}

} // namespace velkor
