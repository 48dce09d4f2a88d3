#include "core/Today.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace velkor {
namespace {

// Sets LC_ALL for one test and restores it afterwards.
class LocaleEnv final {
public:
    explicit LocaleEnv(const char* value) {
        if (const char* old = std::getenv("LC_ALL"))
            m_old = old;
        ::setenv("LC_ALL", value, 1);
    }
    ~LocaleEnv() {
        if (m_old.empty())
            ::unsetenv("LC_ALL");
        else
            ::setenv("LC_ALL", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

std::string today(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buffer[64];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, format, &tm));
}

TEST(TodayShortDate, FollowsTheUsersLocale) {
    {
        LocaleEnv env("ru_RU.UTF-8");
        EXPECT_EQ(todayShortDate(), today("%d.%m.%Y"));
    }
    {
        LocaleEnv env("C");
        EXPECT_EQ(todayShortDate(), today("%m/%d/%y"));
    }
    {
        LocaleEnv env("xx_NO.SUCH-LOCALE");
        EXPECT_EQ(todayShortDate(), today("%d.%m.%Y"));
    }
}

} // namespace
} // namespace velkor
