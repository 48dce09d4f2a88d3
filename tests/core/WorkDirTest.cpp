/*
 * Checks how a start of the program settles its working folder and reads its command line. The
 * choice tests feed arguments and environment values as plain data, so their paths need not exist
 * on disk. The preparation tests build a scratch installation and look at which files reach the
 * user's folder. The entering tests join the two: a Launch goes in, and the process's current
 * directory and the returned message are compared. An empty message means success.
 */
#include "core/WorkDir.h"

#include "TestSupport.h"
#include "core/Errors.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// One start and its expected outcome. An empty xdgDataHome or home stands for a variable that is
// not set.
struct ChoiceCase {
    const char* name;
    std::vector<std::string> args;
    const char* xdgDataHome;
    const char* home;
    const char* folder;
    // Kept apart from the folder because a menu start can still end in the current directory: with
    // neither variable set the result is /work/here and false.
    bool dataFolder;
};

TEST(ChooseWorkDir, TerminalKeepsTheCurrentDirectoryTheMenuUsesTheDataFolder) {
    // An object file outranks the menu option: "--desktop" with /home/u/p1/obj.vlk gives
    // /home/u/p1, not the data folder. A relative file is taken from the current directory and its
    // ".." folded: /work/here plus p2/../p3/obj.vlk gives /work/here/p3.
    const ChoiceCase cases[] = {
        {"terminal", {}, "/x/data", "/home/u", "/work/here", false},
        {"terminal with other arguments", {"-style", "fusion"}, "/x/data", "/home/u", "/work/here", false},
        {"menu with XDG_DATA_HOME", {"--desktop"}, "/x/data", "/home/u", "/x/data/velkor", true},
        {"menu without XDG_DATA_HOME", {"--desktop"}, "", "/home/u", "/home/u/.local/share/velkor", true},
        {"menu, relative XDG_DATA_HOME ignored",
         {"--desktop"},
         "data",
         "/home/u",
         "/home/u/.local/share/velkor",
         true},
        {"menu option after others",
         {"-style", "fusion", "--desktop"},
         "",
         "/home/u",
         "/home/u/.local/share/velkor",
         true},
        {"menu without any home", {"--desktop"}, "", "", "/work/here", false},
        {"an option that only looks alike", {"--desktop-file"}, "", "/home/u", "/work/here", false},
        // A file opened from the file manager: the program works in the file's folder, also from the menu.
        {"an object file", {"obj.vlk"}, "", "/home/u", "/work/here", false},
        {"an object file in a folder",
         {"--desktop", "/home/u/p1/obj.vlk"},
         "",
         "/home/u",
         "/home/u/p1",
         false},
        {"a relative object file", {"p2/../p3/obj.vlk"}, "", "/home/u", "/work/here/p3", false},
    };
    for (const auto& c : cases) {
        Launch launch;
        launch.args = c.args;
        launch.xdgDataHome = c.xdgDataHome;
        launch.home = c.home;
        launch.currentDir = "/work/here";
        launch.executable = "/usr/bin/velkor";
        const WorkDirChoice choice = chooseWorkDir(launch);
        // Paths compare by their elements, not by what they lead to on disk, so a result still
        // holding "p2/.." would fail here.
        EXPECT_EQ(choice.folder, fs::path(c.folder)) << c.name;
        EXPECT_EQ(choice.dataFolder, c.dataFolder) << c.name;
    }
}

// The prefix comes from the executable's own path: dropping "bin/velkor" from /opt/v/bin/velkor
// leaves /opt/v, to which share/velkor is added. An installation under another prefix thus finds
// its own data.
TEST(InstalledDataDir, IsTheShareFolderBesideTheExecutablesFolder) {
    EXPECT_EQ(installedDataDir("/usr/bin/velkor"), fs::path("/usr/share/velkor"));
    EXPECT_EQ(installedDataDir("/opt/v/bin/velkor"), fs::path("/opt/v/share/velkor"));
}

// An installation in a scratch prefix: bin/velkor and share/velkor/DOC with the guide.
struct FakeInstall {
    // The other paths are computed from this member, and the constructor's body already uses it to
    // create the tree.
    test::TempDir root;
    fs::path executable() const { return root / "prefix/bin/velkor"; }
    fs::path data() const { return root / "prefix/share/velkor"; }
    FakeInstall() {
        fs::create_directories(root / "prefix/bin");
        // An empty file will do, since the tests pass on its path and do not run it.
        writeFileAtomically(executable(), "");
        fs::create_directories(data() / "DOC");
        writeFileAtomically(data() / "DOC/ГАЗ.docx", "guide v1");
    }
};

