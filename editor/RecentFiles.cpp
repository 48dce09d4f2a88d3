#include "editor/RecentFiles.h"

#include "core/SafeFile.h"
#include "core/UserSettings.h"

#include <algorithm>
#include <sstream>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

namespace {

// The file the list was kept in before it moved into the settings, beside them.
fs::path oldListBeside(const fs::path& settingsFile) {
    return settingsFile.parent_path() / "recent-files";
}

void addOnce(std::vector<std::string>& files, const std::string& file) {
    if (!file.empty() && static_cast<int>(files.size()) < kRecentFilesKept &&
        std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(file);
}

} // namespace

std::string recentFileKey(int index) {
    return "recent." + std::to_string(index + 1);
}

RecentFiles::RecentFiles(fs::path settingsFile) : m_settingsFile(std::move(settingsFile)) {
    if (m_settingsFile.empty())
        return;
    const UserSettings settings = readUserSettings(m_settingsFile);
    for (int i = 0; i < kRecentFilesKept; ++i)
        addOnce(m_files, settings.value(recentFileKey(i)));
    if (!m_files.empty())
        return;
    const std::optional<std::string> text = readWholeFile(oldListBeside(m_settingsFile));
    if (!text)
        return;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);)
        addOnce(m_files, line);
}

void RecentFiles::add(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec).lexically_normal();
    const std::string file = ec ? path : full.string();
    m_files.erase(std::remove(m_files.begin(), m_files.end(), file), m_files.end());
    m_files.insert(m_files.begin(), file);
    if (static_cast<int>(m_files.size()) > kRecentFilesKept)
        m_files.resize(kRecentFilesKept);
    if (m_settingsFile.empty())
        return;
    // The settings as they stand now (the main inscription may have changed since): only the list's
    // keys are put; a file whose lines cannot all be read is left as it is.
    std::string fault;
    UserSettings settings = readUserSettings(m_settingsFile, &fault);
    if (!fault.empty())
        return;
    for (int i = 0; i < kRecentFilesKept; ++i) {
        if (i < static_cast<int>(m_files.size()))
            settings.values[recentFileKey(i)] = m_files[static_cast<std::size_t>(i)];
        else
            settings.values.erase(recentFileKey(i));
    }
    if (writeUserSettings(m_settingsFile, settings))
        fs::remove(oldListBeside(m_settingsFile), ec);
}

std::string RecentFiles::menuText(int index, const std::string& path) {
    // An ampersand of the name or the folder is shown, not taken for the mnemonic.
    const auto shown = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '&')
                out += '&';
        }
        return out;
    };
    const fs::path p(path);
    return "&" + std::to_string(index + 1) + " " + shown(p.filename().string()) + " — " +
           shown(p.parent_path().string());
}

} // namespace velkor
