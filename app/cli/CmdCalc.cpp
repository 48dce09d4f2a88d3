#include "app/cli/Commands.h"

#include "core/BoxText.h"
#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "editor/OpeningGuard.h"
#include "editor/Startup.h"
#include "model/AppState.h"
#include "network/Hydraulics.h"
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
        {"--time", "T", name(o.time)},
        {"--manual", nullptr, flag(o.manual)},
        {"--password-stdin", nullptr, flag(o.passwordStdin)},
        {"--save", nullptr, flag(o.save)},
        {"--text-report", "ИМЯ", name(o.textReport)},
        {"--docx-report", "ИМЯ", name(o.docxReport)},
        {"--mass-report", "ИМЯ", name(o.massReport)},
        {"--parts-report", "ИМЯ", name(o.partsReport)},
        {"--schematic", "ФАЙЛ",
         [&](const std::string& value) {
             if (!drawingFormatOf(value))
                 return "у файла \"" + value + "\" должно быть расширение .svg, .pdf или .png";
             o.schematics.push_back(value);
             return std::string();
         }},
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
        j["name"] = row.name;
        j["type"] = row.type;
        j["unit"] = row.unit;
        if (row.quantityDecimals == 0)
            j["quantity"] = static_cast<long long>(row.quantity);
        else
            j["quantity"] = row.quantity;
        j["note"] = row.note;
        if (row.kind == PartKind::Pipe) {
            j["diameter"] = row.diameter;
            j["book"] =
                row.bookIndex < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(row.bookIndex);
        } else if (row.kind == PartKind::Nozzle) {
            j["zone"] = row.zoneIndex;
            j["nozzleArea"] = row.nozzleArea;
            j["orificeDiameter"] = row.orificeDiameter;
        } else {
            j["book"] = row.bookIndex;
        }
        parts.push_back(std::move(j));
    }
    return parts;
}

// The run's JSON: the messages shown, the hydraulic result, whether the calculations succeeded, the
// object and its equipment list (velkor-cli(1) documents every member).
void print(const RecordingUi& ui, const std::optional<int>& result, bool calculated,
           const ObjectEntry* object, const nlohmann::ordered_json& parts = nullptr) {
    nlohmann::ordered_json doc;
    doc["messages"] = ui.texts();
    doc["result"] = result ? nlohmann::ordered_json(*result) : nlohmann::ordered_json(nullptr);
    doc["calculated"] = calculated;
    doc["object"] = object ? objectJson(*object) : nlohmann::ordered_json(nullptr);
    doc["parts"] = parts;
    const std::string text = jsonText(doc) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

// `velkor-cli calc FILE N [--modules K] [--time T] [--manual] [--password-stdin] [--save]
// [--text-report NAME] [--docx-report NAME] [--mass-report NAME] [--parts-report NAME]`: does on object N of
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
    editor.open(&entry);
    if (!editor.openingGuard()) {
        std::fprintf(stderr, "velkor-cli: Окно объекта не открыло объект %lld\n", o.objectNumber);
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
        // c.-e. The controls of the tab "Участки".
        if (o.modules)
            editor.setModuleCountPosition(*o.modules);
        if (o.time)
            editor.setText(EditorBox::DischargeTime, *o.time);
        if (o.manual)
            editor.setAutomaticMode(false);
        // f. "Расчет" on the tab "Участки".
        result = editor.calculateHydraulics();
        if (!result)
            notCalculated = "Гидравлический расчет не выполнен" +
                            (editor.hydraulicsMessage().empty() ? "" : ": " + editor.hydraulicsMessage());
        else if (*result != 0)
            notCalculated = "Гидравлический расчет не удался (результат " + std::to_string(*result) +
                            "): " + hydraulicsResultMessage(*result);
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
            runHandler(ui, [&] {
                printHydraulicResults(editor.workingCopy(), state, hydraulicReportInputs(editor), ui);
            });
            status = reportStatus(target, ui, before, status);
        }
        if (o.docxReport) {
            const std::size_t before = ui.texts().size();
            const ReportTarget target = reportTarget(wordFileName(*o.docxReport));
            ui.fileChoices.push_back(FileChoice{*o.docxReport, 1});
            runHandler(ui, [&] {
                printHydraulicResults(editor.workingCopy(), state, hydraulicReportInputs(editor), ui);
            });
            status = reportStatus(target, ui, before, status);
        }
        if (o.partsReport) {
            const std::size_t before = ui.texts().size();
            const ReportTarget target = reportTarget(wordFileName(*o.partsReport));
            ui.fileChoices.push_back(FileChoice{*o.partsReport, 1});
            runHandler(ui,
                       [&] { printPartsList(editor.workingCopy(), state, partsReportInputs(editor), ui); });
            status = reportStatus(target, ui, before, status);
        }
    }
    const nlohmann::ordered_json parts = partsJson(editor, ui);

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
        print(ui, result, calculated, &entry, parts);
        return status;
    }
    print(ui, result, calculated, &editor.workingCopy(), parts);
    return status;
}

} // namespace velkor::cli
