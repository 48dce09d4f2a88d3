#include "core/Today.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace velkor {

namespace {

std::string formatDate(const std::tm& tm, const char* format, locale_t locale) {
    char buffer[128];
    const std::size_t n = locale ? ::strftime_l(buffer, sizeof buffer, format, &tm, locale)
                                 : std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The name of the locale whose date format the C library uses: the first of LC_ALL, LC_TIME and LANG
// that is set and not empty; none means the C locale.
std::string_view timeLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

// The C locale (also as "POSIX" and with a code set, "C.UTF-8") prints the American "12/22/26", which
// no user of this Russian program expects.
bool isCLocale(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

} // namespace

std::string todayShortDate() {
    if (isCLocale(timeLocaleName()))
        return todayNumericDate();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // A locale object of its own: the process's locale (and with it the decimal point) stays as it is.
    const locale_t locale = ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    std::string text;
    if (locale != static_cast<locale_t>(0)) {
        text = formatDate(tm, "%x", locale);
        const std::string_view codeset = ::nl_langinfo_l(CODESET, locale);
        if (!isAscii(text) && codeset != "UTF-8")
            text.clear();
        ::freelocale(locale);
    }
    return text.empty() ? todayNumericDate() : text;
}

std::string todayNumericDate() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    return formatDate(tm, "%d.%m.%Y", static_cast<locale_t>(0));
}

} // namespace velkor
