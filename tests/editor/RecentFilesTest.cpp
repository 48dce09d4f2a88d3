// The last object files opened: newest first, each once, five at most, kept across runs.
#include "editor/RecentFiles.h"

#include "TestSupport.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::string>;

TEST(RecentFiles, NewestFirstEachOnceFiveAtMostAndReadBackByTheNextRun) {
    test::TempDir dir;
    const fs::path store = dir / "config" / "velkor" / "recent-files";
    {
        RecentFiles recent(store);
        EXPECT_TRUE(recent.files().empty()); // no store yet
        for (const char* f :
             {"/p/a.vlk", "/p/b.vlk", "/p/a.vlk", "/p/c.vlk", "/p/d.vlk", "/p/e.vlk", "/p/f.vlk"})
            recent.add(f);
        EXPECT_EQ(recent.files(), (Files{"/p/f.vlk", "/p/e.vlk", "/p/d.vlk", "/p/c.vlk", "/p/a.vlk"}));
    }
    RecentFiles next(store);
    EXPECT_EQ(next.files(), (Files{"/p/f.vlk", "/p/e.vlk", "/p/d.vlk", "/p/c.vlk", "/p/a.vlk"}));
    // A relative name is kept as the absolute path it stood for.
    const test::CurrentDir here(dir.path());
    next.add("x/../objects.vlk");
    EXPECT_EQ(next.files().front(), (fs::current_path() / "objects.vlk").string());
    EXPECT_EQ(next.files().size(), 5u);
}

TEST(RecentFiles, AStoreThatCannotBeWrittenLosesOnlyTheList) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "file", ""));
    RecentFiles recent(dir / "file" / "recent-files"); // its folder is a file
    recent.add("/p/a.vlk");
    EXPECT_EQ(recent.files(), Files{"/p/a.vlk"});
    EXPECT_TRUE(RecentFiles({}).files().empty());
}

TEST(RecentFiles, TheMenuTextNumbersTheFileAndNamesItsFolder) {
    EXPECT_EQ(RecentFiles::menuText(0, "/home/u/Проект/Склад.vlk"), "&1 Склад.vlk — /home/u/Проект");
    // An ampersand is shown, not taken for the mnemonic.
    EXPECT_EQ(RecentFiles::menuText(4, "/home/u/A&B/c&d.vlk"), "&5 c&&d.vlk — /home/u/A&&B");
}

TEST(RecentFiles, TheStoreIsTheUsersConfigFolder) {
    EXPECT_EQ(recentFilesStore("/x/config", "/home/u"), fs::path("/x/config/velkor/recent-files"));
    EXPECT_EQ(recentFilesStore("relative", "/home/u"), fs::path("/home/u/.config/velkor/recent-files"));
    EXPECT_EQ(recentFilesStore("", "/home/u"), fs::path("/home/u/.config/velkor/recent-files"));
    EXPECT_EQ(recentFilesStore("", ""), fs::path());
}

} // namespace
} // namespace velkor
