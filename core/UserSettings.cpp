/*
 * Keeps a flat key-to-value map in a small text file. The path found from the environment goes to
 * the reader and the writer; an empty one reads as no settings and fails a write with ENOENT. The
 * reader fills the map line by line, and the writer puts the whole map back, so an unknown key
 * survives only if the caller saves the same object it read.
 */
#include "core/UserSettings.h"

#include "core/SafeFile.h"

#include <cstdlib>
#include <system_error>

namespace velkor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFolder = "velkor";
constexpr const char* kSettingsFile = "velkor.conf";

// Each break character becomes one space, so "a\r\nb" turns into "a", two spaces, "b". A break
// left in would start a new line, which the reader would take for another setting or refuse.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

} // namespace

std::string UserSettings::value(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

fs::path userSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && fs::path(xdg).is_absolute())
        return fs::path(xdg) / kSettingsFolder / kSettingsFile;
    const char* home = std::getenv("HOME");
    if (home != nullptr && fs::path(home).is_absolute())
        return fs::path(home) / ".config" / kSettingsFolder / kSettingsFile;
    return {};
}

// `fault` is written only on failure, so the caller should pass an empty string to tell the
// outcomes apart.
UserSettings readUserSettings(const fs::path& file, std::string* fault) {
    UserSettings settings;
    if (file.empty())
        return settings;
    const FileContents contents = readFile(file);
    if (contents.status == ReadStatus::Unreadable) {
        if (fault != nullptr)
            *fault =
                "Не удалось прочитать настройки \"" + file.string() + "\": " + fileErrorText(contents.error);
        return settings;
    }
    const std::string& text = contents.bytes;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // A last line without a newline moves `pos` to the end of the text, which ends the loop.
        pos = end == std::string::npos ? text.size() : end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            if (fault != nullptr)
                *fault = "Настройки \"" + file.string() + "\", строка " + std::to_string(number) +
                         ": ожидается «ключ=значение»";
            return settings;
        }
        // The first "=" splits the line and nothing is trimmed: "a=b=c" gives key "a" with value
        // "b=c". A repeated key keeps its last value.
        settings.values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return settings;
}

bool writeUserSettings(const fs::path& file, const UserSettings& settings) {
    if (file.empty()) {
        errno = ENOENT;
        return false;
    }
    std::error_code ec;
    // The result is not checked here: without the folder the write below fails too and reports it.
    fs::create_directories(file.parent_path(), ec);
    std::string text = "# Настройки пользователя программы Velkor\n";
    // The map yields the keys sorted, and comment lines of the old file are not carried over.
    for (const auto& [key, value] : settings.values)
        text += oneLine(key) + "=" + oneLine(value) + "\n";
    return writeFileAtomically(file, text);
}

} // namespace velkor
