#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {

// The option that the desktop entry passes: the program was started from the desktop menu.
inline constexpr const char* kDesktopOption = "--desktop";

// What the program sees of its launch.
struct Launch {
    std::vector<std::string> args;    // command-line arguments after the program name
    std::string xdgDataHome;          // $XDG_DATA_HOME; empty when unset
    std::string home;                 // $HOME; empty when unset
    std::filesystem::path currentDir; // the current directory at start-up
    std::filesystem::path executable; // the running executable, absolute; empty when unknown

    // The launch of this process: its arguments, environment, current directory and executable.
    static Launch ofThisProcess(int argc, char** argv);
};

// Where a run works and whether that folder is the program's own data folder.
struct WorkDirChoice {
    std::filesystem::path folder;
    bool dataFolder = false; // the program's own folder, prepared on first start
};

// Chooses the working folder. Started on an object file ("velkor FILE.vlk", a double click in the file
// manager) the program works in that file's folder. Started from a terminal it works in the current
// directory.
// Started from the desktop menu (kDesktopOption among the arguments), where the current directory is
// the home folder, it works in its own data folder: $XDG_DATA_HOME/velkor, or ~/.local/share/velkor
// when XDG_DATA_HOME is unset, empty or relative. Without a usable home folder it stays in the current
// directory.
WorkDirChoice chooseWorkDir(const Launch& launch);

// The folder of the installed shared files: <executable's folder>/../share/velkor.
std::filesystem::path installedDataDir(const std::filesystem::path& executable);

// Prepares the data folder: creates it when missing and copies into its DOC/ every file of
// `installedData`/DOC that is not there yet or that the installation holds in a newer version (the user
// guide after an upgrade); a copy the user changed after the installed one was made stays. A missing
// `installedData`/DOC is no failure. Throws VelkorError when the folder cannot be created. Returns an
// empty text, or the message of a guide that could not be copied (the program can work without it).
std::string prepareDataFolder(const std::filesystem::path& folder,
                              const std::filesystem::path& installedData);

// Chooses the working folder, prepares it when it is the data folder and makes it the current
// directory, so that the reference books and the object file land there. Returns an empty text, or the
// failure's message when the folder could not be prepared or entered: the program then says so and
// stops, rather than work in a folder the user did not choose. A guide that could not be copied is no
// such failure; its message goes to `notice` when given.
std::string enterWorkDir(const Launch& launch, std::string* notice = nullptr);

// What the desktop program's command line asks for.
struct ProgramRequest {
    enum class Action { Run, Help, Version, UsageError } action = Action::Run;
    std::string problem;    // UsageError: the line that names the argument at fault
    std::string objectFile; // Run: the object file to open after the login ("velkor FILE.vlk"), or empty
};

// Reads the desktop program's arguments: kDesktopOption, "--help" or "-h", "--version", the options
// the Qt toolkit takes itself ("-style fusion", "-platform offscreen", ...) and one object file (a name
// ending in ".vlk", as the file manager passes it). Anything else is a usage error.
ProgramRequest readProgramArguments(const std::vector<std::string>& args);

// The text of `velkor --help`, and the usage line that follows a usage error.
std::string programHelp();
inline constexpr const char* kProgramUsageLine =
    "Использование: velkor [--desktop] [ФАЙЛ.vlk] (подробнее: velkor --help)";

// The desktop program needs a display: empty when it has one (DISPLAY or WAYLAND_DISPLAY set, or a Qt
// platform chosen by QT_QPA_PLATFORM or "-platform"), else the line that says there is none.
std::string noDisplayProblem(const std::vector<std::string>& args, const char* display, const char* wayland,
                             const char* qpaPlatform);

// Whether a command-line word names an object file: it ends in ".vlk" (in any case).
bool isObjectFileArgument(const std::string& word);

} // namespace velkor
