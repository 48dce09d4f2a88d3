#include "core/File1.h"
#include "core/UserInterface.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace velkor {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Every test runs once in the classic locale and once in a Russian one, whose decimal separator is a
// comma: the results must not differ.
class File1Test : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const char* name = GetParam();
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr)
            << "locale " << name << " is not installed (scripts/install-deps generates it)";
        try {
            std::locale::global(std::locale(name));
        } catch (const std::exception&) {
            FAIL() << "C++ locale " << name << " is not available";
        }
        if (std::string(name) != "C") {
            // The locale must really be one with a decimal comma, or this run proves nothing.
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
};

INSTANTIATE_TEST_SUITE_P(Locales, File1Test, ::testing::Values("C", "ru_RU.UTF-8"), [](const auto& info) {
    return std::string(info.param) == "C" ? "Classic" : "Russian";
});

struct FilterCase {
    std::string text;
    std::string allowedOrEmpty; // filterChars: the allowed characters
    int decimals;               // filterDecimal: d
    std::string expected;
    bool changed;
    int caret; // checked only when changed
};

void checkFilter(const FilterCase& c, const FilterResult& r) {
    EXPECT_EQ(r.text, c.expected);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.warn, c.changed);
    if (c.changed) {
        EXPECT_EQ(r.caret, c.caret);
    }
}

TEST_P(File1Test, FilterCharsKeepsOnlyTheAllowedCharacters) {
    const std::vector<FilterCase> cases = {
        {"a1b2", kSignedDigits, 0, "12", true, 1},
        {"12", kDigits, 0, "12", false, 0},
        {"", kDigits, 0, "", false, 0},
        {"-12", kSignedDigits, 0, "-12", false, 0},
        {"-12", kDigits, 0, "12", true, 0},
        {"1x2y3", kDigits, 0, "123", true, 2},
        {"x123", kDigits, 0, "123", true, 0},
        {"абв1", kDigits, 0, "1", true, 0}, // Cyrillic letters count one character each
        {"1абв", kDigits, 0, "1", true, 1},
        {"12 34", kDigits, 0, "1234", true, 2},
        {"AbcЖz", kLatinLetters, 0, "Abcz", true, 3},
        {"1\xff"
         "2",
         kDigits, 0, "12", true, 1},         // a byte that is not UTF-8 is removed
        {"1\xd0", kDigits, 0, "1", true, 1}, // a character cut short
        {"\xe0\x80\x80"
         "5",
         kDigits, 0, "5", true, 0}, // overlong form: three stray bytes
        {"жаба", "аб", 0, "аба", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FilterResult r = filterChars(c.text, c.allowedOrEmpty);
        checkFilter(c, r);
        // The rewritten box passes the filter when its change event runs again.
        EXPECT_FALSE(filterChars(r.text, c.allowedOrEmpty).changed);
    }
}

TEST_P(File1Test, FilterDecimalKeepsOneNumberWithItsDecimals) {
    const std::string hundred(100, '1');
    const std::vector<FilterCase> cases = {
        {"12,5", "", 5, "125", true, 2},
        {"1.2.3", "", 5, "1.23", true, 3},
        {"1.234", "", 3, "1.234", false, 0},
        {"1.2345", "", 3, "1.234", true, 5}, // the fourth decimal goes
        {"-1.5", "", 3, "-1.5", false, 0},
        {"1-5", "", 3, "1-5", false, 0}, // where the minus stands is not the filter's affair
        {"--1.-5", "", 3, "--1.-5", false, 0},
        {"1.23456", "", 2, "1.23", true, 4},
        {"1,2.345", "", 2, "12.34", true, 5}, // positions count the text as filtered so far
        {"1.2a3", "", 3, "1.23", true, 3},
        {"abc", "", 3, "", true, 0},
        {".5", "", 2, ".5", false, 0},
        {"1.5", "", 0, "1.", true, 2},
        {"1ю.5", "", 3, "1.5", true, 1},
        {"1e5", "", 3, "15", true, 1},
        {"", "", 3, "", false, 0},
        {hundred + "1", "", 0, hundred, true, 100}, // at most 100 + d characters before the point
        {hundred + "1", "", 1, hundred + "1", false, 0},
        {hundred + ".5", "", 0, hundred + ".", true, 101},
        {hundred + "1.5", "", 1, hundred + "1.5", false, 0},
        {"1.5", "", -3, "1.", true, 2}, // a negative d counts as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " d=" + std::to_string(c.decimals));
        const FilterResult r = filterDecimal(c.text, c.decimals);
        checkFilter(c, r);
        EXPECT_FALSE(filterDecimal(r.text, c.decimals).changed);
    }
}

// A box whose rewrite raises its change event again, as an edit box does.
class EchoBox final : public TextBox {
public:
    explicit EchoBox(std::string text) : m_text(std::move(text)) {}
    std::string text() const override { return m_text; }
    void setText(const std::string& text, int caret) override {
        m_text = text;
        this->caret = caret;
        ++rewrites;
        if (onChange)
            onChange();
    }
    std::function<void()> onChange;
    int caret = -1;
    int rewrites = 0;

private:
    std::string m_text;
};

TEST_P(File1Test, BoxFiltersBeepAndWarnOncePerEdit) {
    struct Case {
        std::string typed;
        bool decimal;
        const char* message;
        std::string expected;
        int caret;
    };
    const std::vector<Case> cases = {
        {"12,5", true, kDecimalMessage, "125", 2},
        {"1.2.3", true, kDecimalMessage, "1.23", 3},
        {"a1b2", false, kIntegerMessage, "12", 1},
        {"x7y", false, nullptr, "7", 1}, // the nozzle count box removes letters silently
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingUi ui;
        EchoBox box(c.typed);
        const auto run = [&] {
            if (c.decimal)
                filterDecimal(ui, box, 5, c.message);
            else
                filterChars(ui, box, kSignedDigits, c.message);
        };
        box.onChange = run;
        run();
        EXPECT_EQ(box.text(), c.expected);
        EXPECT_EQ(box.caret, c.caret);
        EXPECT_EQ(box.rewrites, 1); // the second change event finds nothing to remove
        if (c.message) {
            EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(ui.beeps(), 1);
            ASSERT_EQ(ui.events.size(), 2u);
            EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::Beep); // the beep comes with the message
        } else {
            EXPECT_TRUE(ui.events.empty());
        }
    }
}

