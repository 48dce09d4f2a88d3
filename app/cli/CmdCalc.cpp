#include "app/cli/Commands.h"

#include "core/BoxText.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "editor/OpeningGuard.h"
#include "editor/Startup.h"
#include "editor/TitleBlock.h"
#include "model/AppState.h"
#include "network/Hydraulics.h"
#include "network/VentArea.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"
#include "refdata/Passwords.h"
#include "reports/HydraulicReport.h"
#include "reports/MassReport.h"
#include "reports/PartsReport.h"
#include "reports/Schematic.h"
#include "reports/TextReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velkor::cli {

namespace {

constexpr const char* kWrongPasswordMessage = "Неправильно введен пароль !";
constexpr const char* kObjectListCaption = "Список объектов";

struct CalcOptions {
    std::string file;
    long long objectNumber = 0;
    std::optional<int> modules;
    std::optional<std::string> time;
    bool manual = false;
    bool passwordStdin = false;
    bool save = false;
    std::optional<std::string> textReport;  // "Печать" of "Участки", text file type, this name
    std::optional<std::string> docxReport;  // "Печать" of "Участки", Word file type, this name
    std::optional<std::string> massReport;  // "Печать" of "Объект", this name
    std::optional<std::string> partsReport; // "Спецификация" of "Участки", this name
    std::vector<std::string> schematics;    // the network drawn after the run: NAME.svg, .pdf or .png
    std::optional<std::string> roomPressure; // the first zone's "Допустимое избыточное давление, Па:"
    std::optional<std::string> openArea; // the first zone's "Площадь открытых проемов, кв.м:"
    // --stamp KEY=VALUE: fields of the main inscription over the user's settings, in order
    std::vector<std::pair<std::string, std::string>> stamps;
};

std::optional<long long> parseWhole(const std::string& text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Why a whole number is refused; empty when `text` is one.
std::string wholeNumberRefused(const std::string& text, long long& value) {
    const auto whole = parseWhole(text);
    if (!whole)
        return "нужно целое число, а не \"" + text + "\"";
    value = *whole;
    return "";
}

// A value typed into a decimal box of the zone dialog: digits with at most one point, never negative.
// Why it is refused; empty when it is one.
std::optional<std::string> decimalRefused(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                       std::count(text.begin(), text.end(), '.') <= 1 && text != ".";
    if (!plain)
        return "нужно неотрицательное число, а не \"" + text + "\"";
    return std::nullopt;
}

// Whether `text` is wholly a decimal number as a box reads it (an optional minus, digits with at most one
// point): a text the box reads only in part ("1-5" reads as 1) or not at all ("-", ".") is none.
bool wholeDecimal(std::string_view text) {
    if (text.starts_with('-'))
        text.remove_prefix(1);
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Why a normative time is refused: the box "Нормативное время выпуска ГОТВ" would not keep it as typed
// (its filter would remove a character, or it is too long), or the box would not read all of it as a
// number. Empty when the box takes it; an empty text is the box cleared (no time set).
std::string dischargeTimeRefused(const std::string& text) {
    if (text.empty() || (editorBoxKeepsText(EditorBox::DischargeTime, text) && wholeDecimal(text)))
        return "";
    return "нужно число, как его принимает поле «Нормативное время выпуска ГОТВ» (не более " +
           std::to_string(editorBoxMaxLength(EditorBox::DischargeTime)) +
           " знаков, точка перед дробной частью, не более 3 знаков после нее), а не \"" + text + "\"";
}

// The command line of `calc`, or the usage error's one line.
std::string parseOptions(const std::vector<std::string>& args, CalcOptions& o) {
    const auto flag = [](bool& target) {
        return [&target](const std::string&) {
            target = true;
            return std::string();
        };
    };
    const auto name = [](std::optional<std::string>& target) {
        return [&target](const std::string& value) {
            target = value;
            return std::string();
        };
    };
    const auto decimal = [](std::optional<std::string>& target) {
        return [&target](const std::string& value) {
            if (auto refused = decimalRefused(value))
                return *refused;
            target = value;
            return std::string();
        };
    };
    // One line per option.
    const std::vector<Option> options = {
        {"--modules", "K",
         [&](const std::string& value) {
             long long k = 0;
             const std::string refused = wholeNumberRefused(value, k);
             // The up-down's range clamps whatever is asked; keep the value inside int first.
             o.modules = static_cast<int>(std::clamp<long long>(k, -1000000, 1000000));
             return refused;
         }},
        {"--time", "T",
         [&](const std::string& value) {
             o.time = value;
             return dischargeTimeRefused(value);
         }},
        {"--manual", nullptr, flag(o.manual)},
        {"--password-stdin", nullptr, flag(o.passwordStdin)},
        {"--save", nullptr, flag(o.save)},
        {"--text-report", "ИМЯ", name(o.textReport)},
        {"--docx-report", "ИМЯ", name(o.docxReport)},
        {"--mass-report", "ИМЯ", name(o.massReport)},
        {"--parts-report", "ИМЯ", name(o.partsReport)},
        {"--stamp", "КЛЮЧ=ЗНАЧЕНИЕ",
         [&](const std::string& value) {
             const std::size_t equals = value.find('=');
             if (equals == std::string::npos)
                 return "--stamp: нужно КЛЮЧ=ЗНАЧЕНИЕ, а не \"" + value + "\"";
             TitleBlock check;
             const std::string key = value.substr(0, equals);
             if (std::string refused = setTitleBlockField(check, key, value.substr(equals + 1));
                 !refused.empty())
                 return "--stamp: " + refused;
             o.stamps.emplace_back(key, value.substr(equals + 1));
             return std::string();
         }},
        {"--schematic", "ФАЙЛ",
         [&](const std::string& value) {
             if (!drawingFormatOf(value))
                 return "у файла \"" + value + "\" должно быть расширение .svg, .pdf или .png";
             o.schematics.push_back(value);
             return std::string();
         }},
        {"--room-pressure", "PA", decimal(o.roomPressure)},
        {"--open-area", "M2", decimal(o.openArea)},
    };
    std::vector<std::string> positional;
    if (std::string refused = parseArguments(args, options, positional); !refused.empty())
        return refused;
    if (positional.empty())
        return "не указан файл объектов ФАЙЛ";
    if (positional.size() < 2)
        return "не указан номер объекта N";
    if (positional.size() > 2)
        return "лишний аргумент \"" + positional[2] + "\"";
    o.file = positional[0];
    if (std::string refused = wholeNumberRefused(positional[1], o.objectNumber); !refused.empty())
        return "номер объекта N: " + refused;
    return "";
}

// The access level of the run: the login's rule on the first line of standard input, slot 1 first.
// Nothing when the password matches neither slot or the password block cannot be read.
std::optional<int> login(const AppState& state, RecordingUi& ui, bool& blockUnreadable) {
    std::string typed;
    std::getline(std::cin, typed);
    if (!typed.empty() && typed.back() == '\r')
        typed.pop_back();
    // The login box holds at most ten characters; whatever is typed beyond them is never in the box.
    typed = firstChars(typed, kPasswordMaxLength);
    const auto block = readPasswordBlock(state);
    if (!block) {
        blockUnreadable = true;
        return std::nullopt;
    }
    if (checkPassword(*block, 1, typed))
        return kAccessUser;
    if (checkPassword(*block, 2, typed))
        return kAccessAdmin;
    ui.message(kWrongPasswordMessage);
    return std::nullopt;
}

// The name under which Word saves a document: with ".docx" added when it has no extension.
std::string wordFileName(const std::string& name) {
    return std::filesystem::path(name).has_extension() ? name : name + ".docx";
}

// A report's file as it stood before the print button ran.
struct ReportTarget {
    std::string file;
    std::optional<std::filesystem::file_time_type> before; // last write of a file already there
};

ReportTarget reportTarget(const std::string& file) {
    ReportTarget target{file, std::nullopt};
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        const auto time = std::filesystem::last_write_time(file, ec);
        if (!ec)
            target.before = time;
    }
    return target;
}

// Why the file system would refuse to take the report, in the system's words: its folder is missing or
// not writable, or the name is held by something that cannot be replaced. Empty when nothing stands in
// the way that can be seen beforehand.
std::string fileSystemRefusal(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return fileErrorText(errno);
    if (!S_ISDIR(info.st_mode))
        return fileErrorText(ENOTDIR);
    if (::access(folder.c_str(), W_OK) != 0)
        return fileErrorText(errno);
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "" : fileErrorText(errno);
    if (S_ISDIR(info.st_mode))
        return fileErrorText(EISDIR);
    if (::access(path.c_str(), W_OK) != 0)
        return fileErrorText(errno);
    return "";
}

// The message of a report's run that shows that the file system refused its file: the text report's open
// failure, or Word's refusal to save the document, among the messages shown from `from` on.
std::optional<std::string> reportWriteRefused(const RecordingUi& ui, std::size_t from) {
    constexpr std::string_view kWordSaveRefused = "Не удалось сохранить документ в файл";
    const std::vector<std::string> texts = ui.texts();
    for (std::size_t i = from; i < texts.size(); ++i)
        if (texts[i] == kFileOpenError || std::string_view(texts[i]).starts_with(kWordSaveRefused))
            return texts[i];
    return std::nullopt;
}

// The run's status after a report: a file the file system refused, for whatever reason (a missing or
// read-only folder, a name the system does not take, a full disk), is a failure of the run (one line on
// stderr); a report that the program itself declined (its calculation stopped it with a message, which
// is in the output) is not.
int reportStatus(const ReportTarget& target, const RecordingUi& ui, std::size_t messagesBefore, int status) {
    std::error_code ec;
    const bool written =
        std::filesystem::is_regular_file(target.file, ec) &&
        (!target.before || std::filesystem::last_write_time(target.file, ec) != *target.before);
    if (written)
        return status;
    // The system's reason when it can be seen; otherwise the program's own message of the refusal.
    std::string reason = fileSystemRefusal(target.file);
    const std::optional<std::string> refusal = reportWriteRefused(ui, messagesBefore);
    if (reason.empty() && !refusal)
        return status;
    if (reason.empty())
        reason = *refusal;
    std::fprintf(stderr, "velkor-cli: Отчет \"%s\" не записан: %s\n", target.file.c_str(), reason.c_str());
    return kExitBadInput;
}

const char* partKindName(PartKind kind) {
    switch (kind) {
    case PartKind::Module:
        return "module";
    case PartKind::Agent:
        return "agent";
    case PartKind::Hose:
        return "hose";
    case PartKind::Pipe:
        return "pipe";
    case PartKind::Fiting:
        return "fiting";
    case PartKind::Nozzle:
        return "nozzle";
    }
    return "";
}

// The equipment list of the run as numbers; null when the hydraulic results are not current or the list
// cannot be made (its failure is among the messages).
nlohmann::ordered_json partsJson(const ObjectEditorModel& editor, RecordingUi& ui) {
    const ObjectEntry& object = editor.workingCopy();
    if (object.header.hydraulicsDone == 0)
        return nullptr;
    std::vector<PartRow> rows;
    if (!runHandler(ui, [&] { rows = partsList(object, editor.state(), editor.modulePosition()); }))
        return nullptr;
    nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    for (const PartRow& row : rows) {
        nlohmann::ordered_json j;
        j["position"] = row.position;
        j["kind"] = partKindName(row.kind);
        j["section"] = kPartSectionTitles[static_cast<int>(row.section)];
        j["name"] = row.name;
        j["type"] = row.type;
        j["unit"] = row.unit;
        if (row.quantityDecimals == 0)
            j["quantity"] = static_cast<long long>(row.quantity);
        else
            j["quantity"] = row.quantity;
        j["unitMass"] =
            row.unitMass > 0 ? nlohmann::ordered_json(row.unitMass) : nlohmann::ordered_json(nullptr);
        j["note"] = row.note;
        if (row.kind == PartKind::Pipe) {
            j["diameter"] = row.diameter;
            j["book"] =
                row.bookIndex < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row.bookIndex);
        } else if (row.kind == PartKind::Nozzle) {
            j["zone"] = row.zoneIndex;
            j["nozzleArea"] = row.nozzleArea;
            j["orificeArea"] = row.orificeArea;
            j["orificeDiameter"] = row.orificeDiameter;
            j["marks"] = row.marks;
        } else {
            if (row.kind == PartKind::Fiting)
                j["diameter"] = row.diameter;
            j["book"] = row.bookIndex;
        }
        parts.push_back(std::move(j));
    }
    return parts;
}

// The pressure-relief opening of each zone of the object: the figures of the run for the first zone when
// they are current, null otherwise (and for every other zone, which no calculation covers).
nlohmann::ordered_json ventJson(const ObjectEntry* object, const std::optional<VentFigures>& figures) {
    nlohmann::ordered_json vent = nlohmann::ordered_json::array();
    if (!object)
        return vent;
    for (std::size_t z = 0; z < object->zones.size(); ++z) {
        if (z != 0 || !figures) {
            vent.push_back(nullptr);
            continue;
        }
        nlohmann::ordered_json j;
        j["pressureLimit"] = figures->inputs.pressureLimit;
        j["openArea"] = figures->inputs.openArea;
        j["area"] = figures->area;
        j["needed"] = figures->needed;
        j["rho1"] = figures->rho1;
        j["rhoAir"] = figures->rhoAir;
        j["pa"] = figures->pa;
        j["kh"] = figures->kh;
        vent.push_back(std::move(j));
    }
    return vent;
}

// What the hydraulic calculation of the run read from the editor's controls: the normative time as its
// box reads it, the module count of the up-down and the mode. The working copy's header takes the boxes
// only on a save, so its dischargeTimeNorm may still be the time of the last save.
nlohmann::ordered_json inputsJson(const ObjectEditorModel& editor) {
    nlohmann::ordered_json j;
    j["dischargeTimeNorm"] = readDecimal(editor.text(EditorBox::DischargeTime));
    j["moduleCount"] = editor.moduleCountPosition();
    j["automatic"] = editor.automaticMode();
    return j;
}

// The design checks' warnings of the run: code, text, the first section the text names (its number)
// and the zone (from 0), each null when there is none.
nlohmann::ordered_json warningsJson(const std::vector<DesignWarning>& warnings) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const DesignWarning& w : warnings) {
        nlohmann::ordered_json j;
        j["code"] = w.code;
        j["text"] = w.text;
        j["section"] =
            w.sections.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(w.sections.front());
        j["zone"] = w.zone ? nlohmann::ordered_json(*w.zone) : nlohmann::ordered_json(nullptr);
        list.push_back(std::move(j));
    }
    return list;
}