TEST(PrepareDataFolder, CreatesTheFolderAndCopiesTheGuideButNeverOverwritesTheUsersCopy) {
    FakeInstall install;
    const fs::path folder = install.root / "home/.local/share/velkor";
    prepareDataFolder(folder, install.data());
    ASSERT_TRUE(fs::is_directory(folder));
    // An unreadable or absent file gives an empty optional, which value_or turns into a plain
    // mismatch instead of an exception.
    EXPECT_EQ(readWholeFile(folder / "DOC/ГАЗ.docx").value_or(""), "guide v1");

    // The second call meets one file the user has rewritten since the installation and one the
    // folder lacks. Only the missing one may be copied.
    writeFileAtomically(folder / "DOC/ГАЗ.docx", "the user's notes");
    writeFileAtomically(install.data() / "DOC/extra.docx", "new file");
    prepareDataFolder(folder, install.data());
    EXPECT_EQ(readWholeFile(folder / "DOC/ГАЗ.docx").value_or(""), "the user's notes");
    EXPECT_EQ(readWholeFile(folder / "DOC/extra.docx").value_or(""), "new file");
}

// After an upgrade the installed guide is newer than the user's copy, which it then replaces; a copy the
// user changed after the installed one was made stays.
TEST(PrepareDataFolder, ANewerInstalledGuideReplacesTheCopy) {
    FakeInstall install;
    const fs::path folder = install.root / "home/.local/share/velkor";
    EXPECT_EQ(prepareDataFolder(folder, install.data()), "");
    const fs::path copy = folder / "DOC/ГАЗ.docx";
    const fs::path installed = install.data() / "DOC/ГАЗ.docx";
    const auto now = fs::last_write_time(copy);
    // The times are set by hand because files written moments apart could carry equal ones. The
    // copy becomes exactly a day older than the installed guide.
    fs::last_write_time(copy, now - std::chrono::hours(24));
    writeFileAtomically(installed, "guide v2");
    // Must follow the write, which gives the file a fresh time of its own.
    fs::last_write_time(installed, now);
    EXPECT_EQ(prepareDataFolder(folder, install.data()), "");
    EXPECT_EQ(readWholeFile(copy).value_or(""), "guide v2");
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "DOC"), fs::directory_iterator()), 1);

    writeFileAtomically(copy, "the user's notes");
    // One hour past the installed guide's time, so the user's text counts as the newer and is
    // kept.
    fs::last_write_time(copy, now + std::chrono::hours(1));
    EXPECT_EQ(prepareDataFolder(folder, install.data()), "");
    EXPECT_EQ(readWholeFile(copy).value_or(""), "the user's notes");
}

TEST(PrepareDataFolder, WithoutAnInstalledGuideOnlyCreatesTheFolder) {
    test::TempDir root;
    // A source folder that does not exist is no error: the call returns normally and the target is
    // still made.
    prepareDataFolder(root / "data/velkor", root / "nowhere");
    EXPECT_TRUE(fs::is_directory(root / "data/velkor"));
    EXPECT_FALSE(fs::exists(root / "data/velkor/DOC/ГАЗ.docx"));
}

TEST(PrepareDataFolder, AFolderThatCannotBeCreatedIsAFailure) {
    test::TempDir root;
    // A regular file stands where a parent folder is needed, so creation fails whatever rights the
    // tests run with.
    writeFileAtomically(root / "file", "");
    EXPECT_THROW(prepareDataFolder(root / "file/velkor", root / "nowhere"), VelkorError);
}

TEST(EnterWorkDir, FromTheMenuWorksInThePreparedDataFolder) {
    FakeInstall install;
    const fs::path home = install.root / "home";
    fs::create_directories(home);
    test::CurrentDir here(home);
    Launch launch;
    launch.args = {kDesktopOption};
    // With xdgDataHome left empty, the folder is derived from home as .local/share/velkor.
    launch.home = home.string();
    launch.currentDir = home;
    launch.executable = install.executable();
    EXPECT_EQ(enterWorkDir(launch), "");
    EXPECT_EQ(fs::current_path(), home / ".local/share/velkor");
    // The relative path is resolved against the current directory, so this also proves that the
    // process has moved.
    EXPECT_EQ(readWholeFile("DOC/ГАЗ.docx").value_or(""), "guide v1");
    // Nothing lands loose in the home folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1);
}

TEST(EnterWorkDir, FromATerminalStaysInTheCurrentDirectory) {
    FakeInstall install;
    test::TempDir work;
    test::CurrentDir here(work.path());
    Launch launch;
    launch.home = (install.root / "home").string();
    launch.currentDir = work.path();
    launch.executable = install.executable();
    EXPECT_EQ(enterWorkDir(launch), "");
    EXPECT_EQ(fs::current_path(), work.path());
    // The scratch home was not created beforehand, so its absence shows that a terminal start
    // prepares no data folder.
    EXPECT_FALSE(fs::exists(install.root / "home"));
}

