#include "app/cli/Commands.h"

#include "core/BoxText.h"
#include "core/Errors.h"
#include "core/UserInterface.h"
#include "editor/ObjectEditorModel.h"
#include "editor/OpeningGuard.h"
#include "editor/Startup.h"
#include "model/AppState.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"
#include "refdata/Passwords.h"
#include "reports/HydraulicReport.h"
#include "reports/MassReport.h"
#include "reports/Schematic.h"
#include "reports/TextReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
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
    std::optional<std::string> textReport; // "Печать" of "Участки", text file type, this name
    std::optional<std::string> docxReport; // "Печать" of "Участки", Word file type, this name
    std::optional<std::string> massReport; // "Печать" of "Объект", this name
    std::vector<std::string> schematics;   // the network drawn after the run: NAME.svg, .pdf or .png
};

std::optional<long long> parseWhole(const std::string& text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<CalcOptions> parseOptions(const std::vector<std::string>& args) {
    if (args.size() < 2)
        return std::nullopt;
    CalcOptions o;
    o.file = args[0];
    const auto n = parseWhole(args[1]);
    if (!n)
        return std::nullopt;
    o.objectNumber = *n;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--modules" && i + 1 < args.size()) {
            const auto k = parseWhole(args[++i]);
            if (!k)
                return std::nullopt;
            // The up-down's range clamps whatever is asked; keep the value inside int first.
            o.modules = static_cast<int>(std::clamp<long long>(*k, -1000000, 1000000));
        } else if (a == "--time" && i + 1 < args.size()) {
            o.time = args[++i];
        } else if (a == "--manual") {
            o.manual = true;
        } else if (a == "--password-stdin") {
            o.passwordStdin = true;
        } else if (a == "--save") {
            o.save = true;
        } else if (a == "--text-report" && i + 1 < args.size()) {
            o.textReport = args[++i];
        } else if (a == "--docx-report" && i + 1 < args.size()) {
            o.docxReport = args[++i];
        } else if (a == "--mass-report" && i + 1 < args.size()) {
            o.massReport = args[++i];
        } else if (a == "--schematic" && i + 1 < args.size() && drawingFormatOf(args[i + 1])) {
            o.schematics.push_back(args[++i]);
        } else {
            return std::nullopt;
        }
    }
    return o;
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

// Whether the file system would refuse to take the report: its folder is missing or not writable, or
// the name is held by something that cannot be replaced.
bool fileSystemRefuses(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
        return true;
    if (fs::exists(path, ec))
        return !fs::is_regular_file(path, ec) || ::access(path.c_str(), W_OK) != 0;
    return false;
}

// Whether a report's run showed that the file system refused its file: the text report's open failure,
// or Word's refusal to save the document, among the messages shown from `from` on.
bool reportWriteRefused(const RecordingUi& ui, std::size_t from) {
    constexpr std::string_view kWordSaveRefused = "Не удалось сохранить документ в файл";
    const std::vector<std::string> texts = ui.texts();
    for (std::size_t i = from; i < texts.size(); ++i)
        if (texts[i] == kFileOpenError || std::string_view(texts[i]).starts_with(kWordSaveRefused))
            return true;
    return false;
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
    if (written || !(fileSystemRefuses(target.file) || reportWriteRefused(ui, messagesBefore)))
        return status;
    std::fprintf(stderr, "velkor-cli: the report %s was not written\n", target.file.c_str());
    return kExitBadInput;
}

void print(const RecordingUi& ui, const std::optional<int>& result, const ObjectEntry* object) {
    nlohmann::ordered_json doc;
    doc["messages"] = ui.texts();
    doc["result"] = result ? nlohmann::ordered_json(*result) : nlohmann::ordered_json(nullptr);
    doc["object"] = object ? objectJson(*object) : nlohmann::ordered_json(nullptr);
    const std::string text = jsonText(doc) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

// `velkor-cli calc FILE N [--modules K] [--time T] [--manual] [--password-stdin] [--save]
// [--text-report NAME] [--docx-report NAME] [--mass-report NAME]`: does on object N of FILE what a user
// does in the object editor, prints the reports it is asked for, and prints the messages, the hydraulic
// result and the working copy as JSON.
int commandCalc(const std::vector<std::string>& args) {
    const auto options = parseOptions(args);
    if (!options)
        return usage();
    const CalcOptions& o = *options;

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
            std::fputs(unreadable ? "velkor-cli: the password block of Diametr.gaz cannot be read\n"
                                  : "velkor-cli: the password matches neither login\n",
                       stderr);
            print(ui, std::nullopt, nullptr);
            return kExitBadInput;
        }
        state.accessLevel = *level;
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
        print(ui, std::nullopt, nullptr);
        return kExitBadInput;
    }
    if (o.objectNumber < 1 || o.objectNumber > static_cast<long long>(list.size())) {
        std::fprintf(stderr, "velkor-cli: object %lld is not in %s (%zu objects)\n", o.objectNumber,
                     o.file.c_str(), list.size());
        print(ui, std::nullopt, nullptr);
        return kExitBadInput;
    }
    ObjectEntry& entry = list[static_cast<std::size_t>(o.objectNumber - 1)];

    // a. The editor opens on the object.
    ObjectEditorModel editor(state, ui);
    editor.open(&entry);
    if (!editor.openingGuard()) {
        std::fprintf(stderr, "velkor-cli: the object editor refused to open object %lld\n", o.objectNumber);
        print(ui, std::nullopt, nullptr);
        return kExitBadInput;
    }

    // b. "Расчет" on the tab "Объект".
    std::optional<int> result;
    int status = startStatus;
    if (editor.calculateMass()) {
        // c.-e. The controls of the tab "Участки".
        if (o.modules)
            editor.setModuleCountPosition(*o.modules);
        if (o.time)
            editor.setText(EditorBox::DischargeTime, *o.time);
        if (o.manual)
            editor.setAutomaticMode(false);
        // f. "Расчет" on the tab "Участки".
        result = editor.calculateHydraulics();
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
    }

    // The schematic of the network after the run, with its figures when the run succeeded and the
    // section a check's message names highlighted.
    if (!o.schematics.empty()) {
        const SchematicOptions schematic = schematicOptions(editor);
        for (const std::string& file : o.schematics) {
            try {
                writeSchematic(editor.workingCopy(), state, schematic, file);
            } catch (const VelkorError& e) {
                std::fprintf(stderr, "velkor-cli: %s\n", e.what());
                status = kExitBadInput;
            }
        }
    }

    // h. "Сохранить" in the editor, then in the object list.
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
        print(ui, result, &entry);
        return status;
    }
    print(ui, result, &editor.workingCopy());
    return status;
}

} // namespace velkor::cli
