// velkor-cli --help, -h and --version against usage errors, run as a user runs them.
#include "CliSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

struct OptionCase {
    const char* args;
    int status;
    bool usageOnStdout; // the usage on standard output (asked for) or on standard error (an error)
};

TEST(CliOptions, HelpOnStandardOutputUsageErrorsOnStandardError) {
    test::TempDir dir;
    const std::string usage = test::runCli(dir.path(), "").err;
    ASSERT_EQ(usage.rfind("usage: velkor-cli COMMAND", 0), 0u) << usage;
    const OptionCase cases[] = {
        {"--help", 0, true},   {"-h", 0, true},         {"", 2, false},           {"--help extra", 2, false},
        {"-h init", 2, false}, {"--verbose", 2, false}, {"frobnicate", 2, false}, {"--version x", 2, false},
    };
    for (const auto& c : cases) {
        const test::CliRun run = test::runCli(dir.path(), c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.out, c.usageOnStdout ? usage : "") << c.args;
        EXPECT_EQ(run.err, c.usageOnStdout ? "" : usage) << c.args;
    }
    // None of them starts the program: no reference book appears.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CliOptions, VersionPrintsTheProgramsVersion) {
    test::TempDir dir;
    const test::CliRun run = test::runCli(dir.path(), "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "velkor-cli " VELKOR_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace velkor
