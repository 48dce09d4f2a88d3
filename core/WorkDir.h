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

// Chooses the working folder. Started from a terminal the program works in the current directory.
// Started from the desktop menu (kDesktopOption among the arguments), where the current directory is
// the home folder, it works in its own data folder: $XDG_DATA_HOME/velkor, or ~/.local/share/velkor
// when XDG_DATA_HOME is unset, empty or relative. Without a usable home folder it stays in the current
// directory.
WorkDirChoice chooseWorkDir(const Launch& launch);

// The folder of the installed shared files: <executable's folder>/../share/velkor.
std::filesystem::path installedDataDir(const std::filesystem::path& executable);

// Prepares the data folder: creates it when missing and copies into its DOC/ every file of
// `installedData`/DOC that is not there yet (the user guide), so a user's own copy is never
// overwritten. A missing `installedData`/DOC is no failure. Throws VelkorError when the folder cannot be
// created.
void prepareDataFolder(const std::filesystem::path& folder, const std::filesystem::path& installedData);

// Chooses the working folder, prepares it when it is the data folder and makes it the current
// directory, so that the reference books and the object file land there. Returns an empty text, or
// the failure's message when the folder could not be prepared or entered (the run then stays in the
// current directory).
std::string enterWorkDir(const Launch& launch);

} // namespace velkor
