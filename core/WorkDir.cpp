/*
 * Decides which folder the program works in and what its command line asks for. A snapshot of the
 * arguments and environment is taken first; the folder is chosen from that snapshot alone,
 * prepared if it is the program's own data folder, and then made the process's current one.
 * Separately, the argument reader sorts the words into options, toolkit options and one object
 * file, sharing its test for an object file with the folder choice. Failures come back as text for
 * the user, empty meaning success.
 */
#include "core/WorkDir.h"

#include "core/Errors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

// Must run before the current folder changes: `currentDir` and a relative argv[0] both refer to
// the folder of the start.
Launch Launch::ofThisProcess(int argc, char** argv) {
    Launch launch;
    for (int i = 1; i < argc; ++i)
        launch.args.emplace_back(argv[i]);
    launch.xdgDataHome = environmentValue("XDG_DATA_HOME");
    launch.home = environmentValue("HOME");
    std::error_code ec;
    launch.currentDir = fs::current_path(ec);
    launch.executable = fs::read_symlink("/proc/self/exe", ec);
    // A successful read_symlink clears `ec`, so this test sees only that call, not a failure of
    // current_path before it.
    if (ec && argc > 0)
        launch.executable = fs::absolute(argv[0], ec);
    return launch;
}

// Touches no disk and changes nothing. An object file wins over the desktop option, which wins
// over the folder of the start. The second member of the result tells enterWorkDir whether to
// create and fill the folder; a folder the user picked is left as it is.
WorkDirChoice chooseWorkDir(const Launch& launch) {
    const auto file = std::find_if(launch.args.begin(), launch.args.end(),
                                   [](const std::string& a) { return isObjectFileArgument(a); });
    if (file != launch.args.end()) {
        // With a start in /home/u, "a/../b/x.vlk" gives /home/u/b. The ".." is resolved in the
        // text alone, without looking at links.
        const fs::path path = fs::path(*file).is_absolute() ? fs::path(*file) : launch.currentDir / *file;
        return {path.lexically_normal().parent_path(), false};
    }
    const bool fromMenu =
        std::find(launch.args.begin(), launch.args.end(), kDesktopOption) != launch.args.end();
    if (!fromMenu)
        return {launch.currentDir, false};
    // The base directory rules: a relative XDG_DATA_HOME is ignored.
    const fs::path xdg = launch.xdgDataHome;
    // An unset variable arrives as an empty string, whose path is not absolute, so it falls
    // through to the home folder like a relative one.
    if (xdg.is_absolute())
        return {xdg / "velkor", true};
    const fs::path home = launch.home;
    if (home.is_absolute())
        return {home / ".local" / "share" / "velkor", true};
    return {launch.currentDir, false};
}

// Goes up from the program's folder to the installation prefix: /usr/bin/velkor gives
// /usr/share/velkor.
fs::path installedDataDir(const fs::path& executable) {
    return executable.parent_path().parent_path() / "share" / "velkor";
}

// Two grades of failure: without the data folder the program cannot work, so that throws; trouble
// with the guide is only returned as text, and the start goes on.
std::string prepareDataFolder(const fs::path& folder, const fs::path& installedData) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw VelkorError("Не удалось создать папку " + folder.string());
    const fs::path sourceDoc = installedData / "DOC";
    // An installation without a guide is no fault: there is just nothing to copy.
    if (!fs::is_directory(sourceDoc, ec))
        return "";
    const fs::path doc = folder / "DOC";
    fs::create_directories(doc, ec);
    if (ec)
        return "Не удалось создать папку " + doc.string() + " для руководства пользователя";
    for (const auto& entry : fs::directory_iterator(sourceDoc, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const fs::path target = doc / entry.path().filename();
        if (fs::exists(target, ec)) {
            // The user's copy stays unless the installation brought a newer one.
            const auto installed = fs::last_write_time(entry.path(), ec);
            // The second time is asked only if the first succeeded, since a successful call would
            // clear `ec` and hide the earlier error. When either time is unknown, the user's copy
            // stays.
            const auto copy = ec ? installed : fs::last_write_time(target, ec);
            if (ec || copy >= installed)
                continue;
        }
        // Through a temporary beside the target, so that a failed copy leaves the old guide whole.
        const fs::path temporary = doc / ("." + entry.path().filename().string() + ".new");
        // Overwriting lets a temporary left by an interrupted run be reused. The new file gets the
        // time of copying, not the source's, so the next start normally finds it newer and does
        // not copy again.
        fs::copy_file(entry.path(), temporary, fs::copy_options::overwrite_existing, ec);
        // Both names lie in the same folder, so the rename replaces the old guide in one step.
        if (!ec)
            fs::rename(temporary, target, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            // The first failed copy ends the work; files copied before it stay.
            return "Не удалось скопировать " + entry.path().string() + " в " + doc.string();
        }
    }
    return "";
}

