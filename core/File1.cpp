#include "core/File1.h"

#include "core/Cp1251.h"
#include "core/UserInterface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

namespace velkor {

namespace {

// Length in bytes of the character that starts at s[i], and whether it is a well-formed UTF-8 sequence.
// A stray or truncated byte is one character of length 1 that is not well formed.
struct CharSpan {
    std::size_t length;
    bool valid;
};

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

CharSpan charAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return {1, true};
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0; // no overlong forms
        if (b0 == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F; // nothing beyond U+10FFFF
    } else {
        return {1, false};
    }
    if (i + len > s.size())
        return {1, false};
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b1 < lo || b1 > hi)
        return {1, false};
    for (std::size_t k = 2; k < len; ++k)
        if (!isContinuation(static_cast<unsigned char>(s[i + k])))
            return {1, false};
    return {len, true};
}

int clampCaret(std::size_t n) {
    return static_cast<int>(
        std::min<std::size_t>(n, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// 10^n for n = 0..9, exact in a double.
constexpr double kPowersOfTen[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

double scaleFor(int n) {
    return kPowersOfTen[std::clamp(n, 0, 9)];
}

// Digits of a number rounded to 15 significant digits: value = d1.d2d3... x 10^exponent, no trailing
// zeros in `digits`, d1 never 0.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

constexpr int kSignificantDigits = 15;

// x must be finite and non-zero.
Decimal decompose(double x) {
    Decimal d;
    d.negative = std::signbit(x);
    char buf[64];
    // "d.dddddddddddddde+XX": the correctly rounded 15 significant digits, independent of the locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific,
                                   kSignificantDigits - 1);
    const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = s.find('e');
    d.digits.push_back(s[0]);
    if (e > 2)
        d.digits.append(s.substr(2, e - 2));
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::size_t p = e + 1;
    if (p < s.size() && s[p] == '+')
        ++p;
    std::from_chars(s.data() + p, s.data() + s.size(), d.exponent);
    return d;
}

std::string plainText(const Decimal& d) {
    std::string out;
    if (d.negative)
        out.push_back('-');
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out.append(d.digits);
    } else if (d.exponent + 1 >= n) {
        out.append(d.digits);
        out.append(static_cast<std::size_t>(d.exponent + 1 - n), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.exponent + 1));
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(d.exponent + 1));
    }
    return out;
}

std::string scientificText(const Decimal& d) {
    std::string out;
    if (d.negative)
        out.push_back('-');
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back('.');
        out.append(d.digits, 1);
    }
    out.push_back('E');
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, d.exponent);
    out.append(buf, res.ptr);
    return out;
}

// The value that the texts show for x: a NaN shows as 0 and an infinity as the largest double of its
// sign, so that no text of the program ever says "nan" or "inf".
double showable(double x) {
    if (std::isnan(x))
        return 0.0;
    if (std::isinf(x))
        return std::copysign(std::numeric_limits<double>::max(), x);
    return x;
}

// One step of a filter's walk: the character is kept, or removed with the caret put where it stood.
void keepOrRemove(FilterResult& r, std::size_t& kept, std::string_view ch, bool keep) {
    if (keep) {
        r.text.append(ch);
        ++kept;
    } else {
        r.changed = r.warn = true;
        r.caret = clampCaret(kept);
    }
}

// A filter that judges every character on its own: `keep` sees each whole well-formed character.
template <class Keep> FilterResult filterEach(std::string_view text, const Keep& keep) {
    FilterResult r;
    r.text.reserve(text.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CharSpan c = charAt(text, i);
        const std::string_view ch = text.substr(i, c.length);
        keepOrRemove(r, kept, ch, c.valid && keep(ch));
        i += c.length;
    }
    return r;
}

} // namespace

FilterResult filterChars(std::string_view text, std::string_view allowed) {
    // A whole well-formed character found in a well-formed `allowed` is one of its characters.
    return filterEach(text, [&](std::string_view ch) { return allowed.find(ch) != std::string_view::npos; });
}

