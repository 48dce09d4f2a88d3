// velkor-cli init, run as a user runs it.
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Runs velkor-cli in a folder; returns its exit status, with its output in `out` and `err`.
int runCli(const fs::path& dir, const std::string& args, std::string& out, std::string& err) {
    const std::string cmd = "cd '" + dir.string() + "' && '" VELKOR_CLI "' " + args + " >'" +
                            (dir / ".out").string() + "' 2>'" + (dir / ".err").string() + "'";
    const int status = std::system(cmd.c_str());
    auto slurp = [](const fs::path& p) {
        std::ostringstream s;
        s << std::ifstream(p, std::ios::binary).rdbuf();
        return s.str();
    };
    out = slurp(dir / ".out");
    err = slurp(dir / ".err");
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliInit, CreatesTheFactoryBooksInTheCurrentDirectoryAndPrintsNothing) {
    test::TempDir dir;
    std::string out, err;
    ASSERT_EQ(runCli(dir.path(), "init", out, err), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    const std::pair<const char*, std::uintmax_t> sizes[] = {{"GOTV.gaz", 486},
                                                            {"Balon.gaz", 2046},
                                                            {"Rukav.gaz", 387},
                                                            {"Fiting.gaz", 363},
                                                            {"Diametr.gaz", 196}};
    for (const auto& [name, size] : sizes) {
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        EXPECT_EQ(fs::file_size(dir / name), size) << name;
    }
    // A second run leaves the books as they are.
    std::ifstream before(dir / "Diametr.gaz", std::ios::binary);
    const std::string diametr((std::istreambuf_iterator<char>(before)), {});
    ASSERT_EQ(runCli(dir.path(), "init", out, err), 0);
    std::ifstream after(dir / "Diametr.gaz", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), diametr);
}

TEST(CliInit, ExtraArgumentsAreAUsageError) {
    test::TempDir dir;
    std::string out, err;
    EXPECT_EQ(runCli(dir.path(), "init extra", out, err), 2);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "GOTV.gaz"));
}

} // namespace
} // namespace velkor
