// Start-up in the current directory and the shutdown of the shared state.
#include "editor/Startup.h"

#include "TestSupport.h"
#include "core/SafeFile.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// A save killed in an earlier run between linking its complete file in and the rename left a hidden
// temporary: the start removes this user's own that nobody holds, beside the object file and the books.
TEST(Startup, TheStartRemovesTemporariesKilledSavesLeft) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    const char* left[] = {".objects.vlk.Ab12Cd", ".Balon.gaz.x1Y2z3", ".Diametr.gaz.QQQQQQ"};
    for (const char* name : left)
        ASSERT_TRUE(writeFileAtomically(dir / name, "a killed save's bytes"));
    ASSERT_TRUE(writeFileAtomically(dir / "notes.txt", "kept"));
    AppState s;
    RecordingUi ui;
    ASSERT_TRUE(startUp(s, ui));
    for (const char* name : left)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
}

TEST(Startup, EmptyFolderGetsTheFactoryBooksAndNoMessage) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    AppState s;
    // A different path is set beforehand to show that startUp() replaces it with the default name.
    s.objectFilePath = "other.vlk";
    RecordingUi ui;
    ASSERT_TRUE(startUp(s, ui));
    EXPECT_TRUE(ui.events.empty());
    // The folders are compared as places on disk, not as text, because the current directory may
    // be spelled differently from the temporary path, for instance through a symbolic link.
    EXPECT_TRUE(fs::equivalent(s.workDir, dir.path()));
    EXPECT_TRUE(s.workDir.is_absolute());
    EXPECT_EQ(s.objectFilePath, "objects.vlk");
    EXPECT_EQ(s.accessLevel, kAccessNone);
    EXPECT_EQ(s.gotvList.size(), 3u);
    // One file, Balon.gaz, fills both module lists: 15 liquefied and 8 compressed, 23 records in
    // all.
    EXPECT_EQ(s.balonList1.size(), 15u);
    EXPECT_EQ(s.balonList2.size(), 8u);
    EXPECT_EQ(s.rukavList.size(), 6u);
    EXPECT_EQ(s.fitingList.size(), 5u);
    EXPECT_EQ(s.diametrList.size(), 14u);
    // Exact sizes catch any change in the file layouts. Diametr.gaz, for example, has 84 bytes
    // before its 14 sizes of 8 bytes each: 84 + 112 = 196.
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
        // This shortens the list in memory only; nothing is saved, so the file in the first folder
        // keeps its three agents.
        s.gotvList.pop_back();
        ASSERT_TRUE(s.workDir == fs::current_path());
    }
    test::CurrentDir here(b.path());
    AppState s;
    RecordingUi ui;
    ASSERT_TRUE(startUp(s, ui));
    EXPECT_TRUE(fs::equivalent(s.workDir, b.path()));
    // The book exists in the second folder because this start-up created it there, although the
    // first folder already had one.
    EXPECT_TRUE(fs::exists(b / "GOTV.gaz"));
}

// A damaged assortment book is named with its line and fault; the run goes on without it and the file
// stays as the user left it.
TEST(Startup, ADamagedAssortmentIsNamedWithItsFaultAndLeftAlone) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    const std::string damaged = "VELKOR-SORTAMENT 1\npipe\t32\tТруба\tтри\n";
    ASSERT_TRUE(writeFileAtomically(dir / "Sortament.txt", damaged));
    AppState s;
    RecordingUi ui;
    std::vector<BookTrouble> troubles;
    EXPECT_TRUE(startUp(s, ui, &troubles));
    EXPECT_EQ(ui.texts(),
              std::vector<std::string>{
                  "Справочник \"Sortament.txt\" поврежден (строка 2: масса «три» не неотрицательное "
                  "число). Сортамент не используется в спецификации, а файл не перезаписывается, "
                  "пока он не исправлен или не удален"});
    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_EQ(troubles[0].load.status, BookLoadStatus::Damaged);
    EXPECT_TRUE(s.sortamentList.empty());
    EXPECT_EQ(readWholeFile(dir / "Sortament.txt").value_or(""), damaged);
    EXPECT_EQ(s.diametrList.size(), 14u);
}

