#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velkor {

class UserInterface;

// Input filters and number functions shared by every window and report. Texts are UTF-8; positions
// count characters. The point is the decimal separator whatever the locale.

// Messages of the number boxes.
inline constexpr const char* kIntegerMessage = "Недопустимый символ ! Может быть указано только целое число.";
inline constexpr const char* kDecimalMessage =
    "Недопустимый символ ! Может быть указано только число с плавающей точкой.";
inline constexpr const char* kLettersMessage = "Недопустимый символ ! Могут быть указаны только буквы.";

// The characters of the integer boxes that take a sign, of the count boxes, and of the abbreviation box.
inline constexpr const char* kSignedDigits = "-0123456789";
inline constexpr const char* kDigits = "0123456789";
inline constexpr const char* kLatinLetters = "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";

// What a filter made of a box's text.
struct FilterResult {
    std::string text;     // the text after the removals (always valid UTF-8)
    bool changed = false; // something was removed: the box gets `text`
    int caret = 0;        // when changed: where the last removed character stood, in characters
    bool warn = false;    // a removal happened: beep and show the message once, when there is one
};

// Keeps the characters of `allowed`, removes every other one. A byte that is not valid UTF-8 counts as
// one character that is never allowed.
FilterResult filterChars(std::string_view text, std::string_view allowed);
// Keeps a number with an optional point and at most `decimals` digits after it (at most 100 + decimals
// characters before the point). The minus sign counts as a digit wherever it stands.
FilterResult filterDecimal(std::string_view text, int decimals);

// Keeps the characters that Windows-1251 can store (the files hold texts in it), removes every other one.
FilterResult filterCp1251(std::string_view text);

// A box as the filters see it: a single-line text with a caret (an edit box, or the text of an
// editable combo box). Positions count characters.
class TextBox {
public:
    virtual ~TextBox() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text, int caret) = 0;
};

// The filters as a box's change event runs them: at the first removal the system beep and the message
// (when `message` is not null), then the box gets the filtered text with the caret where the last
// removed character stood. A box that already passes is left untouched, so the change event that the
// rewrite raises again finds nothing to do.
void filterChars(UserInterface& ui, TextBox& box, std::string_view allowed, const char* message);
void filterDecimal(UserInterface& ui, TextBox& box, int decimals, const char* message);
// The text boxes: a character that Windows-1251 cannot store is refused with the system beep alone.
void filterCp1251(UserInterface& ui, TextBox& box);
// Shows a filter's warning (beep + message) when there is one; returns whether the box must be rewritten.
bool reportFilter(UserInterface& ui, const FilterResult& result, const char* message);

// Reading a box: the longest leading decimal number (blanks, sign, digits, one point, exponent),
// or 0 when there is none. A magnitude beyond the double range reads as the largest double of its sign,
// one below the smallest as 0.
double readDecimal(std::string_view text);
// Reading a box: the leading sign and digits (after optional blanks), saturated at the int32 range, or 0
// when there are none.
std::int32_t readInteger(std::string_view text);

// Rounds half away from zero to n decimals (n clamped to 0..9).
double roundHalf(double x, int n);
// One step of the n-th decimal away from zero (n clamped to 0..9); 0 stays 0.
double roundUp(double x, int n);
// Shortest text with at most 15 significant digits; exponent form ("5E-5", "1.5E20") outside
// 0.0001 <= |x| < 1e15. NaN gives "0", an infinity the text of the largest double of its sign.
std::string numberText(double x);
// The same digits as numberText, always in plain decimal notation (never an exponent), so that every
// text it gives passes the decimal filter (given enough decimals) and reads back as the same value.
std::string pointText(double x);

} // namespace velkor