FilterResult filterDecimal(std::string_view text, int decimals) {
    FilterResult r;
    r.text.reserve(text.size());
    const long long d = std::max(decimals, 0);
    std::size_t kept = 0;
    bool pointSeen = false;
    long long pointPos = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CharSpan c = charAt(text, i);
        const long long pos = static_cast<long long>(kept) + 1; // position in the text as filtered so far
        const char ch = text[i];
        bool keep = false;
        if (c.length == 1 && (ch == '-' || isDigit(ch)))
            keep = pointSeen ? pos <= pointPos + d : pos <= 100 + d;
        else if (c.length == 1 && ch == '.' && !pointSeen) {
            keep = true;
            pointSeen = true;
            pointPos = pos;
        }
        keepOrRemove(r, kept, text.substr(i, c.length), keep);
        i += c.length;
    }
    return r;
}

FilterResult filterCp1251(std::string_view text) {
    return filterEach(text, [](std::string_view ch) { return representableInCp1251(ch); });
}

bool reportFilter(UserInterface& ui, const FilterResult& result, const char* message) {
    if (result.warn && message != nullptr) {
        ui.beep();
        ui.message(message);
    }
    return result.changed;
}

void filterChars(UserInterface& ui, TextBox& box, std::string_view allowed, const char* message) {
    const FilterResult r = filterChars(box.text(), allowed);
    if (reportFilter(ui, r, message))
        box.setText(r.text, r.caret);
}

void filterDecimal(UserInterface& ui, TextBox& box, int decimals, const char* message) {
    const FilterResult r = filterDecimal(box.text(), decimals);
    if (reportFilter(ui, r, message))
        box.setText(r.text, r.caret);
}

void filterCp1251(UserInterface& ui, TextBox& box) {
    const FilterResult r = filterCp1251(box.text());
    if (!r.changed)
        return;
    ui.beep();
    box.setText(r.text, r.caret);
}

double readDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t mantissaDigits = 0;
    // Decimal position of the first non-zero digit relative to the point: tells an overflow from an
    // underflow when the value is beyond the double range.
    long long firstNonZero = 0;
    bool nonZero = false;
    long long intDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        if (!nonZero && text[i] != '0') {
            nonZero = true;
            firstNonZero = intDigits;
        }
        ++intDigits;
        ++mantissaDigits;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        long long frac = 0;
        while (i < text.size() && isDigit(text[i])) {
            if (!nonZero && text[i] != '0') {
                nonZero = true;
                firstNonZero = intDigits + frac;
            }
            ++frac;
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return 0.0;
    std::size_t end = i;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            expNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                exponent = std::min(exponent * 10 + (text[j] - '0'), 1'000'000'000LL);
                ++j;
            }
            if (expNegative)
                exponent = -exponent;
            end = j;
        }
    }
    if (!nonZero)
        return 0.0;

    double value = 0.0;
    const auto res =
        std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Order of magnitude of the first significant digit: above the range saturates, below reads as 0.
        const long long magnitude = (intDigits - firstNonZero) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (res.ec != std::errc() || !std::isfinite(value)) {
        value = 0.0;
    }
    if (value == 0.0)
        return 0.0;
    return negative ? -value : value;
}

std::int32_t readInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr long long kLimit = 1LL << 31; // one beyond INT32_MAX: enough to saturate either sign
    long long value = 0;
    while (i < text.size() && isDigit(text[i])) {
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
        ++i;
    }
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

double roundHalf(double x, int n) {
    const double f = scaleFor(n);
    const double y = x * f;
    // Beyond the double range after scaling, x has no digits at the n-th decimal to round.
    if (!std::isfinite(y))
        return x;
    double w = std::trunc(y);
    const double r = y - w;
    if (x > 0 && r >= 0.5)
        w += 1;
    else if (x < 0 && r <= -0.5)
        w -= 1;
    return w / f + 0.0; // + 0.0: a negative value rounded to zero gives 0, not -0
}

double roundUp(double x, int n) {
    const double f = scaleFor(n);
    const double y = x * f;
    if (!std::isfinite(y))
        return x;
    double w = std::trunc(y);
    if (x > 0)
        w += 1;
    else if (x < 0)
        w -= 1;
    return w / f + 0.0;
}

std::string numberText(double x) {
    x = showable(x);
    if (x == 0.0)
        return "0";
    const Decimal d = decompose(x);
    // Plain notation for 0.0001 <= |x| < 1e15, judged on the value rounded to 15 digits.
    if (d.exponent >= -4 && d.exponent <= 14)
        return plainText(d);
    return scientificText(d);
}

std::string pointText(double x) {
    x = showable(x);
    if (x == 0.0)
        return "0";
    return plainText(decompose(x));
}

} // namespace velkor
