#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velkor {

// Input filters and number functions shared by every window and report. Texts are UTF-8; positions
// count characters. The point is the decimal separator whatever the locale.

// Messages of the number boxes.
inline constexpr const char* kIntegerMessage = "Недопустимый символ ! Может быть указано только целое число.";
inline constexpr const char* kDecimalMessage =
    "Недопустимый символ ! Может быть указано только число с плавающей точкой.";
inline constexpr const char* kLettersMessage = "Недопустимый символ ! Могут быть указаны только буквы.";

// What a filter made of a box's text.
struct FilterResult {
    std::string text;    // the text after the removals
    bool changed = false;  // something was removed: the box gets `text`
    int caret = 0;       // where the last removed character stood, in characters
    bool warn = false;   // the first removal happened: beep and show the message, when there is one
};

// Keeps the characters of `allowed`, removes every other one.
FilterResult filterChars(std::string_view text, std::string_view allowed);
// Keeps a number with an optional point and at most `decimals` digits after it.
FilterResult filterDecimal(std::string_view text, int decimals);

// Reading a box: the longest leading decimal number (blanks, sign, digits, one point, exponent),
// or 0 when there is none.
double readDecimal(std::string_view text);
// Reading a box: the leading sign and digits, saturated at the int32 range, or 0 when there are none.
std::int32_t readInteger(std::string_view text);

// Rounds half away from zero to n decimals (0..9).
double roundHalf(double x, int n);
// One step of the n-th decimal away from zero (0..9).
double roundUp(double x, int n);
// Shortest text with at most 15 significant digits; exponent form outside 0.0001 <= |x| < 1e15.
std::string numberText(double x);
// numberText with the point as separator, and plain decimals (never an exponent) below 0.0001, so that
// every text it gives passes the decimal filter and reads back as the same value.
std::string pointText(double x);

} // namespace velkor