TEST(EnterWorkDir, AFailedPreparationIsReportedAndTheRunStaysWhereItIs) {
    test::TempDir root;
    writeFileAtomically(root / "file", "");
    test::CurrentDir here(root.path());
    Launch launch;
    launch.args = {kDesktopOption};
    // An absolute path is accepted as the data home, but this one is a file, so "velkor" cannot be
    // created in it. The failure comes back as text here, whereas prepareDataFolder throws.
    launch.xdgDataHome = (root / "file").string();
    launch.currentDir = root.path();
    const std::string failure = enterWorkDir(launch);
    EXPECT_NE(failure.find((root / "file/velkor").string()), std::string::npos) << failure;
    EXPECT_EQ(fs::current_path(), root.path());
}

struct ArgumentsCase {
    std::vector<std::string> args;
    ProgramRequest::Action action;
    // Compared as a whole with the user's message; empty for each accepted command line.
    const char* problem;
};

TEST(ReadProgramArguments, OwnAndToolkitOptionsRunOthersAreUsageErrors) {
    using A = ProgramRequest::Action;
    // "-style" and "-platform" take the following argument as their value, so "fusion" is not a
    // stray word, while "-style" at the end lacks one. The object file's extension matches in
    // either case, but a bare ".vlk" has no name before it and is refused.
    const ArgumentsCase cases[] = {
        {{}, A::Run, ""},
        {{"--desktop"}, A::Run, ""},
        {{"-style", "fusion", "--desktop"}, A::Run, ""},
        {{"-platform", "offscreen"}, A::Run, ""},
        {{"-style=fusion", "-reverse"}, A::Run, ""},
        {{"--help"}, A::Help, ""},
        {{"-h"}, A::Help, ""},
        {{"--version"}, A::Version, ""},
        {{"--help", "--desktop"}, A::UsageError, "параметр «--help» указывается без других аргументов"},
        {{"--verbose"}, A::UsageError, "неизвестный параметр «--verbose»"},
        {{"--desktop-file"}, A::UsageError, "неизвестный параметр «--desktop-file»"},
        {{"objects.vlk"}, A::Run, ""},
        {{"--desktop", "/home/u/Проект/Склад.VLK"}, A::Run, ""},
        {{"a.vlk", "b.vlk"}, A::UsageError, "лишний аргумент «b.vlk»"},
        {{"objects.txt"}, A::UsageError, "лишний аргумент «objects.txt»"},
        {{".vlk"}, A::UsageError, "лишний аргумент «.vlk»"},
        {{"-style"}, A::UsageError, "параметр «-style»: не указано значение"},
    };
    for (const auto& c : cases) {
        const ProgramRequest request = readProgramArguments(c.args);
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(request.action, c.action) << line;
        EXPECT_EQ(request.problem, c.problem) << line;
        // The expected file is the last argument, which holds because the accepted rows put it
        // there. A row with an option after the file would need another expectation.
        EXPECT_EQ(request.objectFile,
                  c.action == A::Run && !c.args.empty() && isObjectFileArgument(c.args.back()) ? c.args.back()
                                                                                               : "")
            << line;
    }
}

// Without a display the program says so in its own words; a display, Wayland or a chosen Qt platform
// lets it start.
TEST(NoDisplayProblem, OnlyWithoutAnyDisplayOrPlatform) {
    const std::vector<std::string> none;
    // Null stands for an unset variable, as getenv reports it; the next check treats an empty
    // value alike.
    EXPECT_NE(noDisplayProblem(none, nullptr, nullptr, nullptr).find("нет графического экрана"),
              std::string::npos);
    EXPECT_NE(noDisplayProblem(none, "", "", ""), "");
    EXPECT_EQ(noDisplayProblem(none, ":0", nullptr, nullptr), "");
    EXPECT_EQ(noDisplayProblem(none, nullptr, "wayland-0", nullptr), "");
    EXPECT_EQ(noDisplayProblem(none, nullptr, nullptr, "offscreen"), "");
    // A platform named on the command line counts like the variable, in both the two-word and the
    // "=" form.
    EXPECT_EQ(noDisplayProblem({"-platform", "offscreen"}, nullptr, nullptr, nullptr), "");
    EXPECT_EQ(noDisplayProblem({"-platform=offscreen"}, nullptr, nullptr, nullptr), "");
}

} // namespace
} // namespace velkor