// A report written from hydraulic results that are not current is headed so; the run says it here.
void tellStale(const std::string& staleReason, const std::string& file) {
    if (!staleReason.empty())
        std::fprintf(stderr, "velkor-cli: %s (%s): отчет \"%s\" озаглавлен так\n", kStaleHeading,
                     staleReason.c_str(), file.c_str());
}

// The run's JSON: the messages shown, the hydraulic result, whether the calculations succeeded, what the
// hydraulic calculation read, the object, its equipment list, the design checks' warnings and the
// pressure-relief opening (velkor-cli(1) documents every member).
void print(const RecordingUi& ui, const std::optional<int>& result, bool calculated,
           const ObjectEntry* object, const nlohmann::ordered_json& parts = nullptr,
           const nlohmann::ordered_json& inputs = nullptr, const std::vector<DesignWarning>& warnings = {},
           const std::optional<VentFigures>& vent = std::nullopt) {
    nlohmann::ordered_json doc;
    doc["messages"] = ui.texts();
    doc["result"] = result ? nlohmann::ordered_json(*result) : nlohmann::ordered_json(nullptr);
    doc["calculated"] = calculated;
    doc["inputs"] = inputs;
    doc["object"] = object ? objectJson(*object) : nlohmann::ordered_json(nullptr);
    doc["parts"] = parts;
    doc["warnings"] = warningsJson(warnings);
    doc["vent"] = ventJson(object, vent);
    const std::string text = jsonText(doc) + "\n";
    writeStandardOutput(text);
}

} // namespace