TEST_P(File1Test, BoxThatPassesIsLeftAlone) {
    RecordingUi ui;
    EchoBox box("-12.5");
    filterDecimal(ui, box, 3, kDecimalMessage);
    filterChars(ui, box, "-0123456789.", kIntegerMessage);
    EXPECT_EQ(box.rewrites, 0);
    EXPECT_TRUE(ui.events.empty());
}

struct RoundCase {
    double x;
    int n;
    double expected;
};

// Exact comparisons (tolerance 0): each result is w / 10^n with w and 10^n exact integers, and the
// correctly rounded quotient is the double nearest the decimal written here.
TEST_P(File1Test, RoundHalfRoundsHalfAwayFromZero) {
    const std::vector<RoundCase> cases = {
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {1.25, 1, 1.3},
        {1.24, 1, 1.2},
        {-1.25, 1, -1.3},
        {0.0, 0, 0.0},
        {0.0, 5, 0.0},
        {0.0, 9, 0.0},
        {0.5, 0, 1.0},
        {-0.5, 0, -1.0},
        {2.4999, 0, 2.0},
        {-0.4, 0, 0.0},
        {3.0, 2, 3.0},
        {0.0000471, 6, 0.000047},
        {0.00004751, 6, 0.000048},
        {123.456789, 9, 123.456789},
        {1.005, 2, 1.0},        // 1.005 is stored just below 1.005: x * 100 in double is 100.4999...
        {1.23456, 12, 1.23456}, // n beyond 9 rounds to 9 decimals
        {1.6, -1, 2.0},         // n below 0 rounds to whole numbers
        {1e300, 9, 1e300},      // too large to scale: nothing to round
        {kMax, 9, kMax},
        {-kMax, 3, -kMax},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RoundCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const double r = roundHalf(c.x, c.n);
        EXPECT_EQ(r, c.expected);
        EXPECT_FALSE(std::signbit(r) && r == 0.0) << "a negative zero would show as -0 elsewhere";
    }
}

