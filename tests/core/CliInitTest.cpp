// velkor-cli init, run as a user runs it.
#include "CliSupport.h"
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// The folder starts empty and runCli keeps its redirected streams in another folder, so the books
// found here come from this run alone.
TEST(CliInit, CreatesTheFactoryBooksInTheCurrentDirectoryAndPrintsNothing) {
    test::TempDir dir;
    const test::CliRun run = test::runCli(dir.path(), "init");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Sizes are exact byte counts, so an added, lost or resized record in a factory book fails
    // here.
    const std::pair<const char*, std::uintmax_t> sizes[] = {{"GOTV.gaz", 486},
                                                            {"Balon.gaz", 2046},
                                                            {"Rukav.gaz", 387},
                                                            {"Fiting.gaz", 363},
                                                            {"Diametr.gaz", 196}};
    for (const auto& [name, size] : sizes) {
        // Must stop the test on a missing book, because file_size throws for a path that does not
        // exist.
        ASSERT_TRUE(fs::exists(dir / name)) << name;
        EXPECT_EQ(fs::file_size(dir / name), size) << name;
    }
    // A second run leaves the books as they are.
    std::ifstream before(dir / "Diametr.gaz", std::ios::binary);
    const std::string diametr((std::istreambuf_iterator<char>(before)), {});
    // The bytes were read before this run and are compared after it, since a rewritten book could
    // keep its size of 196.
    ASSERT_EQ(test::runCli(dir.path(), "init").status, 0);
    std::ifstream after(dir / "Diametr.gaz", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), diametr);
}

// Status 2 and the absent GOTV.gaz together show that the argument is refused before a book is
// created.
TEST(CliInit, ExtraArgumentsAreAUsageError) {
    test::TempDir dir;
    const test::CliRun run = test::runCli(dir.path(), "init extra");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "velkor-cli: лишний аргумент \"extra\"\n"
                       "Использование: velkor-cli init (подробнее: velkor-cli --help)\n");
    EXPECT_FALSE(fs::exists(dir / "GOTV.gaz"));
}

} // namespace
} // namespace velkor