TEST(Startup, ABookThatCannotBeOpenedLeavesItsListEmptyAndIsNamedOnce) {
    test::TempDir dir;
    test::CurrentDir here(dir.path());
    // A folder under the book's name makes that one book impossible to open, while the other four
    // can still be created.
    fs::create_directory(dir / "Balon.gaz");
    AppState s;
    RecordingUi ui;
    std::vector<BookTrouble> troubles;
    // Trouble with a book doesn't fail the start-up. The result stays true, and the details go
    // into the optional list passed as the third argument.
    EXPECT_TRUE(startUp(s, ui, &troubles));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{
                              "Не удалось прочитать справочник \"Balon.gaz\": это папка, а не файл"});
    ASSERT_EQ(troubles.size(), 1u);
    EXPECT_EQ(troubles[0].file, "Balon.gaz");
    EXPECT_EQ(troubles[0].load.status, BookLoadStatus::Unreadable);
    EXPECT_TRUE(fs::is_directory(dir / "Balon.gaz"));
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
    // Both clipboards are filled first, so the null checks after shutDown() show that it really
    // released something.
    s.objectClipboard = std::make_unique<ObjectEntry>();
    s.networkClipboard = std::make_unique<SectionRecord>();
    shutDown(s, ui);
    EXPECT_TRUE(ui.events.empty());
    EXPECT_TRUE(s.gotvList.empty() && s.balonList1.empty() && s.balonList2.empty() && s.rukavList.empty() &&
                s.fitingList.empty() && s.diametrList.empty());
    // Clearing a vector would keep its storage. A capacity of 0 shows that the memory was given
    // back as well.
    EXPECT_EQ(s.gotvList.capacity(), 0u);
    EXPECT_TRUE(s.objectFilePath.empty());
    EXPECT_TRUE(s.workDir.empty());
    EXPECT_EQ(s.objectClipboard, nullptr);
    EXPECT_EQ(s.networkClipboard, nullptr);
    // Shutting down twice is harmless.
    shutDown(s, ui);
    EXPECT_TRUE(ui.events.empty());
}

TEST(Startup, CurrentDirectoryThatIsGoneIsReportedOnceAndTheBooksAreNotLoaded) {
    test::TempDir parent;
    // The order matters: the folder must exist to become the current directory and is removed only
    // afterwards, which leaves the process in a directory that no longer has a path.
    const fs::path gone = parent / "gone";
    fs::create_directory(gone);
    test::CurrentDir here(gone);
    fs::remove(gone);
    AppState s;
    RecordingUi ui;
    // Without a working folder the start-up fails as a whole, unlike trouble with single books,
    // where it still returns true.
    EXPECT_FALSE(startUp(s, ui));
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_FALSE(ui.texts()[0].empty());
    EXPECT_TRUE(s.workDir.empty());
    EXPECT_TRUE(s.gotvList.empty() && s.diametrList.empty());
}

// The books a start-up could not create or read, each named in one message; the run goes on.
struct TroubleCase {
    const char* name;
    FileFaults faults;
    bool booksThere;           // the five books exist before the start-up
    BookLoadStatus status;     // what the start-up found for every book
    const char* line;          // the message's line for each book, before its file name
    const char* reason;        // and after it
    std::size_t factoryAgents; // the agents in memory afterwards
};

TEST(Startup, BooksThatCouldNotBeCreatedOrReadAreNamedInOneMessage) {
    const TroubleCase cases[] = {
        {"full disk", FileFaults{.diskFull = true}, false, BookLoadStatus::NotCreated,
         "Не удалось создать справочник \"", "\": нет места на диске", 3},
        {"folder refuses", FileFaults{.folderRefusesTemporary = true}, false, BookLoadStatus::NotCreated,
         "Не удалось создать справочник \"", "\": нет доступа", 0},
        {"unreadable books", FileFaults{.readFails = true}, true, BookLoadStatus::Unreadable,
         "Не удалось прочитать справочник \"", "\": ошибка ввода-вывода", 0},
    };
    const char* books[] = {"GOTV.gaz",   "Balon.gaz",   "Rukav.gaz",
                           "Fiting.gaz", "Diametr.gaz", "Sortament.txt"};
    for (const TroubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::CurrentDir here(dir.path());
        if (c.booksThere) {
            AppState first;
            RecordingUi quiet;
            ASSERT_TRUE(startUp(first, quiet));
        }
        std::vector<std::string> before;
        for (const char* book : books)
            before.push_back(readWholeFile(dir / book).value_or("<missing>"));
        AppState s;
        RecordingUi ui;
        std::vector<BookTrouble> troubles;
        {
            InjectedFileFaults faults(c.faults);
            EXPECT_TRUE(startUp(s, ui, &troubles));
        }
        std::string expected;
        for (const char* book : books)
            expected += (expected.empty() ? "" : "\n") + std::string(c.line) + book + c.reason;
        EXPECT_EQ(ui.texts(), std::vector<std::string>{expected});
        ASSERT_EQ(troubles.size(), std::size(books));
        for (std::size_t i = 0; i < std::size(books); ++i) {
            EXPECT_EQ(troubles[i].file, books[i]);
            EXPECT_EQ(troubles[i].load.status, c.status);
            // Nothing on disk changed: no book half-written, none written over, no temporary left.
            EXPECT_EQ(readWholeFile(dir / books[i]).value_or("<missing>"), before[i]) << books[i];
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), c.booksThere ? 6 : 0);
        // A full disk still lets the run go on with the factory books in memory.
        EXPECT_EQ(s.gotvList.size(), c.factoryAgents);
    }
}

} // namespace
} // namespace velkor
