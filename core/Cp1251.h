#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace velkor {

// Texts live in Windows-1251 in every file and record; the rest of the program speaks UTF-8.

// UTF-8 to Windows-1251. Throws VelkorError when the text holds a character that Windows-1251 cannot
// hold or is not valid UTF-8.
std::string toCp1251(std::string_view utf8);

// Windows-1251 to UTF-8; every byte has a meaning (0x98, unassigned, becomes U+FFFD).
std::string fromCp1251(std::string_view cp1251);

// True when every character of the UTF-8 text can be stored in Windows-1251.
bool representableInCp1251(std::string_view utf8);

// The text of a fixed zero-terminated field: up to its terminator, or up to the field's end when it
// has none. Raw Windows-1251 bytes.
template <std::size_t N> std::string_view fieldBytes(const char (&field)[N]) {
    const void* end = std::memchr(field, 0, N);
    return std::string_view(field, end ? static_cast<const char*>(end) - field : N);
}

// The field's text in UTF-8.
template <std::size_t N> std::string fieldText(const char (&field)[N]) {
    return fromCp1251(fieldBytes(field));
}

// Stores a UTF-8 text in a fixed field: converted to Windows-1251, cut to N - 1 bytes, zero-terminated,
// every byte after the terminator zero. Throws VelkorError when the text cannot be converted.
template <std::size_t N> void setFieldText(char (&field)[N], std::string_view utf8) {
    const std::string bytes = toCp1251(utf8);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), bytes.size() < N - 1 ? bytes.size() : N - 1);
}

} // namespace velkor
