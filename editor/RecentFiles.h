#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {

// How many object files "Файл" lists.
inline constexpr int kRecentFilesKept = 5;

// The file that keeps a user's last object files: $XDG_CONFIG_HOME/velkor/recent-files, or
// ~/.config/velkor/recent-files when XDG_CONFIG_HOME is unset, empty or relative. Empty without a home.
std::filesystem::path recentFilesStore(const std::string& xdgConfigHome, const std::string& home);
// The same for this process's environment.
std::filesystem::path recentFilesStoreOfThisUser();

// The object files opened last, newest first, kept per user across runs (one absolute path a line,
// UTF-8). A store that is missing or cannot be read gives an empty list; one that cannot be written
// loses only the list, never the user's work.
class RecentFiles final {
public:
    explicit RecentFiles(std::filesystem::path store);

    const std::vector<std::string>& files() const { return m_files; }
    // An object file was opened: it goes to the top (once), the list keeps kRecentFilesKept, and the
    // store is written.
    void add(const std::string& path);

    // The menu item of the file at `index` (0 = newest): its number as the mnemonic, its name and its
    // folder, "&1 objects.vlk — /home/user/project".
    static std::string menuText(int index, const std::string& path);

private:
    std::filesystem::path m_store;
    std::vector<std::string> m_files;
};

} // namespace velkor