// `velkor-cli calc FILE N [--modules K] [--time T] [--manual] [--password-stdin] [--save]
// [--text-report NAME] [--docx-report NAME] [--mass-report NAME] [--parts-report NAME] [--room-pressure PA]
// [--open-area M2]`: does on object N of
// FILE what a user does in the object editor, prints the reports it is asked for, and prints the messages,
// the hydraulic result and the working copy as JSON.
int commandCalc(const std::vector<std::string>& args) {
    CalcOptions o;
    if (const std::string refused = parseOptions(args, o); !refused.empty())
        return usageError("calc", refused);

    RecordingUi ui;
    AppState state;
    // A book the start-up could not create or read is shown as the program shows it, and fails the run.
    std::vector<BookTrouble> troubles;
    startUp(state, ui, &troubles);
    printBookTroubles(troubles);
    const int startStatus = troubles.empty() ? kExitOk : kExitBadInput;
    state.accessLevel = kAccessUser;
    if (o.passwordStdin) {
        bool unreadable = false;
        const auto level = login(state, ui, unreadable);
        if (!level) {
            std::fputs(unreadable ? "velkor-cli: Не удалось прочитать пароли из справочника Diametr.gaz\n"
                                  : "velkor-cli: Пароль не подходит ни к одному уровню доступа\n",
                       stderr);
            print(ui, std::nullopt, false, nullptr);
            return kExitBadInput;
        }
        state.accessLevel = *level;
    }

    if (objectFileMissing(o.file)) {
        print(ui, std::nullopt, false, nullptr);
        return kExitBadInput;
    }
    ObjectList list;
    FileStamp loaded; // the file as it was read: the save writes only over that one
    try {
        list = loadObjects(o.file, &loaded);
    } catch (const VelkorError& e) {
        // The object list shows the failure and refuses to open.
        ui.message(e.what());
        ui.message(openingGuardMessage(kObjectListCaption));
        std::fprintf(stderr, "velkor-cli: %s\n", e.what());
        print(ui, std::nullopt, false, nullptr);
        return kExitBadInput;
    }
    if (o.objectNumber < 1 || o.objectNumber > static_cast<long long>(list.size())) {
        std::fprintf(stderr, "velkor-cli: В файле объектов \"%s\" нет объекта %lld (объектов в файле: %zu)\n",
                     o.file.c_str(), o.objectNumber, list.size());
        print(ui, std::nullopt, false, nullptr);
        return kExitBadInput;
    }
    ObjectEntry& entry = list[static_cast<std::size_t>(o.objectNumber - 1)];

    // a. The editor opens on the object.
    ObjectEditorModel editor(state, ui);
    const std::size_t openingMessages = ui.texts().size();
    editor.open(&entry);
    if (!editor.openingGuard()) {
        // The editor's first message is the reason (the guard's own message follows it).
        std::fprintf(stderr, "velkor-cli: Окно объекта не открыло объект %lld: %s\n", o.objectNumber,
                     ui.texts().size() > openingMessages ? ui.texts()[openingMessages].c_str() : "");
        print(ui, std::nullopt, false, nullptr);
        return kExitBadInput;
    }

    // b. "Расчет" on the tab "Объект".
    std::optional<int> result;
    int status = startStatus;
    const std::size_t massMessages = ui.texts().size();
    const bool massDone = editor.calculateMass();
    // Why the run did not calculate (told on stderr at the end); empty when both calculations succeeded.
    std::string notCalculated;
    if (!massDone) {
        notCalculated = "Расчет массы не выполнен";
        if (ui.texts().size() > massMessages)
            notCalculated += ": " + ui.texts()[massMessages];
    }
    if (massDone) {
        // c.-e. The module count's up-down on the tab "Объект", the time and the mode on "Участки".
        if (o.modules)
            editor.setModuleCountPosition(*o.modules);
        if (o.time)
            editor.setText(EditorBox::DischargeTime, *o.time);
        if (o.manual)
            editor.setAutomaticMode(false);
        // The zone dialog, opened on the grid's row, with the two boxes typed into.
        if (o.roomPressure || o.openArea)
            editor.zoneGridDoubleClick([&](ZoneParamsDialogModel& dialog) {
                if (o.roomPressure)
                    dialog.setPressureLimitText(*o.roomPressure);
                if (o.openArea)
                    dialog.setOpenAreaText(*o.openArea);
                return dialog.save();
            });
        // f. "Расчет" on the tab "Участки".
        result = editor.calculateHydraulics();
        if (!result)
            notCalculated = "Гидравлический расчет не выполнен" +
                            (editor.hydraulicsMessage().empty() ? "" : ": " + editor.hydraulicsMessage());
        else if (*result != 0)
            notCalculated = "Гидравлический расчет не удался (результат " + std::to_string(*result) +
                            "): " + hydraulicsResultMessage(*result);
        // A success the design checks doubt: each doubt on its own line; the status stays.
        for (const DesignWarning& w : editor.designWarnings())
            std::fprintf(stderr, "velkor-cli: %s: %s\n", kRemarksHeading, w.text.c_str());
        // The print buttons of the command line ask nothing: a stale report is headed and told.
        HydraulicReportInputs hydraulicInputs = hydraulicReportInputs(editor);
        hydraulicInputs.askIfStale = false;
        PartsReportInputs partsInputs = partsReportInputs(editor);
        partsInputs.askIfStale = false;
        // g. The print buttons, with the name typed into the save dialog.
        if (o.massReport) {
            const std::size_t before = ui.texts().size();
            const ReportTarget target = reportTarget(wordFileName(*o.massReport));
            ui.fileChoices.push_back(FileChoice{*o.massReport, 1});
            runHandler(ui, [&] { printMassCalculation(editor.workingCopy(), massReportBoxes(editor), ui); });
            status = reportStatus(target, ui, before, status);
        }
        if (o.textReport) {
            const std::size_t before = ui.texts().size();
            const ReportTarget target = reportTarget(*o.textReport + ".txt");
            ui.fileChoices.push_back(FileChoice{*o.textReport, kTextFileType});
            tellStale(hydraulicInputs.staleReason, target.file);
            runHandler(ui, [&] { printHydraulicResults(editor.workingCopy(), state, hydraulicInputs, ui); });
            status = reportStatus(target, ui, before, status);
        }
        if (o.docxReport) {
            const std::size_t before = ui.texts().size();
            const ReportTarget target = reportTarget(wordFileName(*o.docxReport));
            ui.fileChoices.push_back(FileChoice{*o.docxReport, 1});
            tellStale(hydraulicInputs.staleReason, target.file);
            runHandler(ui, [&] { printHydraulicResults(editor.workingCopy(), state, hydraulicInputs, ui); });
            status = reportStatus(target, ui, before, status);
        }
        if (o.partsReport) {
            const std::size_t before = ui.texts().size();
            const ReportTarget target = reportTarget(wordFileName(*o.partsReport));
            ui.fileChoices.push_back(FileChoice{*o.partsReport, 1});
            if (editor.workingCopy().header.hydraulicsDone != 0)
                tellStale(partsInputs.staleReason, target.file);
            for (const auto& [key, value] : o.stamps)
                setTitleBlockField(partsInputs.stamp, key, value);
            runHandler(ui, [&] { printPartsList(editor.workingCopy(), state, partsInputs, ui); });
            status = reportStatus(target, ui, before, status);
        }
    }
    const nlohmann::ordered_json parts = partsJson(editor, ui);
    const std::optional<VentFigures> vent = editor.ventFigures();
    const nlohmann::ordered_json inputs = massDone ? inputsJson(editor) : nlohmann::ordered_json(nullptr);

    // The schematic of the network after the run, with its figures when the run succeeded and the
    // section a check's message names highlighted.
    if (!o.schematics.empty()) {
        const SchematicOptions schematic = schematicOptions(editor);
        for (const std::string& file : o.schematics) {
            try {
                // A network too large for one sheet is drawn on several: the files are named.
                const std::vector<std::string> written =
                    writeSchematic(editor.workingCopy(), state, schematic, file);
                if (written.size() > 1)
                    std::fprintf(
                        stderr,
                        "velkor-cli: схема не помещается на один лист и сохранена по листам (листов: %zu): "
                        "%s … %s\n",
                        written.size(), written.front().c_str(), written.back().c_str());
            } catch (const VelkorError& e) {
                std::fprintf(stderr, "velkor-cli: %s\n", e.what());
                status = kExitBadInput;
            }
        }
    }

    // A calculation that did not succeed is told and has its own status; the reports and the save above
    // and below still do what the program's buttons do. A file the system refused weighs more.
    const bool calculated = notCalculated.empty();
    if (!calculated) {
        std::replace(notCalculated.begin(), notCalculated.end(), '\n', ' '); // one line on stderr
        std::fprintf(stderr, "velkor-cli: %s\n", notCalculated.c_str());
        if (status == kExitOk)
            status = kExitNotCalculated;
    }

    // h. "Сохранить" in the editor, then in the object list; never after a run that could not read a book
    // (the object would be written from empty lists).
    if (o.save && !state.unreadBooks.empty()) {
        std::fprintf(stderr, "velkor-cli: Объект не сохранен: %s\n",
                     state.unreadBooks.begin()->second.c_str());
        print(ui, result, calculated, &editor.workingCopy(), parts);
        return kExitBadInput;
    }
    if (o.save && editor.save()) {
        entry = std::move(*editor.takeResult());
        try {
            saveObjects(o.file, list, &loaded);
        } catch (const ObjectFileChanged& e) {
            std::fprintf(stderr, "velkor-cli: %s\n", e.what());
            status = kExitBadInput;
        } catch (const VelkorError& e) {
            std::fprintf(stderr, "velkor-cli: %s\n", e.what());
            status = kExitBadInput;
        }
        print(ui, result, calculated, &entry, parts, inputs, editor.designWarnings(), vent);
        return status;
    }
    print(ui, result, calculated, &editor.workingCopy(), parts, inputs, editor.designWarnings(), vent);
    return status;
}

} // namespace velkor::cli
