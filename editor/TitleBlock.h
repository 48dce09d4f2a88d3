#pragma once

// The main inscription ("основная надпись", ГОСТ Р 21.101) of the documents a project is submitted in:
// who made and signed them, for which organisation and at which stage. The organisation, the names and
// the stage are the user's settings (core/UserSettings.h), set in "Файл → Основная надпись…" and taken
// by velkor-cli, which may also set any field for one run with --stamp KEY=VALUE.

#include "core/UserInterface.h"
#include "core/UserSettings.h"

#include <array>
#include <string>
#include <string_view>

namespace velkor {

// The sheet the equipment list is laid out on.
enum class ListSheet { A3, A4 }; // landscape; on A4 the form's columns are scaled to the sheet

struct TitleBlock {
    std::string code; // "Обозначение документа"; empty: "<№ договора>-АГПТ.СО"
    std::string organisation; // the organisation's name
    std::string stage;        // "Стадия": "П", "Р", ...
    std::string developer;    // "Разраб."
    std::string checker;      // "Пров."
    std::string normControl;  // "Н. контр."
    std::string approver;     // "Утв."
    ListSheet sheet = ListSheet::A3;
};

// The fields a user sets, in the order of the dialog: their keys (of --stamp and, prefixed with
// "stamp.", of the settings file) and captions.
struct TitleBlockField {
    const char* key;
    const char* caption;
    std::string TitleBlock::*member;
};
inline constexpr std::size_t kTitleBlockFields = 6;
const std::array<TitleBlockField, kTitleBlockFields>& titleBlockFields();

// The document code's default for a contract number: "17/24-АГПТ.СО"; "АГПТ.СО" without one.
std::string defaultDocumentCode(std::string_view contractNo);

// The user's title block from the settings, and back.
TitleBlock titleBlockFrom(const UserSettings& settings);
void putTitleBlock(UserSettings& settings, const TitleBlock& block);

// Sets a field by its key ("organisation", "stage", "developer", "checker", "normControl", "approver",
// "code", "sheet" = A3 or A4). Returns why it is refused (an unknown key or sheet), empty when set.
std::string setTitleBlockField(TitleBlock& block, std::string_view key, const std::string& value);

// "Основная надпись…": the dialog's boxes read from the user's settings file and written back to it.
class TitleBlockModel final {
public:
    TitleBlockModel(UserInterface& ui, std::filesystem::path settingsFile);

    const std::string& text(std::size_t field) const { return m_texts[field]; }
    void setText(std::size_t field, std::string text) { m_texts[field] = std::move(text); }
    bool a4() const { return m_a4; }
    void setA4(bool a4) { m_a4 = a4; }

    // "Сохранить": writes the settings; a file that cannot be written is told and the dialog stays
    // (false).
    bool save();

private:
    UserInterface& m_ui;
    std::filesystem::path m_file;
    UserSettings m_settings;
    std::array<std::string, kTitleBlockFields> m_texts;
    bool m_a4 = false;
};

} // namespace velkor
