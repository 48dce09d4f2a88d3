// velkor-cli when the file system refuses something: every failure is told and changes the exit status.
#include "CliSupport.h"
#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "core/SafeFile.h"
#include "editor/ObjectFolderSupport.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::CliRun;

const std::string kLongName(300, 'x'); // longer than any file name the system takes

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliFailures : public test::CalculatedObjectFolder {};

// An object file that is there but cannot be read is told and exits 1; it is never printed as an empty
// list or opened in the editor, and it stays as it is.
TEST_F(CliFailures, AnObjectFileThatCannotBeReadIsToldAndLeftAlone) {
    fs::create_directory(dir / "folder.vlk");
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {{"folder.vlk", "это папка, а не файл"}, {kLongName, "слишком длинное имя"}};
    for (const Case& c : cases) {
        for (const std::string command : {"objects ", "calc "}) {
            SCOPED_TRACE(command + c.reason);
            const CliRun run =
                test::runCli(dir.path(), command + c.file + (command == "calc " ? " 1 --save" : ""));
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(
                contains(run.err, "Не удалось прочитать файл объектов \"" + c.file + "\": " + c.reason))
                << run.err;
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.vlk"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.vlk"));
}

// The same for a file without read permission, run as a user (root reads it anyway).
TEST_F(CliFailures, AnObjectFileWithoutReadPermissionIsToldAndKeptAsItIs) {
    const int status = test::runAsUser([] {
        test::TempDir mine;
        if (!writeFileAtomically(mine / "objects.vlk", std::string(4, '\0')) ||
            ::chmod((mine / "objects.vlk").c_str(), 0200) != 0)
            return 1;
        if (::access((mine / "objects.vlk").c_str(), R_OK) == 0)
            return test::kPermissionsNotEnforced;
        const CliRun objects = test::runCli(mine.path(), "objects");
        const CliRun calc = test::runCli(mine.path(), "calc objects.vlk 1 --save");
        const std::string told = "Не удалось прочитать файл объектов \"objects.vlk\": нет доступа";
        if (objects.status != 1 || !contains(objects.err, told))
            return 2;
        if (calc.status != 1 || !contains(calc.err, told))
            return 3;
        ::chmod((mine / "objects.vlk").c_str(), 0600);
        return readWholeFile(mine / "objects.vlk") == std::string(4, '\0') ? 0 : 4;
    });
    if (status == test::kPermissionsNotEnforced)
        GTEST_SKIP() << "the permissions refuse nothing to this user (a capability overrides them)";
    EXPECT_EQ(status, 0);
}

// `init` names every book it could not create or read and exits 1; the others are created.
TEST_F(CliFailures, InitNamesEachBookItCouldNotCreateOrRead) {
    test::TempDir fresh;
    fs::create_directory(fresh / "Balon.gaz");
    fs::create_symlink(fresh / "missing" / "Rukav.gaz", fresh / "Rukav.gaz");
    const CliRun run = test::runCli(fresh.path(), "init");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "velkor-cli: Не удалось прочитать справочник \"Balon.gaz\": это папка, а не файл\n"
              "velkor-cli: Не удалось прочитать справочник \"Rukav.gaz\": нет такого файла или папки\n");
    EXPECT_EQ(fs::file_size(fresh / "GOTV.gaz"), 486u);
    EXPECT_EQ(fs::file_size(fresh / "Diametr.gaz"), 196u);
}

