#include "core/SafeFile.h"

#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

TEST(SafeFile, WritesAndReplacesWholeFiles) {
    test::TempDir dir;
    const fs::path file = dir / "book.gaz";
    ASSERT_TRUE(writeFileAtomically(file, std::string("one\0two", 7)));
    EXPECT_EQ(readWholeFile(file), std::string("one\0two", 7));
    ASSERT_TRUE(writeFileAtomically(file, "x"));
    EXPECT_EQ(readWholeFile(file), "x");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, MissingFileReadsAsNothing) {
    test::TempDir dir;
    EXPECT_FALSE(readWholeFile(dir / "absent").has_value());
}

TEST(SafeFile, UnwritableFolderFailsAndKeepsTheOldFile) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        const fs::path file = dir / "objects.vlk";
        if (!writeFileAtomically(file, "old"))
            return 1;
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        const bool replaced = writeFileAtomically(file, "new");
        fs::permissions(dir.path(), fs::perms::owner_all);
        if (replaced)
            return 2;
        return readWholeFile(file) == "old" ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

TEST(SafeFile, ReadOnlyTargetIsRefusedAndKeepsItsPermissions) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        const fs::path file = dir / "GOTV.gaz";
        if (!writeFileAtomically(file, "old"))
            return 1;
        fs::permissions(file, fs::perms::owner_read);
        if (writeFileAtomically(file, "new"))
            return 2;
        if (readWholeFile(file) != "old")
            return 3;
        return (fs::status(file).permissions() & fs::perms::all) == fs::perms::owner_read ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

TEST(SafeFile, TargetThatIsAFolderFails) {
    test::TempDir dir;
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(writeFileAtomically(dir / "sub", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

TEST(SafeFile, KeepsTheModeOfTheReplacedFile) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

// Runs as root too: the temporary file cannot be made when the folder is not a folder.
TEST(SafeFile, FailureToMakeTheTemporaryFileReportsFalse) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "plain", "x"));
    bool opened = true;
    EXPECT_FALSE(writeFileAtomically(dir / "plain" / "objects.vlk", "new", &opened));
    EXPECT_FALSE(opened);
    EXPECT_EQ(readWholeFile(dir / "plain"), "x");
    EXPECT_TRUE(writeFileAtomically(dir / "other", "new", &opened));
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

// A book kept elsewhere and linked into the working folder is rewritten where it lies; the link stays.
TEST(SafeFile, ALinkedFileIsReplacedWhereItLies) {
    test::TempDir dir, shared;
    ASSERT_TRUE(writeFileAtomically(shared / "GOTV.gaz", "old"));
    std::filesystem::create_symlink(shared / "GOTV.gaz", dir / "GOTV.gaz");
    std::filesystem::create_symlink("GOTV.gaz", dir / "Link2.gaz"); // relative, and a link to a link
    ASSERT_TRUE(writeFileAtomically(dir / "GOTV.gaz", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "GOTV.gaz"));
    EXPECT_EQ(readWholeFile(shared / "GOTV.gaz"), "new");
    ASSERT_TRUE(writeFileAtomically(dir / "Link2.gaz", "newer"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Link2.gaz"));
    EXPECT_EQ(readWholeFile(shared / "GOTV.gaz"), "newer");
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared.path()), {}), 1);
}

} // namespace
} // namespace velkor
