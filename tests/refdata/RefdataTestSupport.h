#pragma once

#include "core/SafeFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace velkor::test {

inline std::string fileBytes(const std::filesystem::path& path) {
    return readWholeFile(path).value_or("");
}

inline void putFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

template <class Record> std::string imageOf(const Record& r) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

template <class Record> std::string imagesOf(const std::vector<Record>& list) {
    std::string out;
    for (const auto& r : list)
        out += imageOf(r);
    return out;
}

// Two lists hold the same records, byte for byte (every field, the name bytes after the terminator and
// the reserved bytes included).
template <class Record> bool sameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
    return imagesOf(a) == imagesOf(b);
}

} // namespace velkor::test
