#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {

// How many object files "Файл" lists.
inline constexpr int kRecentFilesKept = 5;

// The object files opened last, newest first, kept per user across runs in the user's settings
// (core/UserSettings.h: the keys recent.1 … recent.5 of velkor.conf, each an absolute path). A settings
// file that is missing or cannot be read gives an empty list; one that cannot be written, or that holds
// a line the settings cannot read (it is never rewritten then), loses only the list, never the user's
// work or other settings. The list an earlier version kept in a file of its own ("recent-files" beside
// velkor.conf) is read while the settings have none, and taken into them on the next change.
class RecentFiles final {
public:
    explicit RecentFiles(std::filesystem::path settingsFile);

    const std::vector<std::string>& files() const { return m_files; }
    // An object file was opened: it goes to the top (once), the list keeps kRecentFilesKept, and the
    // settings are written.
    void add(const std::string& path);

    // The menu item of the file at `index` (0 = newest): its number as the mnemonic, its name and its
    // folder, "&1 objects.vlk — /home/user/project".
    static std::string menuText(int index, const std::string& path);

private:
    std::filesystem::path m_settingsFile;
    std::vector<std::string> m_files;
};

// The settings key of the file at `index` (0 = newest): "recent.1".
std::string recentFileKey(int index);

} // namespace velkor
