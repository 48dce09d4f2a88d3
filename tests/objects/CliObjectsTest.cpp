// velkor-cli objects, run as a user runs it.
#include "ObjectTestSupport.h"
#include "TestSupport.h"
#include "core/SafeFile.h"
#include "objects/ObjectJson.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace velkor {
namespace {

// Status is the exit code, or -1 if the command did not exit normally. Exit codes run from 0 to
// 255, so -1 cannot be mistaken for one.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun runCli(const test::TempDir& dir, const std::string& args) {
    // The shell changes into the directory first, so the program finds and creates its files
    // there, and && keeps it from running elsewhere if that fails. Arguments are left unquoted so
    // that the shell splits them. A later run in the same directory overwrites both output files.
    const std::string command =
        "cd '" + dir.path().string() + "' && '" VELKOR_CLI "' " + args + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    CliRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ""};
    run.out = readWholeFile(dir / "out.txt").value_or("");
    run.err = readWholeFile(dir / "err.txt").value_or("");
    return run;
}

// Encodes a number through the same function as the file format, so the damaged files below differ
// in value and not in encoding.
std::string int32Bytes(std::int32_t v) {
    std::string s;
    appendInt32(s, v);
    return s;
}

// One object with a zone and a network and one without a network, so that both forms pass through
// writing, reading and printing.
ObjectList goodList() {
    ObjectList list;
    ObjectEntry& a = list.emplace_back(test::makeObject("Склад №2"));
    a.zones = {test::makeZone("Зона 1", 10, 4)};
    a.network = test::makeNetwork();
    list.push_back(test::makeObject("Без сети"));
    return list;
}

// Only the program's own start takes a missing object file for a new one: here it is told, with the empty
// list, and exits 1.
TEST(CliObjects, MissingFileIsToldAndExitsOne) {
    test::TempDir dir;
    const CliRun run = runCli(dir, "objects");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::parse(R"({"objects": []})"));
    EXPECT_EQ(run.err, "velkor-cli: Файл объектов \"objects.vlk\" не найден\n");
    const CliRun named = runCli(dir, "objects nosuch.vlk");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err, "velkor-cli: Файл объектов \"nosuch.vlk\" не найден\n");
    // The start-up ran in the current directory as the program's does.
    EXPECT_TRUE(std::filesystem::exists(dir / "GOTV.gaz"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Diametr.gaz"));
    // The start-up creates its tables but must not leave an object file behind, or the next run
    // would find an empty list instead of reporting that the file is absent.
    EXPECT_FALSE(std::filesystem::exists(dir / "objects.vlk"));
}

TEST(CliObjects, PrintsTheWholeFile) {
    test::TempDir dir;
    saveObjects(dir / "objects.vlk", goodList());
    // This list is empty while the default file has two objects, so the last run shows that the
    // argument really selects the file.
    saveObjects(dir / "other.vlk", {});
    const CliRun run = runCli(dir, "objects");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // ordered_json keeps the order of keys and compares it too. The comparisons below that use
    // plain json ignore key order.
    const auto printed = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(printed, objectsJson(goodList()));
    EXPECT_EQ(printed.at("objects").at(0).at("header").at("objectName"), "Склад №2");

    // The deepest nesting that is still accepted. The table of damaged files has the same file
    // with one level more, so the two pin the limit from both sides.
    ASSERT_TRUE(writeFileAtomically(dir / "deep.vlk", test::deepChainFile(kMaxSectionDepth)));
    const CliRun deep = runCli(dir, "objects deep.vlk");
    EXPECT_EQ(deep.status, 0);
    EXPECT_EQ(nlohmann::json::parse(deep.out),
              nlohmann::json(objectsJson(readObjects(test::deepChainFile(kMaxSectionDepth)))));

    const CliRun other = runCli(dir, "objects other.vlk");
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(nlohmann::json::parse(other.out), nlohmann::json::parse(R"({"objects": []})"));
}

TEST(CliObjects, GoldenFilePrintsItsGoldenJson) {
    test::TempDir dir;
    const auto golden = readWholeFile(VELKOR_TEST_DATA "/objects/two-objects.vlk");
    ASSERT_TRUE(golden.has_value());
    // The sample is copied because the program also creates files in the directory it runs in.
    ASSERT_TRUE(writeFileAtomically(dir / "objects.vlk", *golden));
    const CliRun run = runCli(dir, "objects");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        nlohmann::json::parse(run.out),
        nlohmann::json::parse(readWholeFile(VELKOR_TEST_DATA "/objects/two-objects.json").value_or("")));
}

