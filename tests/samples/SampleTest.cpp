// The bundled sample object: its generator still makes it byte for byte, and it calculates through
// velkor-cli without a complaint, as `make run` without a display does.
#include "CliSupport.h"
#include "TestSupport.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velkor {
namespace {

TEST(Sample, TheGeneratorMakesTheBundledFile) {
    test::TempDir dir;
    const std::string command = "cd '" + dir.path().string() + "' && '" VELKOR_MAKE_SAMPLE "' sample.vlk";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto made = readWholeFile(dir / "sample.vlk");
    const auto bundled = readWholeFile(VELKOR_SAMPLE);
    ASSERT_TRUE(made && bundled);
    EXPECT_EQ(*made, *bundled) << "samples/sample.vlk is stale: remake it (samples/README.md)";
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
