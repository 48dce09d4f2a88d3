#include "editor/RecentFiles.h"

#include "core/SafeFile.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

fs::path recentFilesStore(const std::string& xdgConfigHome, const std::string& home) {
    if (!xdgConfigHome.empty() && fs::path(xdgConfigHome).is_absolute())
        return fs::path(xdgConfigHome) / "velkor" / "recent-files";
    if (home.empty())
        return {};
    return fs::path(home) / ".config" / "velkor" / "recent-files";
}

fs::path recentFilesStoreOfThisUser() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    return recentFilesStore(config != nullptr ? config : "", home != nullptr ? home : "");
}

RecentFiles::RecentFiles(fs::path store) : m_store(std::move(store)) {
    if (m_store.empty())
        return;
    const std::optional<std::string> text = readWholeFile(m_store);
    if (!text)
        return;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line) && static_cast<int>(m_files.size()) < kRecentFilesKept) {
        if (!line.empty() && std::find(m_files.begin(), m_files.end(), line) == m_files.end())
            m_files.push_back(line);
    }
}

void RecentFiles::add(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec).lexically_normal();
    const std::string file = ec ? path : full.string();
    m_files.erase(std::remove(m_files.begin(), m_files.end(), file), m_files.end());
    m_files.insert(m_files.begin(), file);
    if (static_cast<int>(m_files.size()) > kRecentFilesKept)
        m_files.resize(kRecentFilesKept);
    if (m_store.empty())
        return;
    std::string text;
    for (const std::string& f : m_files)
        text += f + "\n";
    fs::create_directories(m_store.parent_path(), ec);
    writeFileAtomically(m_store, text);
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