TEST(CliObjects, DamagedFilesExitOneWithOneLine) {
    const std::string good = writeObjects(goodList());
    const std::string header(408, '\0');
    // An empty file counts as damaged, unlike an absent one. The absurd count promises a billion
    // objects with data for at most one, so the reader has to report the lack of data.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() - 5)},
        {"empty", ""},
        {"negative object count", int32Bytes(-1)},
        {"negative zone count", int32Bytes(1) + header + int32Bytes(-1) + int32Bytes(-1)},
        {"absurd count", int32Bytes(1000000000) + header},
        {"deep nesting", test::deepChainFile(kMaxSectionDepth + 1)},
    };
    for (const auto& [what, bytes] : cases) {
        test::TempDir dir;
        ASSERT_TRUE(writeFileAtomically(dir / "objects.vlk", bytes));
        const CliRun run = runCli(dir, "objects");
        EXPECT_EQ(run.status, 1) << what;
        // Needed before the next check: for an empty text find gives npos and size() - 1 wraps
        // round to the same value, so the comparison would pass.
        ASSERT_FALSE(run.err.empty()) << what;
        // The first line break is also the last character, which means exactly one complete line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
        EXPECT_NE(run.err.find("поврежден"), std::string::npos) << what << ": " << run.err;
        // No partial list is printed, and the file is left alone.
        EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::parse(R"({"objects": []})")) << what;
        EXPECT_EQ(readWholeFile(dir / "objects.vlk"), bytes) << what;
    }
}

TEST(CliObjects, TooManyArgumentsIsAUsageError) {
    test::TempDir dir;
    const CliRun run = runCli(dir, "objects a.vlk b.vlk");
    // Status 2 sets a wrong call apart from a file that cannot be read, which gives 1. The text
    // has to name the surplus argument and show the usage.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("лишний аргумент \"b.vlk\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("objects [ФАЙЛ]"), std::string::npos) << run.err;
}

// A list large enough to be printed in many pieces comes out byte for byte as the whole document.
TEST(CliObjects, LargeFilePrintsByteForByte) {
    test::TempDir dir;
    ObjectList list;
    for (int i = 0; i < 300; ++i) {
        ObjectEntry& e = list.emplace_back(test::makeObject("Объект " + std::to_string(i)));
        e.zones = {test::makeZone("Зона 1", i, 4)};
        e.network = test::makeNetwork();
    }
    saveObjects(dir / "objects.vlk", list);
    const CliRun run = runCli(dir, "objects");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Text is compared rather than parsed JSON, so indentation, key order and the closing line
    // break count as well.
    EXPECT_EQ(run.out, jsonText(objectsJson(list)) + "\n");
}

// Output the system refuses (a full disk) is a failure, not a listing: small and large lists alike.
TEST(CliObjects, RefusedOutputExitsOne) {
    test::TempDir dir;
    saveObjects(dir / "small.vlk", goodList());
    ObjectList large;
    for (int i = 0; i < 300; ++i)
        large.emplace_back(test::makeObject("Объект " + std::to_string(i))).network = test::makeNetwork();
    saveObjects(dir / "large.vlk", large);
    // Short output can wait in a buffer until the final flush, while long output is refused during
    // printing. The failure has to be noticed in both places.
    for (const char* file : {"small.vlk", "large.vlk"}) {
        // The command is built here because runCli sends the output to a file. On Linux, writing
        // to /dev/full fails as if the disk had no space left.
        const std::string command = "cd '" + dir.path().string() + "' && '" VELKOR_CLI "' objects " + file +
                                    " >/dev/full 2>/dev/null";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << file;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << file;
    }
}

} // namespace
} // namespace velkor
