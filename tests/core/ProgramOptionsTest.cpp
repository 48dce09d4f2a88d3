// The desktop program's command line, run as a user runs it in a terminal without a display: --help and
// --version print and exit without touching the current folder, anything unknown is a usage error.
#include "TestSupport.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// velkor ARGS in `dir`, with no display and no platform chosen, its output kept outside `dir`.
ProgramRun runProgram(const fs::path& dir, const std::string& args, const char* out = nullptr) {
    test::TempDir io;
    const std::string command =
        "cd '" + dir.string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" VELKOR_PROGRAM "' " + args + " >'" +
        (out != nullptr ? std::string(out) : (io / "out").string()) + "' 2>'" + (io / "err").string() + "'";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readWholeFile(io / "out").value_or("");
    run.err = readWholeFile(io / "err").value_or("");
    return run;
}

TEST(ProgramOptions, HelpAndVersionNeedNoDisplay) {
    test::TempDir dir;
    for (const char* args : {"--help", "-h"}) {
        const ProgramRun run = runProgram(dir.path(), args);
        EXPECT_EQ(run.status, 0) << args << run.err;
        EXPECT_EQ(run.out.rfind("Использование: velkor [--desktop] [ФАЙЛ.vlk]\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("~/.local/share/velkor"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "") << args;
    }
    const ProgramRun version = runProgram(dir.path(), "--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "velkor " VELKOR_VERSION "\n");
    EXPECT_EQ(version.err, "");
    // Nothing was started: no reference book in the current folder.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Plain "velkor" (and "velkor FILE.vlk") without a display: one Russian line, status 1, nothing written.
TEST(ProgramOptions, WithoutADisplayTheProgramSaysSoAndStops) {
    test::TempDir dir;
    for (const char* args : {"", "objects.vlk", "--desktop"}) {
        const ProgramRun run = runProgram(dir.path(), args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err, "velkor: нет графического экрана (не заданы DISPLAY и WAYLAND_DISPLAY): программе "
                           "нужен рабочий стол; расчеты без экрана выполняет velkor-cli\n")
            << args;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ProgramOptions, UnknownArgumentsAreUsageErrors) {
    test::TempDir dir;
    const struct {
        const char* args;
        const char* told;
    } cases[] = {
        {"--verbose", "velkor: неизвестный параметр «--verbose»\n"},
        {"objects.txt", "velkor: лишний аргумент «objects.txt»\n"},
        {"a.vlk b.vlk", "velkor: лишний аргумент «b.vlk»\n"},
        {"--version --desktop", "velkor: параметр «--version» указывается без других аргументов\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(dir.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, std::string(c.told) +
                               "Использование: velkor [--desktop] [ФАЙЛ.vlk] (подробнее: velkor --help)\n")
            << c.args;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ProgramOptions, HelpToAFullDiskExitsOne) {
    test::TempDir dir;
    const ProgramRun run = runProgram(dir.path(), "--help", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velkor: не удалось записать вывод\n");
}

// Started from the menu with a data folder that cannot be made, the program says so (on stderr and in a
// message box, which holds the run until the user answers it: here it is ended after a while) and stops
// before anything lands in the current (home) folder.
TEST(ProgramOptions, ADesktopStartWithoutItsFolderStops) {
    test::TempDir home;
    ASSERT_TRUE(writeFileAtomically(home / "file", ""));
    test::TempDir io;
    const std::string command = "cd '" + home.path().string() + "' && HOME='" + home.path().string() +
                                "' XDG_DATA_HOME='" + (home / "file").string() +
                                "' QT_QPA_PLATFORM=offscreen timeout 5 '" VELKOR_PROGRAM
                                "' --desktop >/dev/null 2>'" +
                                (io / "err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 124); // ended by timeout with the message box up
    const std::string err = readWholeFile(io / "err").value_or("");
    EXPECT_NE(err.find("velkor: Не удалось создать папку " + (home / "file/velkor").string()),
              std::string::npos)
        << err;
    // No reference book landed in the home folder: the main window was never made.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace velkor