// Returns the reason the folder could not be entered, or an empty string. `notice` is set only
// when the data folder was prepared, and may then be empty as well. Preparation comes before the
// change of folder because the folder may not exist yet.
std::string enterWorkDir(const Launch& launch, std::string* notice) {
    const WorkDirChoice choice = chooseWorkDir(launch);
    try {
        if (choice.dataFolder) {
            const std::string guide = prepareDataFolder(choice.folder, installedDataDir(launch.executable));
            if (notice != nullptr)
                *notice = guide;
        }
    } catch (const VelkorError& e) {
        return e.what();
    }
    std::error_code ec;
    fs::current_path(choice.folder, ec);
    if (ec)
        return "Не удалось перейти в папку " + choice.folder.string();
    return "";
}

} // namespace velkor

namespace velkor {

namespace {

// The options of the Qt toolkit that take a value (QGuiApplication and QApplication read them).
constexpr const char* kQtOptionsWithValue[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",     "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-style",         "-stylesheet", "-session",
    "-display",     "-geometry",           "-title",         "-name",       "-qmljsdebugger"};
// And those that take none.
constexpr const char* kQtFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-visual"};

// Matches the whole word or the option followed by "=": "-style=fusion" matches "-style", while
// "-stylesheet" does not.
bool isOneOf(const std::string& word, const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* option) {
        return word == option || word.starts_with(std::string(option) + "=");
    });
}

} // namespace

// A variable set to an empty string counts as unset. A platform named in the arguments or in
// `qpaPlatform` is accepted whatever it is, as it may need no screen.
std::string noDisplayProblem(const std::vector<std::string>& args, const char* display, const char* wayland,
                             const char* qpaPlatform) {
    const auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
    if (set(display) || set(wayland) || set(qpaPlatform))
        return "";
    for (const std::string& a : args)
        if (a == "-platform" || a.starts_with("-platform="))
            return "";
    return "нет графического экрана (не заданы DISPLAY и WAYLAND_DISPLAY): программе нужен рабочий стол; "
           "расчеты без экрана выполняет velkor-cli";
}

bool isObjectFileArgument(const std::string& word) {
    // A bare ".vlk" has no name before the ending and is refused, as is a word that looks like an
    // option.
    if (word.size() <= 4 || word.starts_with("-"))
        return false;
    std::string end = word.substr(word.size() - 4);
    // The ending may be in either case, "A.VLK" included. The lambda takes unsigned char because
    // tolower is undefined for negative values, which the bytes of a UTF-8 name can be.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".vlk";
}

// Reads the words left to right and stops at the first one it cannot place.
ProgramRequest readProgramArguments(const std::vector<std::string>& args) {
    using Action = ProgramRequest::Action;
    ProgramRequest request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--help" || word == "-h" || word == "--version") {
            if (args.size() > 1)
                return {Action::UsageError, "параметр «" + word + "» указывается без других аргументов", {}};
            return {word == "--version" ? Action::Version : Action::Help, "", {}};
        }
        if (word == kDesktopOption || isOneOf(word, kQtFlags))
            continue;
        // A second object file fails this test and ends below as a superfluous argument. The name
        // is kept as typed, so a relative one refers to the folder of the start, not to the one
        // entered later.
        if (isObjectFileArgument(word) && request.objectFile.empty()) {
            request.objectFile = word;
            continue;
        }
        if (isOneOf(word, kQtOptionsWithValue)) {
            // Without "=" the value is the next word, and the increment skips it unread: for
            // "-style fusion a.vlk" the loop goes on at "a.vlk". The increment runs only when the
            // word has no "=".
            if (word.find('=') == std::string::npos && ++i >= args.size())
                return {Action::UsageError, "параметр «" + word + "»: не указано значение", {}};
            continue;
        }
        return {Action::UsageError,
                word.starts_with("-") ? "неизвестный параметр «" + word + "»"
                                      : "лишний аргумент «" + word + "»",
                {}};
    }
    return request;
}

// Describes the folder choice and the accepted options in words, so it has to change together with
// chooseWorkDir and readProgramArguments.
std::string programHelp() {
    return "Использование: velkor [--desktop] [ФАЙЛ.vlk]\n"
           "               velkor --help | -h | --version\n"
           "\n"
           "Программа гидравлического расчета установок газового пожаротушения.\n"
           "Запущенная из терминала, программа работает в текущей папке: там она держит справочники\n"
           "(GOTV.gaz, Balon.gaz, Rukav.gaz, Fiting.gaz, Diametr.gaz), файл объектов objects.vlk и папку\n"
           "DOC с руководством пользователя.\n"
           "\n"
           "Запущенная на файле объектов ФАЙЛ.vlk (так его открывает двойной щелчок в менеджере файлов),\n"
           "программа работает в папке этого файла и после входа открывает его список объектов.\n"
           "Без графического экрана (нет DISPLAY и WAYLAND_DISPLAY) программа сообщает об этом и\n"
           "завершается с кодом 1; расчеты без экрана выполняет velkor-cli.\n"
           "\n"
           "  --desktop    работать в своей папке данных $XDG_DATA_HOME/velkor (по умолчанию\n"
           "               ~/.local/share/velkor); так программу запускает пункт меню\n"
           "  --help, -h   вывести эту справку\n"
           "  --version    вывести версию\n"
           "\n"
           "Пароли входа и работа с программой: man velkor и руководство DOC/ГАЗ.docx.\n";
}

} // namespace velkor
