/*
 * Turns stored numbers into box text, and trims, cuts and counts UTF-8 text by its byte patterns,
 * without checking that it is well formed.
 */
#include "core/BoxText.h"

#include "core/File1.h"

#include <cmath>

namespace velkor {

std::string decimalBoxText(double value, int decimals) {
    if (!std::isfinite(value))
        return "0";
    const double shown = roundHalf(value, decimals);
    return pointText(std::isfinite(shown) ? shown : value);
}

} // namespace velkor

namespace velkor {

std::string trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Where char is signed, bytes from 0x80 up would compare as negative without the cast, and
    // letters would be trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text.substr(begin, end - begin));
}

namespace {
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::string firstChars(std::string_view utf8, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (!isContinuation(utf8[i])) {
            // Cutting only where the next character starts keeps the last one's continuation
            // bytes: for "яблоко" and a count of 2 the cut falls at byte 4.
            if (chars == count)
                return std::string(utf8.substr(0, i));
            ++chars;
        }
    }
    return std::string(utf8);
}

std::size_t charCount(std::string_view utf8) {
    std::size_t chars = 0;
    for (char c : utf8)
        chars += !isContinuation(c);
    return chars;
}

} // namespace velkor
