#pragma once

#include <string>

namespace velkor {

// The text a decimal box shows for a stored value: the value rounded half away from zero to the box's
// `decimals` and written by pointText. Such a text passes the box's decimal filter unchanged and reads
// back as the value shown, so filling a box from a stored value never loses the value to the filter
// (an exponent such as "7.2E-5" would be filtered to "7.2-5" and read as 7.2). A value that is not a
// finite number shows as "0".
std::string decimalBoxText(double value, int decimals);

} // namespace velkor

#include <cstddef>
#include <string_view>

namespace velkor {

// The text without the blanks (spaces and control characters) at both ends, as the editors trim.
std::string trimBlanks(std::string_view text);
// At most `count` characters of a UTF-8 text (whole characters).
std::string firstChars(std::string_view utf8, std::size_t count);
// The number of characters of a UTF-8 text.
std::size_t charCount(std::string_view utf8);

} // namespace velkor
