// Start-up in the current directory and the shutdown of the shared state.
#include "editor/Startup.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

TEST(Startup, EmptyFolderGetsTheFactoryBooksAndNoMessage) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    AppState s;
    s.objectFilePath = "other.vlk";
    RecordingUi ui;
    ASSERT_TRUE(startUp(s, ui));
    EXPECT_TRUE(ui.events.empty());
    EXPECT_TRUE(fs::equivalent(s.workDir, dir.path()));
    EXPECT_TRUE(s.workDir.is_absolute());
    EXPECT_EQ(s.objectFilePath, "objects.vlk");
    EXPECT_EQ(s.accessLevel, kAccessNone);
    EXPECT_EQ(s.gotvList.size(), 3u);
    EXPECT_EQ(s.balonList1.size(), 15u);
    EXPECT_EQ(s.balonList2.size(), 8u);
    EXPECT_EQ(s.rukavList.size(), 6u);
    EXPECT_EQ(s.fitingList.size(), 5u);
    EXPECT_EQ(s.diametrList.size(), 14u);
    const std::pair<const char*, std::uintmax_t> sizes[] = {{"GOTV.gaz", 486},
                                                            {"Balon.gaz", 2046},
                                                            {"Rukav.gaz", 387},
                                                            {"Fiting.gaz", 363},
                                                            {"Diametr.gaz", 196}};
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(fs::file_size(dir / name), size) << name;
}

TEST(Startup, BooksAreTakenFromTheCurrentDirectoryNotFromAnotherFolder) {
    test::TempDir a, b;
    {
        test::CurrentDir here(a.path());
        AppState s;
        RecordingUi ui;
        ASSERT_TRUE(startUp(s, ui));
        s.gotvList.pop_back();
        ASSERT_TRUE(s.workDir == fs::current_path());
    }
    test::CurrentDir here(b.path());
    AppState s;
    RecordingUi ui;
    ASSERT_TRUE(startUp(s, ui));
    EXPECT_TRUE(fs::equivalent(s.workDir, b.path()));
    EXPECT_TRUE(fs::exists(b / "GOTV.gaz"));
}

TEST(Startup, ABookThatCannotBeOpenedLeavesItsListEmptyWithoutAMessage) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    fs::create_directory(dir / "Balon.gaz");
    AppState s;
    RecordingUi ui;
    EXPECT_TRUE(startUp(s, ui));
    EXPECT_TRUE(ui.events.empty());
    EXPECT_TRUE(s.balonList1.empty() && s.balonList2.empty());
    EXPECT_EQ(s.gotvList.size(), 3u);     // the books before it
    EXPECT_EQ(s.diametrList.size(), 14u); // and after it
}

TEST(Startup, ShutDownReleasesEverything) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    AppState s;
    RecordingUi ui;
    ASSERT_TRUE(startUp(s, ui));
    s.objectClipboard = std::make_unique<ObjectEntry>();
    shutDown(s, ui);
    EXPECT_TRUE(ui.events.empty());
    EXPECT_TRUE(s.gotvList.empty() && s.balonList1.empty() && s.balonList2.empty() && s.rukavList.empty() &&
                s.fitingList.empty() && s.diametrList.empty());
    EXPECT_EQ(s.gotvList.capacity(), 0u);
    EXPECT_TRUE(s.objectFilePath.empty());
    EXPECT_TRUE(s.workDir.empty());
    EXPECT_EQ(s.objectClipboard, nullptr);
    // Shutting down twice is harmless.
    shutDown(s, ui);
    EXPECT_TRUE(ui.events.empty());
}

TEST(Startup, CurrentDirectoryThatIsGoneIsReportedOnceAndTheBooksAreNotLoaded) {
    test::TempDir parent;
    const fs::path gone = parent / "gone";
    fs::create_directory(gone);
    test::CurrentDir here(gone);
    fs::remove(gone);
    AppState s;
    RecordingUi ui;
    EXPECT_FALSE(startUp(s, ui));
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_FALSE(ui.texts()[0].empty());
    EXPECT_TRUE(s.workDir.empty());
    EXPECT_TRUE(s.gotvList.empty() && s.diametrList.empty());
}

} // namespace
} // namespace velkor