TEST_F(CliFailures, InitInAFolderThatRefusesEveryBookExitsOne) {
    const int status = test::runAsUser([] {
        test::TempDir mine;
        ::chmod(mine.path().c_str(), 0500);
        if (::access(mine.path().c_str(), W_OK) == 0)
            return test::kPermissionsNotEnforced;
        const CliRun run = test::runCli(mine.path(), "init");
        if (run.status != 1)
            return 1;
        for (const char* book : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz"})
            if (!contains(run.err, "velkor-cli: Не удалось создать справочник \"" + std::string(book) +
                                       "\": нет доступа\n"))
                return 2;
        return fs::is_empty(mine.path()) ? 0 : 3;
    });
    if (status == test::kPermissionsNotEnforced)
        GTEST_SKIP() << "the permissions refuse nothing to this user (a capability overrides them)";
    EXPECT_EQ(status, 0);
}

// A book that cannot be read is named by every command; `calc`, which works with the books, exits 1 and
// shows the start-up's message as the program does.
TEST_F(CliFailures, ABookThatCannotBeReadIsNamedByEveryCommand) {
    fs::remove(dir / "Balon.gaz");
    fs::create_directory(dir / "Balon.gaz");
    const std::string told = "Не удалось прочитать справочник \"Balon.gaz\": это папка, а не файл";
    const CliRun calc = test::runCli(dir.path(), "calc objects.vlk 1");
    EXPECT_EQ(calc.status, 1);
    EXPECT_TRUE(contains(calc.err, "velkor-cli: " + told + "\n")) << calc.err;
    ASSERT_TRUE(calc.json.is_object()) << calc.out;
    EXPECT_EQ(calc.json["messages"][0], told);
    const CliRun objects = test::runCli(dir.path(), "objects");
    EXPECT_EQ(objects.status, 0); // the object file itself was read and printed
    EXPECT_EQ(objects.err, "velkor-cli: " + told + "\n");
    EXPECT_EQ(objects.json["objects"].size(), 1u);
    EXPECT_TRUE(fs::is_empty(dir / "Balon.gaz"));
}

// A report whose file the system refuses makes `calc` exit 1; its message stays in the JSON.
TEST_F(CliFailures, AReportTheFileSystemRefusesExitsOne) {
    struct Case {
        std::string option;
        std::string message;
    };
    const Case cases[] = {
        {"--text-report " + kLongName, "Ошибка открытия файла"},
        {"--docx-report " + kLongName, "Не удалось сохранить документ в файл «" + kLongName + ".docx»."},
        {"--mass-report " + kLongName, "Не удалось сохранить документ в файл «" + kLongName + ".docx»."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.substr(0, 15));
        const CliRun run = test::runCli(dir.path(), "calc objects.vlk 1 " + c.option);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, "не записан: ")) << run.err;
        ASSERT_TRUE(run.json.is_object()) << run.out;
        EXPECT_EQ(run.json["messages"].back(), c.message);
        EXPECT_EQ(run.json["result"], 0);
    }
}

// A schematic the system refuses is named on stderr with the system's reason, and the run exits 1; the
// JSON is still printed.
TEST_F(CliFailures, ASchematicThatCannotBeWrittenNamesTheReason) {
    struct Case {
        std::string file;
        const char* reason;
    };
    fs::create_directory(dir / "net.svg");
    const Case cases[] = {{"missing/net.svg", "нет такого файла или папки"},
                          {"net.svg", "это папка, а не файл"},
                          {kLongName + ".png", "слишком длинное имя"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const CliRun run = test::runCli(dir.path(), "calc objects.vlk 1 --schematic '" + c.file + "'");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  "velkor-cli: Не удалось сохранить схему в файл «" + c.file + "»: " + c.reason + ".\n");
        EXPECT_EQ(run.json["result"], 0);
    }
}

// Output that does not reach standard output is a failure of the command, told on stderr.
TEST_F(CliFailures, OutputThatCannotBeWrittenExitsOne) {
    for (const char* args : {"objects objects.vlk", "calc objects.vlk 1"}) {
        SCOPED_TRACE(args);
        test::TempDir io;
        const std::string command = "cd '" + dir.path().string() + "' && '" VELKOR_CLI "' " + args +
                                    " </dev/null >/dev/full 2>'" + (io / "err").string() + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        const std::string err = readWholeFile(io / "err").value_or("");
        // The system's reason is named.
        EXPECT_TRUE(contains(err, "velkor-cli: не удалось записать вывод: нет места на диске\n")) << err;
    }
}

// A save keeps the object file's permission bits, and goes through in a folder the user may not write to
// when the file itself is writable.
TEST_F(CliFailures, SaveKeepsTheModeAndWorksInAFolderTheUserCannotWrite) {
    // The folder's files, read here: the user of the check may not read this folder.
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name :
         {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz", "Sortament.txt", "objects.vlk"})
        files.emplace_back(name, readWholeFile(dir / name).value_or(""));
    const int status = test::runAsUser([&] {
        test::TempDir mine;
        for (const auto& [name, bytes] : files)
            if (!writeFileAtomically(mine / name, bytes))
                return 1;
        if (::chmod((mine / "objects.vlk").c_str(), 0640) != 0)
            return 1;
        ::chmod(mine.path().c_str(), 0500);
        const CliRun run = test::runCli(mine.path(), "calc objects.vlk 1 --time 25 --save");
        ::chmod(mine.path().c_str(), 0700);
        // 25 s asks for more nozzle area than the pipes have: the run says so (3), and saves all the same.
        if (run.status != 3 || run.json["calculated"] != false)
            return 2;
        struct stat st {};
        if (::stat((mine / "objects.vlk").c_str(), &st) != 0 || (st.st_mode & 07777) != 0640)
            return 3;
        const CliRun after = test::runCli(mine.path(), "objects");
        if (after.json["objects"][0]["header"]["dischargeTimeNorm"] != 25.0)
            return 4;
        // The object file and the six books.
        return std::distance(fs::directory_iterator(mine.path()), fs::directory_iterator()) == 7 ? 0 : 5;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace velkor
