// The bundled sample object: its generator still makes it byte for byte, and it calculates through
// velkor-cli without a complaint, as `make run` without a display does.
#include "CliSupport.h"
#include "TestSupport.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace velkor {
namespace {

TEST(Sample, TheGeneratorMakesTheBundledFiles) {
    test::TempDir dir;
    const std::string command =
        "cd '" + dir.path().string() + "' && '" VELKOR_MAKE_SAMPLE "' sample.vlk branched.vlk";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const auto& [name, bundledFile] :
         {std::pair{"sample.vlk", VELKOR_SAMPLE}, {"branched.vlk", VELKOR_BRANCHED}}) {
        const auto made = readWholeFile(dir / name);
        const auto bundled = readWholeFile(bundledFile);
        ASSERT_TRUE(made && bundled) << name;
        EXPECT_EQ(*made, *bundled) << "samples/" << name << " is stale: remake it (samples/README.md)";
    }
}

// Every pipe of the sample is a size of the factory pipe book: its equipment list names none as missing.
TEST(Sample, EveryPipeIsASizeOfTheFactoryBook) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "sample.vlk", readWholeFile(VELKOR_SAMPLE).value_or("")));
    ASSERT_TRUE(writeFileAtomically(dir / "branched.vlk", readWholeFile(VELKOR_BRANCHED).value_or("")));
    for (const char* args : {"sample.vlk 1", "branched.vlk 2"}) {
        const test::CliRun run = test::runCli(dir.path(), std::string("calc ") + args);
        ASSERT_EQ(run.status, 0) << args << run.err;
        int pipes = 0;
        for (const auto& row : run.json["parts"])
            if (row["kind"] == "pipe") {
                ++pipes;
                EXPECT_FALSE(row["book"].is_null()) << args << row.dump();
                EXPECT_EQ(row["note"], "") << args << row.dump();
            }
        EXPECT_GE(pipes, 2) << args;
    }
}

// The guide's branched example: as first built, its calculation fails with the reduced flow's message;
// the change the guide makes mends it.
TEST(Sample, TheBranchedExampleFailsFirstAndTheChangeMendsIt) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "branched.vlk", readWholeFile(VELKOR_BRANCHED).value_or("")));
    const test::CliRun first = test::runCli(dir.path(), "calc branched.vlk 1");
    EXPECT_EQ(first.status, 3) << first.err;
    EXPECT_EQ(first.json["result"], 2);
    const test::CliRun mended = test::runCli(dir.path(), "calc branched.vlk 2");
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(mended.json["result"], 0);
    EXPECT_EQ(mended.json["object"]["zones"][0]["nozzleCount"], 4);
}

TEST(Sample, CalculatesWithItsReports) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "sample.vlk", readWholeFile(VELKOR_SAMPLE).value_or("")));
    const test::CliRun run = test::runCli(
        dir.path(), "calc sample.vlk 1 --password-stdin --text-report t --docx-report h --mass-report m",
        std::string(settings::kFactoryUserPassword) + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json["result"], 0);
    EXPECT_TRUE(run.json["messages"].empty()) << run.out;
    for (const char* f : {"t.txt", "h.docx", "m.docx"})
        EXPECT_GT(std::filesystem::file_size(dir / f), 0u) << f;
}

} // namespace
} // namespace velkor