TEST_P(File1Test, RoundUpTakesOneStepAwayFromZero) {
    const std::vector<RoundCase> cases = {
        {48.0, 1, 48.1},
        {0.0000471, 6, 0.000048},
        {2.0, 1, 2.1},
        {2.01, 1, 2.1},
        {-2.0, 1, -2.1},
        {-2.01, 1, -2.1},
        {0.0, 3, 0.0},
        {-0.0, 3, 0.0},
        {1.5, 0, 2.0},
        {-0.0001, 2, -0.01},
        {0.0000001, 9, 0.000000101},
        {7.0, 0, 8.0},
        {kMax, 9, kMax},
        {-kMax, 9, -kMax},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RoundCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const double r = roundUp(c.x, c.n);
        EXPECT_EQ(r, c.expected);
        EXPECT_FALSE(std::signbit(r) && r == 0.0);
    }
}

struct TextCase {
    double x;
    std::string expected;
};

TEST_P(File1Test, NumberTextGivesTheShortestTextOfFifteenDigits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TextCase> cases = {
        {48.1, "48.1"},
        {2.0, "2"},
        {0.00005, "5E-5"},
        {0.0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"}, // 0.30000000000000004 rounded to 15 digits
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-2.0 / 3.0, "-0.666666666666667"},
        {0.0001, "0.0001"}, // lower end of plain notation
        {-0.0001, "-0.0001"},
        {0.00012345, "0.00012345"},
        {0.000099999, "9.9999E-5"},
        {0.00009999999999999999, "0.0001"}, // rounds up into plain notation
        {1e-5, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"}, // upper end of plain notation
        {123456789012345.6, "123456789012346"},
        {999999999999999.9, "1E15"}, // rounds up out of plain notation
        {1e15, "1E15"},
        {-1e15, "-1E15"},
        {1.5e20, "1.5E20"},
        {1.23456789012345678e-300, "1.23456789012346E-300"},
        {5e-324, "4.94065645841247E-324"},
        {nan, "0"},
        {inf, "1.79769313486232E308"},
        {-inf, "-1.79769313486232E308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(numberText(c.x), c.expected);
    }
}

TEST_P(File1Test, PointTextNeverWritesAnExponent) {
    const std::vector<TextCase> cases = {
        {48.1, "48.1"},
        {2.0, "2"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.00005, "0.00005"},
        {0.0000471, "0.0000471"},
        {-1.5e-7, "-0.00000015"},
        {0.0001, "0.0001"},
        {1.0 / 3.0 * 1e-6, "0.000000333333333333333"},
        {1e15, "1000000000000000"},
        {1.5e20, "150000000000000000000"},
        {-123.25, "-123.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(pointText(c.x), c.expected);
    }
}

TEST_P(File1Test, PointTextOfSmallValuesPassesTheFilterAndReadsBack) {
    const std::vector<double> values = {5e-5,    4.71e-5, 0.000048, 1.23456789012345e-10, 1e-20,  3.3e-9,
                                        9.99e-5, 7e-7,    -2.5e-5,  1.0 / 3.0 * 1e-4,     1e-100, 5e-324};
    for (const double x : values) {
        const std::string t = pointText(x);
        SCOPED_TRACE(t);
        EXPECT_EQ(t.find_first_of("eE,"), std::string::npos);
        EXPECT_FALSE(filterDecimal(t, 400).changed);
        // Exact: both texts spell the same 15-digit decimal, and reading it is correctly rounded.
        EXPECT_EQ(readDecimal(t), readDecimal(numberText(x)));
        EXPECT_EQ(pointText(readDecimal(t)), t);
    }
    // Values of at most 15 significant digits come back exactly, through the box of their decimals.
    EXPECT_FALSE(filterDecimal(pointText(0.000048), 6).changed); // nozzle area box
    EXPECT_EQ(readDecimal(pointText(0.000048)), 0.000048);
    EXPECT_EQ(readDecimal(pointText(4.71e-5)), 4.71e-5);
    EXPECT_EQ(readDecimal(pointText(1.23456789012345e-10)), 1.23456789012345e-10);
}

TEST_P(File1Test, ReadDecimalTakesTheLeadingNumber) {
    struct Case {
        std::string text;
        double expected;
    };
    const std::vector<Case> cases = {
        {"", 0.0},
        {"12.5x", 12.5},
        {"12.5", 12.5},
        {"  -3.25", -3.25},
        {"\t12", 12.0},
        {"+7", 7.0},
        {".", 0.0},
        {"-", 0.0},
        {"abc", 0.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1e-x", 1.0},
        {"2.5e+2x", 250.0},
        {"1.2.3", 1.2},
        {"12,5", 12.0}, // a comma is no decimal separator, whatever the locale
        {"--1", 0.0},
        {"1-5", 1.0},
        {"0x10", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"1e400", kMax}, // beyond the double range: saturates, never an infinity
        {"-1e400", -kMax},
        {"1000e306", kMax},
        {"0.0001e310", 1e306},
        {"1e99999999999999999999", kMax},
        {"1e-400", 0.0},
        {"0.001e-322", 0.0},
        {"0e999999999999", 0.0},
        {"-0", 0.0},
        {"000123.4500", 123.45},
        {"0.000048", 0.000048},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const double r = readDecimal(c.text);
        EXPECT_EQ(r, c.expected); // exact: the reading is correctly rounded like the literal
        EXPECT_TRUE(std::isfinite(r));
        EXPECT_FALSE(std::signbit(r) && r == 0.0);
    }
}

TEST_P(File1Test, ReadIntegerTakesTheLeadingDigitsAndSaturates) {
    struct Case {
        std::string text;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"0.5", 0},
        {"12", 12},
        {"-12", -12},
        {"+5", 5},
        {"12abc", 12},
        {" 42", 42},
        {"a1", 0},
        {"-", 0},
        {"--1", 0},
        {"1-5", 1},
        {"007", 7},
        {"2147483647", kIntMax},
        {"2147483648", kIntMax},
        {"-2147483648", kIntMin},
        {"-2147483649", kIntMin},
        {"99999999999999999999999999", kIntMax},
        {"-99999999999999999999999999", kIntMin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readInteger(c.text), c.expected);
    }
}

TEST(FilterCp1251, KeepsWhatWindows1251StoresAndPutsTheCaretAtTheLastRemoval) {
    struct Case {
        std::string text, kept;
        bool changed;
        int caret;
    };
    const std::vector<Case> cases = {
        {"Склад №5 «А» €", "Склад №5 «А» €", false, 0},
        {"ab✓cd", "abcd", true, 2},
        {"漢x字y", "xy", true, 1},
        {std::string("a\xff"
                     "b",
                     3),
         "ab", true, 1}, // a byte that is no UTF-8 is refused
        {"", "", false, 0},
    };
    for (const Case& c : cases) {
        const FilterResult r = filterCp1251(c.text);
        EXPECT_EQ(r.text, c.kept) << c.text;
        EXPECT_EQ(r.changed, c.changed) << c.text;
        if (c.changed) {
            EXPECT_EQ(r.caret, c.caret) << c.text;
        }
    }
}

} // namespace
} // namespace velkor
