#pragma once

// The user's own settings: what one user keeps from run to run whatever folder the program works in
// (the main inscription's names, say). One small UTF-8 file per user, in the base directory for user
// configuration: $XDG_CONFIG_HOME/velkor/velkor.conf, or ~/.config/velkor/velkor.conf when XDG_CONFIG_HOME
// is unset, empty or relative; beside the program's per-user data folder (~/.local/share/velkor), which
// holds the books and objects of a desktop start. Lines "key=value"; empty lines and lines beginning
// with "#" are skipped; a key the program does not know is kept as it is on a save.

#include <filesystem>
#include <map>
#include <string>

namespace velkor {

struct UserSettings {
    std::map<std::string, std::string> values;
    // The value of a key; empty when it has none.
    std::string value(const std::string& key) const;
};

// The file of this user's settings; empty when neither XDG_CONFIG_HOME nor HOME names an absolute
// folder.
std::filesystem::path userSettingsPath();

// Reads the settings; a missing file gives none. A file that cannot be read, or a line without "=",
// gives the fault's words in `fault` (when given) and the settings read before it.
UserSettings readUserSettings(const std::filesystem::path& file, std::string* fault = nullptr);

// Writes the settings whole (the folder made when missing); false when the file could not be written
// (errno tells why). A value is one line: line breaks in it are written as spaces.
bool writeUserSettings(const std::filesystem::path& file, const UserSettings& settings);

} // namespace velkor
