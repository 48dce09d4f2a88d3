// The last object files opened: newest first, each once, five at most, kept across runs in the user's
// settings file beside the main inscription.
#include "editor/RecentFiles.h"

#include "TestSupport.h"
#include "core/SafeFile.h"
#include "core/UserSettings.h"
#include "editor/TitleBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::string>;

TEST(RecentFiles, NewestFirstEachOnceFiveAtMostAndReadBackByTheNextRun) {
    test::TempDir dir;
    const fs::path store = dir / "config" / "velkor" / "velkor.conf";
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
    RecentFiles recent(dir / "file" / "velkor.conf"); // its folder is a file
    recent.add("/p/a.vlk");
    EXPECT_EQ(recent.files(), Files{"/p/a.vlk"});
    EXPECT_TRUE(RecentFiles({}).files().empty());
}

TEST(RecentFiles, TheMenuTextNumbersTheFileAndNamesItsFolder) {
    EXPECT_EQ(RecentFiles::menuText(0, "/home/u/Проект/Склад.vlk"), "&1 Склад.vlk — /home/u/Проект");
    // An ampersand is shown, not taken for the mnemonic.
    EXPECT_EQ(RecentFiles::menuText(4, "/home/u/A&B/c&d.vlk"), "&5 c&&d.vlk — /home/u/A&&B");
}

// One settings file per user holds the list and the main inscription: each kept when the other is
// written, the list under its own keys.
TEST(RecentFiles, TheListSharesTheUsersSettingsFileWithTheMainInscription) {
    test::TempDir dir;
    const fs::path file = dir / "velkor" / "velkor.conf";
    RecordingUi ui;
    {
        TitleBlockModel stamp(ui, file);
        stamp.setText(0, "ООО \"Проект\"");
        ASSERT_TRUE(stamp.save());
    }
    RecentFiles recent(file);
    recent.add("/p/a.vlk");
    recent.add("/p/b=c.vlk");
    UserSettings settings = readUserSettings(file);
    EXPECT_EQ(settings.value(recentFileKey(0)), "/p/b=c.vlk");
    EXPECT_EQ(settings.value(recentFileKey(1)), "/p/a.vlk");
    EXPECT_EQ(settings.value(recentFileKey(2)), "");
    EXPECT_EQ(titleBlockFrom(settings).organisation, "ООО \"Проект\"");
    {
        TitleBlockModel stamp(ui, file);
        stamp.setText(1, "Р");
        ASSERT_TRUE(stamp.save());
    }
    EXPECT_EQ(RecentFiles(file).files(), (Files{"/p/b=c.vlk", "/p/a.vlk"}));
    EXPECT_TRUE(ui.events.empty());
    EXPECT_FALSE(fs::exists(dir / "velkor" / "recent-files"));
}

// The list's own file of an earlier version, beside the settings, is read while the settings hold no
// list and taken into them (and gone) on the next change; a settings file with a line it cannot read
// is never rewritten for the list.
TEST(RecentFiles, TheOldListIsTakenInAndAnUnreadableSettingsFileIsLeftAlone) {
    test::TempDir dir;
    const fs::path file = dir / "velkor.conf";
    ASSERT_TRUE(writeFileAtomically(dir / "recent-files", "/p/old1.vlk\n/p/old2.vlk\n"));
    RecentFiles recent(file);
    EXPECT_EQ(recent.files(), (Files{"/p/old1.vlk", "/p/old2.vlk"}));
    recent.add("/p/new.vlk");
    EXPECT_FALSE(fs::exists(dir / "recent-files"));
    EXPECT_EQ(RecentFiles(file).files(), (Files{"/p/new.vlk", "/p/old1.vlk", "/p/old2.vlk"}));

    const std::string damaged = "stamp.organisation=ООО\nnot a setting\nstamp.stage=П\n";
    ASSERT_TRUE(writeFileAtomically(file, damaged));
    RecentFiles onDamaged(file);
    onDamaged.add("/p/x.vlk");
    EXPECT_EQ(onDamaged.files().front(), "/p/x.vlk");
    EXPECT_EQ(readWholeFile(file), std::optional<std::string>(damaged));
}

// The settings file is the user's: $XDG_CONFIG_HOME/velkor/velkor.conf, or ~/.config/velkor/velkor.conf
// when XDG_CONFIG_HOME is unset, empty or relative.
TEST(RecentFiles, TheSettingsFileIsInTheUsersConfigFolder) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> config =
        oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
    const std::optional<std::string> home = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    ::setenv("HOME", "/home/u", 1);
    const struct {
        const char* config;
        const char* expected;
    } cases[] = {{"/x/config", "/x/config/velkor/velkor.conf"},
                 {"relative", "/home/u/.config/velkor/velkor.conf"},
                 {"", "/home/u/.config/velkor/velkor.conf"}};
    for (const auto& c : cases) {
        ::setenv("XDG_CONFIG_HOME", c.config, 1);
        EXPECT_EQ(userSettingsPath(), fs::path(c.expected)) << c.config;
    }
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(userSettingsPath(), fs::path("/home/u/.config/velkor/velkor.conf"));
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("XDG_CONFIG_HOME", config);
    restore("HOME", home);
}

} // namespace
} // namespace velkor
