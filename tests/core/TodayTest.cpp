/*
 * Checks how today's date is written under different locale settings, and in a fixed
 * day-month-year form. Each table row puts LC_ALL, LC_TIME and LANG into the process environment
 * through scoped guards, calls the function under test and compares its text with a date formatted
 * here from the local clock. The environment is shared by the whole process, so the guards have to
 * stay alive until the comparison is done.
 */
#include "core/Today.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale.h>
#include <optional>
#include <string>

namespace velkor {
namespace {

// Sets one locale variable for one test and restores it afterwards.
class EnvVar final {
public:
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer getenv returned. A null value unsets the variable, which is a different case from
    // setting it to "".
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~EnvVar() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

bool localeInstalled(const char* name) {
    // newlocale loads the locale without switching the process to it, and returns zero when the
    // name cannot be loaded.
    const locale_t locale = ::newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    ::freelocale(locale);
    return true;
}

// Today's date laid out as "dd.mm.yyyy" or "mm/dd/yyyy".
std::string today(const char* order) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buffer[32];
    const std::string layout = order;
    // tm_mon counts from 0 and tm_year from 1900: day 5, month 2, year 124 gives "05.03.2024" here
    // and "03/05/2024" in the other branch.
    if (layout == "dd.mm.yyyy")
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    else
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    return buffer;
}

// In the three variables nullptr means unset and "" means set but empty; the table has rows for
// both.
struct DateCase {
    const char* lcAll;
    const char* lcTime;
    const char* lang;
    const char* layout;
    const char* needs; // a locale the case needs installed; nullptr for none
};

TEST(TodayShortDate, DigitsUnderTheCLocaleAndTheLocalesOwnFormatOtherwise) {
    const DateCase cases[] = {
        {"C", nullptr, nullptr, "dd.mm.yyyy", nullptr},
        {"POSIX", nullptr, nullptr, "dd.mm.yyyy", nullptr},
        {"C.UTF-8", nullptr, nullptr, "dd.mm.yyyy", nullptr},
        {nullptr, nullptr, nullptr, "dd.mm.yyyy", nullptr},
        {"", "", "", "dd.mm.yyyy", nullptr},
        {"xx_NO.SUCH-LOCALE", nullptr, nullptr, "dd.mm.yyyy", nullptr},
        {"ru_RU.UTF-8", nullptr, nullptr, "dd.mm.yyyy", "ru_RU.UTF-8"},
        {nullptr, "ru_RU.UTF-8", "C", "dd.mm.yyyy", "ru_RU.UTF-8"},
        {"en_US.UTF-8", nullptr, nullptr, "mm/dd/yyyy", "en_US.UTF-8"},
        {nullptr, nullptr, "en_US.UTF-8", "mm/dd/yyyy", "en_US.UTF-8"},
        {nullptr, "en_US.UTF-8", "ru_RU.UTF-8", "mm/dd/yyyy", "en_US.UTF-8"},
        // The first variable set decides: LC_ALL over LC_TIME over LANG.
        {"C", "en_US.UTF-8", "en_US.UTF-8", "dd.mm.yyyy", "en_US.UTF-8"},
        {nullptr, "POSIX", "en_US.UTF-8", "dd.mm.yyyy", "en_US.UTF-8"},
        {"", "", "en_US.UTF-8", "mm/dd/yyyy", "en_US.UTF-8"},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                                 " LC_TIME=" + (c.lcTime ? c.lcTime : "(unset)") +
                                 " LANG=" + (c.lang ? c.lang : "(unset)");
        // A missing locale fails its row instead of passing unnoticed, and the remaining rows
        // still run.
        if (c.needs && !localeInstalled(c.needs)) {
            ADD_FAILURE() << name << ": locale " << c.needs << " is not installed (scripts/install-deps)";
            continue;
        }
        EnvVar all("LC_ALL", c.lcAll);
        EnvVar time("LC_TIME", c.lcTime);
        EnvVar lang("LANG", c.lang);
        EXPECT_EQ(todayShortDate(), today(c.layout)) << name;
    }
}

TEST(TodayNumericDate, IsDayMonthYearWhateverTheLocale) {
    EnvVar all("LC_ALL", "C");
    EXPECT_EQ(todayNumericDate(), today("dd.mm.yyyy"));
}

} // namespace
} // namespace velkor
