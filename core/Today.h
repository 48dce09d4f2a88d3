#pragma once

#include <string>

namespace velkor {

// Today's date in the short date format of the user's locale (LC_TIME of the environment, as the C
// library reads it), in UTF-8: "22.12.2026" in a Russian locale, "12/22/2026" in an American one.
// Day.month.year in digits under the C or POSIX locale, and when the locale is unusable or does not
// speak UTF-8.
std::string todayShortDate();
// Today's date as day.month.year in digits ("22.12.2026"), whatever the locale.
std::string todayNumericDate();

} // namespace velkor
