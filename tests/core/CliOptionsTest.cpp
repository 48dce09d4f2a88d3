// velkor-cli's command line as a user types it: --help, -h and --version, and usage errors that name the
// argument at fault in one line with one line of usage after it.
#include "CliSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHint = " (подробнее: velkor-cli --help)\n";

TEST(CliOptions, HelpAndVersionGoToStandardOutput) {
    test::TempDir dir;
    for (const char* args : {"--help", "-h"}) {
        const test::CliRun run = test::runCli(dir.path(), args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out.rfind("Использование: velkor-cli КОМАНДА [АРГУМЕНТЫ]\n", 0), 0u) << run.out;
        // Every option of calc and every exit status is in the help.
        for (const char* part : {"--modules K", "--time T", "--manual", "--password-stdin", "--save",
                                 "--text-report ИМЯ", "--docx-report ИМЯ", "--mass-report ИМЯ",
                                 "--schematic ФАЙЛ", "--room-pressure PA", "--open-area M2", "3 — расчет"})
            EXPECT_NE(run.out.find(part), std::string::npos) << part;
        // The module counter's up-down stands on the tab "Объект", beside the mass results.
        EXPECT_NE(run.out.find("--modules K         количество модулей (счетчик на вкладке «Объект»)\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.err, "") << args;
    }
    const test::CliRun version = test::runCli(dir.path(), "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "velkor-cli " VELKOR_VERSION "\n");
    EXPECT_EQ(version.err, "");
    // None of them starts the program: no reference book appears.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Output that cannot be written is a failure, told on stderr, for the help and the version too.
TEST(CliOptions, HelpAndVersionToAFullDiskExitOne) {
    test::TempDir dir;
    for (const char* args : {"--help", "--version"}) {
        const std::string command = "cd '" + dir.path().string() + "' && '" VELKOR_CLI "' " + args +
                                    " >/dev/full 2>'" + (dir / "err").string() + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << args;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
        EXPECT_EQ(readWholeFile(dir / "err").value_or(""),
                  "velkor-cli: не удалось записать вывод: нет места на диске\n")
            << args;
    }
}

// The refusal of a normative time that the box "Нормативное время выпуска ГОТВ" would not keep or read whole.
std::string timeRefused(const std::string& value) {
    return "параметр \"--time\": нужно число, как его принимает поле «Нормативное время выпуска ГОТВ» (не "
           "более 7 знаков, точка перед дробной частью, не более 3 знаков после нее), а не \"" +
           value + "\"";
}

// A normative time is what its box would hold as typed and read whole; anything else is refused before the
// run starts, where the box would have dropped characters (abc, 2,5, 4e1, a fourth decimal, an eighth
// character) or read only a part (10x as 10, 1-5 as 1) or nothing (a lone sign or point); an empty value
// is the box cleared.
TEST(CliOptions, ATimeTheBoxWouldNotReadWholeIsAUsageError) {
    const char* usage = "velkor-cli calc ФАЙЛ N [ПАРАМЕТР]...";
    for (const char* value : {"abc", "2,5", "10x", "4e1", "1-5", "-", ".", " 45", "45.1234", "12345678"}) {
        test::TempDir dir;
        const test::CliRun run = test::runCli(dir.path(), std::string("calc t.vlk 1 --time '") + value + "'");
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_EQ(run.out, "") << value;
        EXPECT_EQ(run.err, "velkor-cli: " + timeRefused(value) + "\nИспользование: " + usage + kHint)
            << value;
        EXPECT_TRUE(fs::is_empty(dir.path())) << value;
    }
    // What the box takes goes on to the run (which finds no object file here: exit 1, not 2).
    for (const char* value : {"45", "45.5", "0", "-5", ".5", "1234567", "29.999", ""}) {
        test::TempDir dir;
        const test::CliRun run = test::runCli(dir.path(), std::string("calc t.vlk 1 --time '") + value + "'");
        EXPECT_EQ(run.status, 1) << value << run.err;
        EXPECT_EQ(run.err.find("--time"), std::string::npos) << value << run.err;
    }
}

struct UsageCase {
    const char* args;
    const char* told;  // the first line after "velkor-cli: "
    const char* usage; // the usage line that follows
};

// Every usage error exits 2 before anything is read or written, names the argument, and shows one line
// of the command's usage.
TEST(CliOptions, UsageErrorsNameTheArgument) {
    const char* general = "velkor-cli КОМАНДА [АРГУМЕНТЫ]";
    const char* calc = "velkor-cli calc ФАЙЛ N [ПАРАМЕТР]...";
    const UsageCase cases[] = {
        {"", "не указана команда", general},
        {"--help extra", "параметр \"--help\": лишний аргумент \"extra\"", general},
        {"-h init", "параметр \"-h\": лишний аргумент \"init\"", general},
        {"--version x", "параметр \"--version\": лишний аргумент \"x\"", general},
        {"--verbose", "неизвестный параметр \"--verbose\"", general},
        {"frobnicate", "неизвестная команда \"frobnicate\"", general},
        {"init extra", "лишний аргумент \"extra\"", "velkor-cli init"},
        {"init --force", "неизвестный параметр \"--force\"", "velkor-cli init"},
        {"objects a.vlk b.vlk", "лишний аргумент \"b.vlk\"", "velkor-cli objects [ФАЙЛ]"},
        {"objects --all", "неизвестный параметр \"--all\"", "velkor-cli objects [ФАЙЛ]"},
        {"calc", "не указан файл объектов ФАЙЛ", calc},
        {"calc t.vlk", "не указан номер объекта N", calc},
        {"calc t.vlk 1 2", "лишний аргумент \"2\"", calc},
        {"calc t.vlk abc", "номер объекта N: нужно целое число, а не \"abc\"", calc},
        {"calc t.vlk 1 --bogus", "неизвестный параметр \"--bogus\"", calc},
        {"calc t.vlk 1 --modules", "параметр \"--modules\": не указано значение K", calc},
        {"calc t.vlk 1 --modules x", "параметр \"--modules\": нужно целое число, а не \"x\"", calc},
        {"calc t.vlk 1 --schematic x.bmp",
         "параметр \"--schematic\": у файла \"x.bmp\" должно быть расширение .svg, .pdf или .png", calc},
        // An option that needs a value never takes another option for it.
        {"calc t.vlk 1 --text-report --save",
         "параметр \"--text-report\": не указано значение ИМЯ (на его месте стоит параметр \"--save\")",
         calc},
        {"calc t.vlk 1 --docx-report --manual",
         "параметр \"--docx-report\": не указано значение ИМЯ (на его месте стоит параметр \"--manual\")",
         calc},
        {"calc t.vlk 1 --mass-report --text-report r",
         "параметр \"--mass-report\": не указано значение ИМЯ (на его месте стоит параметр "
         "\"--text-report\")",
         calc},
        {"calc t.vlk 1 --time --manual",
         "параметр \"--time\": не указано значение T (на его месте стоит параметр \"--manual\")", calc},
        {"calc t.vlk 1 --modules --save",
         "параметр \"--modules\": не указано значение K (на его месте стоит параметр \"--save\")", calc},
        {"calc t.vlk 1 --schematic --save",
         "параметр \"--schematic\": не указано значение ФАЙЛ (на его месте стоит параметр \"--save\")", calc},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const test::CliRun run = test::runCli(dir.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, "velkor-cli: " + std::string(c.told) + "\nИспользование: " + c.usage + kHint)
            << c.args;
        // Nothing was started: no reference book appears.
        EXPECT_TRUE(fs::is_empty(dir.path())) << c.args;
    }
}

} // namespace
} // namespace velkor
