// The five books on disk: creation with the factory contents, load, save, reload, damaged files.
#include "refdata/RefBooks.h"

#include "RefdataTestSupport.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "refdata/Factory.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::imagesOf;
using test::putFile;
using test::sameRecords;

// Holds the expected bytes of the factory books, so the encoders are checked against stored files
// and not against themselves.
const fs::path kGolden = fs::path(VELKOR_TEST_DATA) / "refdata";

// Each state made here acts as a new start of the program: it shares nothing with another state
// but the files in the folder.
AppState stateIn(const test::TempDir& dir) {
    AppState s;
    s.workDir = dir.path();
    return s;
}

// A load returns true for a book it has just created as well as for one it has read, so this
// serves both an empty folder and a filled one.
void loadAll(AppState& s) {
    EXPECT_TRUE(loadGotv(s));
    EXPECT_TRUE(loadBalon(s));
    EXPECT_TRUE(loadRukav(s));
    EXPECT_TRUE(loadFiting(s));
    EXPECT_TRUE(loadDiametr(s));
}

// Joining the two module lists gives back the single factory sequence of 23. The sizes 15 and 8
// are checked separately because a split at the wrong place, say 14 and 9, would still join to the
// same sequence.
void expectFactoryLists(const AppState& s) {
    std::vector<BalonRecord> balon = s.balonList1;
    balon.insert(balon.end(), s.balonList2.begin(), s.balonList2.end());
    EXPECT_TRUE(sameRecords(s.gotvList, factoryGotv()));
    EXPECT_EQ(s.balonList1.size(), 15u);
    EXPECT_EQ(s.balonList2.size(), 8u);
    EXPECT_TRUE(sameRecords(balon, factoryBalon()));
    EXPECT_TRUE(sameRecords(s.rukavList, factoryRukav()));
    EXPECT_TRUE(sameRecords(s.fitingList, factoryFiting()));
    EXPECT_TRUE(sameRecords(s.diametrList, factoryDiametr()));
}

// The sizes follow from the formats. Rukav.gaz is a 3-byte count line and 6 records of 64 bytes,
// 387 in all; Diametr.gaz is 4 + 80 + 14 * 8 = 196. GOTV.gaz has 3 bytes more than its count line
// and 3 records of 160, one for each line feed inside the records.
TEST(RefBooks, FirstLoadInAnEmptyFolderWritesTheFactoryFiles) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    loadAll(s);
    EXPECT_EQ(fs::file_size(dir / "GOTV.gaz"), 486u);
    EXPECT_EQ(fs::file_size(dir / "Balon.gaz"), 2046u);
    EXPECT_EQ(fs::file_size(dir / "Rukav.gaz"), 387u);
    EXPECT_EQ(fs::file_size(dir / "Fiting.gaz"), 363u);
    EXPECT_EQ(fs::file_size(dir / "Diametr.gaz"), 196u);
    for (const char* name : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz"})
        EXPECT_EQ(fileBytes(dir / name), fileBytes(kGolden / name)) << name;
    // The 80 bytes between the count and the records cannot be compared with a stored file,
    // because each new file salts its passwords afresh.
    EXPECT_EQ(fileBytes(dir / "Diametr.gaz").substr(84), fileBytes(kGolden / "Diametr.records"));
    EXPECT_EQ(fileBytes(dir / "Diametr.gaz").substr(0, 4), std::string("\x0e\0\0\0", 4));
    expectFactoryLists(s);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

TEST(RefBooks, TheNextLoadReadsTheFilesBackEqualToTheFactoryRecords) {
    test::TempDir dir;
    AppState first = stateIn(dir);
    loadAll(first);
    const std::string diametr = fileBytes(dir / "Diametr.gaz");
    AppState second = stateIn(dir);
    loadAll(second);
    expectFactoryLists(second);
    EXPECT_EQ(fileBytes(dir / "Diametr.gaz"), diametr); // the passwords are not rewritten
}

// The other checks compare the lists with these same factory functions and would not notice a
// wrong value in them. Literal values, like the stored files, do.
TEST(RefBooks, FactoryRecordsHoldTheDeliveredValues) {
    const auto gotv = factoryGotv();
    ASSERT_EQ(gotv.size(), 3u);
    EXPECT_EQ(fieldText(gotv[2].name), "CO2");
    EXPECT_EQ(gotv[2].gasType, Compressed);
    EXPECT_EQ(gotv[0].gasType, Liquefied);
    EXPECT_EQ(gotv[1].gasType, Liquefied);
    EXPECT_EQ(fieldText(gotv[1].name), "Хладон 227ea");
    EXPECT_EQ(gotv[0].coefC1, -1.16e-6); // exact: the double nearest to the decimal
    const auto balon = factoryBalon();
    ASSERT_EQ(balon.size(), 23u);
    EXPECT_EQ(balon[17].equivLength, 13.0);
    EXPECT_EQ(fieldText(balon[17].name), "2ЛТ(150-60-12)");
    const auto rukav = factoryRukav();
    EXPECT_EQ(rukav[2].length, 355);
    EXPECT_EQ(rukav[3].diameter, 25);
    const auto fiting = factoryFiting();
    ASSERT_EQ(fiting.size(), 5u);
    EXPECT_STREQ(fiting[0].abbrev, "n");
    EXPECT_EQ(fieldText(fiting[3].name), "Тройник, радиальный отвод");
    EXPECT_EQ(factoryDiametr().size(), 14u);
    EXPECT_EQ(factoryDiametr().back().diameter, 100.0);
}

// One counted book, for the cases every counted book shares.
struct CountedCase {
    const char* file;
    // loadGotv and its siblings also have an overload that takes a BookLoad; this pointer type
    // picks the one without it.
    bool (*load)(AppState&);
    bool (*reload)(AppState&);
    // Counts what the book put into memory. A function is needed because Balon.gaz fills two
    // lists, whose sizes have to be added.
    std::size_t (*size)(const AppState&);
    std::size_t factoryCount;
};

// Diametr.gaz is not in the table: its count is a 4-byte binary number, not a text line, and it
// carries the password block, so it is tested on its own.
const CountedCase kCounted[] = {
    {"GOTV.gaz", loadGotv, reloadGotv, [](const AppState& s) { return s.gotvList.size(); }, 3},
    {"Balon.gaz", loadBalon, reloadBalon,
     [](const AppState& s) { return s.balonList1.size() + s.balonList2.size(); }, 23},
    {"Rukav.gaz", loadRukav, reloadRukav, [](const AppState& s) { return s.rukavList.size(); }, 6},
    {"Fiting.gaz", loadFiting, reloadFiting, [](const AppState& s) { return s.fitingList.size(); }, 5},
};

// The three contents, an empty file, a zero and text that is no number, all read as count 0. The
// load then fills memory from the factory records but must not write them over the file.
TEST(RefBooks, ExistingFileWithoutAUsableCountGivesTheFactoryRecordsAndStaysAsItIs) {
    for (const auto& c : kCounted)
        for (const std::string& content : {std::string(), std::string("0\r\n"), std::string("abc\r\nxyz")}) {
            test::TempDir dir;
            putFile(dir / c.file, content);
            AppState s = stateIn(dir);
            EXPECT_TRUE(c.load(s));
            EXPECT_EQ(c.size(s), c.factoryCount) << c.file;
            EXPECT_EQ(fileBytes(dir / c.file), content) << c.file;
            // A reload never supplies the factory records.
            EXPECT_TRUE(c.reload(s));
            EXPECT_EQ(c.size(s), 0u) << c.file;
        }
}

// A negative count is not treated like 0: the factory records do not step in. The 400 bytes hold
// at least two whole GOTV records, so the list is empty because of the count and not for lack of
// data.
TEST(RefBooks, NegativeCountGivesAnEmptyList) {
    for (const auto& c : kCounted) {
        test::TempDir dir;
        putFile(dir / c.file, "-3\r\n" + std::string(400, 'x'));
        AppState s = stateIn(dir);
        EXPECT_TRUE(c.load(s));
        EXPECT_EQ(c.size(s), 0u) << c.file;
    }
}

// One missing byte costs exactly the last record, while the count line still promises the full
// number. The first load is there to create the factory file that is then cut.
TEST(RefBooks, TruncatedFilesLoadTheirWholeRecords) {
    for (const auto& c : kCounted) {
        test::TempDir dir;
        AppState s = stateIn(dir);
        ASSERT_TRUE(c.load(s)); // factory file
        const std::string full = fileBytes(dir / c.file);
        putFile(dir / c.file, full.substr(0, full.size() - 1));
        ASSERT_TRUE(c.load(s));
        EXPECT_EQ(c.size(s), c.factoryCount - 1) << c.file;
    }
    test::TempDir dir;
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadDiametr(s));
    const std::string full = fileBytes(dir / "Diametr.gaz");
    // Of the 187 bytes left, 103 lie behind the count and the block: 12 whole sizes of 8 bytes and
    // 7 bytes of the thirteenth.
    putFile(dir / "Diametr.gaz", full.substr(0, full.size() - 9));
    ASSERT_TRUE(loadDiametr(s));
    EXPECT_EQ(s.diametrList.size(), 12u);
}

// Loading and saving must undo each other: a second state loads the edited books, and saving them
// again has to give the same bytes, password block included. The module edits leave the gas type
// alone, since changing it would move a module to the other list on the next load.
TEST(RefBooks, SavedBooksLoadBackToTheSameBytes) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    loadAll(s);
    // Edits with awkward bytes: 0x0A, 0x0D and 0x1A inside records.
    s.gotvList[0].gasType = 0x0A0D1A0A;
    s.balonList1[3].capacity = 13;
    s.balonList2[1].capacity = 26;
    s.rukavList.push_back(s.rukavList[0]);
    s.rukavList.back().length = 0x0D0A;
    s.fitingList[1].resistance = 10.0;
    s.diametrList.erase(s.diametrList.begin());
    ASSERT_TRUE(saveGotv(s));
    ASSERT_TRUE(saveBalon(s));
    ASSERT_TRUE(saveRukav(s));
    ASSERT_TRUE(saveFiting(s));
    ASSERT_TRUE(saveDiametr(s));
    std::vector<std::string> saved;
    for (const char* name : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz"})
        saved.push_back(fileBytes(dir / name));

    AppState again = stateIn(dir);
    loadAll(again);
    EXPECT_TRUE(sameRecords(again.gotvList, s.gotvList));
    EXPECT_TRUE(sameRecords(again.balonList1, s.balonList1));
    EXPECT_TRUE(sameRecords(again.balonList2, s.balonList2));
    EXPECT_TRUE(sameRecords(again.rukavList, s.rukavList));
    EXPECT_TRUE(sameRecords(again.fitingList, s.fitingList));
    EXPECT_TRUE(sameRecords(again.diametrList, s.diametrList));
    ASSERT_TRUE(saveGotv(again));
    ASSERT_TRUE(saveBalon(again));
    ASSERT_TRUE(saveRukav(again));
    ASSERT_TRUE(saveFiting(again));
    ASSERT_TRUE(saveDiametr(again));
    // The index pairs each file with its saved bytes, so both loops must name the books in the
    // same order.
    std::size_t i = 0;
    for (const char* name : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz"})
        EXPECT_EQ(fileBytes(dir / name), saved[i++]) << name;
}

TEST(RefBooks, CompressedModulesFirstInTheFileAreSplitAndSavedAfterTheLiquefiedOnes) {
    test::TempDir dir;
    const auto factory = factoryBalon();
    // The compressed modules (16..23) first, then the liquefied ones.
    std::vector<BalonRecord> reversed(factory.begin() + 15, factory.end());
    reversed.insert(reversed.end(), factory.begin(), factory.begin() + 15);
    // The book is built from raw record images because encodeBalonBook takes the two lists and
    // would put the first one in front. After the load has split the records, the save writes list
    // 1 and then list 2, which restores the factory order byte for byte.
    putFile(dir / "Balon.gaz", encodeCountedBook(23, imagesOf(reversed)));
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadBalon(s));
    EXPECT_TRUE(sameRecords(s.balonList1, std::vector<BalonRecord>(factory.begin(), factory.begin() + 15)));
    EXPECT_TRUE(sameRecords(s.balonList2, std::vector<BalonRecord>(factory.begin() + 15, factory.end())));
    ASSERT_TRUE(saveBalon(s));
    EXPECT_EQ(fileBytes(dir / "Balon.gaz"), fileBytes(kGolden / "Balon.gaz"));
}

// A reload with the file present discards unsaved edits. With the file gone it returns false and
// neither creates a book nor touches the list.
TEST(RefBooks, ReloadDropsEditsAndKeepsTheListWhenTheFileIsGone) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    loadAll(s);
    s.gotvList.pop_back();
    s.balonList1.clear();
    s.diametrList[0].diameter = 1;
    EXPECT_TRUE(reloadGotv(s));
    EXPECT_TRUE(reloadBalon(s));
    EXPECT_TRUE(reloadDiametr(s));
    expectFactoryLists(s);

    // Removing one entry first makes the outcomes distinct: 5 hoses and 13 sizes mean the edited
    // lists were kept, while 6 and 14 would be the factory records and 0 a cleared list.
    s.rukavList.pop_back();
    s.diametrList.pop_back();
    fs::remove(dir / "Rukav.gaz");
    fs::remove(dir / "Diametr.gaz");
    EXPECT_FALSE(reloadRukav(s));
    EXPECT_FALSE(reloadDiametr(s));
    EXPECT_EQ(s.rukavList.size(), 5u);
    EXPECT_EQ(s.diametrList.size(), 13u);
}

// Load and reload treat the same file differently: with count 0 a load supplies the 14 factory
// sizes in memory, whereas a reload takes the file at its word and ends with none.
TEST(RefBooks, ReloadOfADiametrWithCountZeroLeavesTheListEmpty) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadDiametr(s));
    std::string bytes = fileBytes(dir / "Diametr.gaz");
    bytes.replace(0, 4, std::string(4, '\0'));
    putFile(dir / "Diametr.gaz", bytes);
    ASSERT_TRUE(loadDiametr(s));
    EXPECT_EQ(s.diametrList.size(), 14u); // factory sizes in memory
    EXPECT_EQ(fileBytes(dir / "Diametr.gaz"), bytes);
    ASSERT_TRUE(reloadDiametr(s));
    EXPECT_TRUE(s.diametrList.empty());
}

// A folder under the book's name exists but cannot be read as a file. That is neither a missing
// book, which would be created, nor one with count 0, which would give the factory records, so the
// load fails and the lists stay empty.
TEST(RefBooks, SomethingUnreadableInPlaceOfABookIsLeftAloneAndGivesAnEmptyList) {
    test::TempDir dir;
    for (const char* name : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz"})
        fs::create_directory(dir / name);
    AppState s = stateIn(dir);
    EXPECT_FALSE(loadGotv(s));
    EXPECT_FALSE(loadBalon(s));
    EXPECT_FALSE(loadRukav(s));
    EXPECT_FALSE(loadFiting(s));
    EXPECT_FALSE(loadDiametr(s));
    EXPECT_TRUE(s.gotvList.empty() && s.balonList1.empty() && s.balonList2.empty() && s.rukavList.empty() &&
                s.fitingList.empty() && s.diametrList.empty());
    EXPECT_TRUE(fs::is_directory(dir / "GOTV.gaz"));
    EXPECT_FALSE(saveGotv(s));
    EXPECT_FALSE(saveDiametr(s));
    EXPECT_TRUE(fs::is_directory(dir / "Diametr.gaz"));
}

// The second load finds the lists already filled. If it appended instead of replacing, every list
// would be twice as long.
TEST(RefBooks, ALoadReplacesWhatTheListHeld) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    loadAll(s);
    loadAll(s);
    expectFactoryLists(s);
}

// A new book that the folder lets the program create but that cannot be written whole (a full disk, say):
// the run goes on with the factory records in memory, and no half-written book is left for the next start.
TEST(RefBooks, NewBookCutShortByTheFileSizeLimitStillGivesTheFactoryRecords) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that the load can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Lowering just the soft limit lets the test raise it again without special rights. The
    // smallest factory book has 196 bytes, so none of the five fits.
    limited.rlim_cur = 100; // below every factory book's size
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit holds for the whole process, so the results are collected here and checked after
    // it has been lifted; otherwise the test's own output could run into it.
    const bool loaded[] = {loadGotv(s), loadBalon(s), loadRukav(s), loadFiting(s), loadDiametr(s)};
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    for (const bool ok : loaded)
        EXPECT_TRUE(ok);
    expectFactoryLists(s);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // The next start creates the books whole.
    AppState again = stateIn(dir);
    loadAll(again);
    expectFactoryLists(again);
    EXPECT_EQ(fs::file_size(dir / "Balon.gaz"), 2046u);
    EXPECT_EQ(fs::file_size(dir / "Diametr.gaz"), 196u);
}

// A book that the user may not write: the save fails and the file stays as it was.
TEST(RefBooks, ReadOnlyBookFailsToSaveAndKeepsItsFile) {
    // The body answers with a number, a different one for each failed step, and 0 means that every
    // step held. It runs as an ordinary user because root is not bound by file permissions.
    const int status = test::runAsUser([] {
        test::TempDir dir;
        AppState s = stateIn(dir);
        if (!loadGotv(s) || !loadDiametr(s))
            return 1;
        const std::string gotv = fileBytes(dir / "GOTV.gaz");
        const std::string diametr = fileBytes(dir / "Diametr.gaz");
        // The folder itself stays writable, so renaming a new file over the book would still work.
        // The save has to respect the permission of the file.
        fs::permissions(dir / "GOTV.gaz", fs::perms::owner_read);
        fs::permissions(dir / "Diametr.gaz", fs::perms::owner_read);
        s.gotvList.pop_back();
        s.diametrList.pop_back();
        if (saveGotv(s) || saveDiametr(s))
            return 2;
        if (fileBytes(dir / "GOTV.gaz") != gotv || fileBytes(dir / "Diametr.gaz") != diametr)
            return 3;
        if (s.gotvList.size() != 2 || s.diametrList.size() != 13) // the edits stay in memory
            return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// Read and search rights let the program see that the books are missing but not create them. Here
// the load returns false with empty lists, unlike a book that could be started but not finished,
// where it returns true with the factory records.
TEST(RefBooks, FolderThatCannotBeWrittenGivesEmptyListsAndNoFiles) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        AppState s = stateIn(dir);
        if (loadGotv(s) || loadBalon(s) || loadDiametr(s))
            return 1;
        if (!s.gotvList.empty() || !s.balonList1.empty() || !s.diametrList.empty())
            return 2;
        fs::permissions(dir.path(), fs::perms::owner_all);
        return fs::is_empty(dir.path()) ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

// A book that is there but cannot be read is never taken for a missing or an empty one: its load fails
// and says so, its list stays empty, and no save replaces the user's file with that empty list.
TEST(RefBooks, ABookThatCannotBeReadIsToldAndNeverSavedOver) {
    using Load = bool (*)(AppState&, BookLoad&);
    using Save = bool (*)(const AppState&);
    // The function pointers take the overload that reports through a BookLoad, so one loop can run
    // all five books through the same failure and recovery.
    struct Book {
        const char* file;
        Load load;
        Save save;
    };
    const Book books[] = {{kGotvFile, loadGotv, saveGotv},
                          {kBalonFile, loadBalon, saveBalon},
                          {kRukavFile, loadRukav, saveRukav},
                          {kFitingFile, loadFiting, saveFiting},
                          {kDiametrFile, loadDiametr, saveDiametr}};
    test::TempDir dir;
    AppState s = stateIn(dir);
    loadAll(s);
    for (const Book& b : books) {
        SCOPED_TRACE(b.file);
        const std::string before = fileBytes(dir / b.file);
        BookLoad how;
        {
            // The fault lasts as long as this object lives. The inner block ends it before the
            // file is read back, since that read would fail too.
            InjectedFileFaults faults(FileFaults{.readFails = true});
            // The list was filled by loadAll, so the failed load has to clear it. The save below
            // would then write an empty list over good data, and that is why it must refuse.
            EXPECT_FALSE(b.load(s, how));
            EXPECT_EQ(how.status, BookLoadStatus::Unreadable);
            EXPECT_EQ(how.error, EIO);
            EXPECT_FALSE(b.save(s));
        }
        EXPECT_EQ(fileBytes(dir / b.file), before);
        // Read again, the book loads as before.
        EXPECT_TRUE(b.load(s, how));
        EXPECT_EQ(how.status, BookLoadStatus::Read);
    }
    expectFactoryLists(s);
    // Without read permission, as a user (root reads it anyway).
    const int status = test::runAsUser([] {
        test::TempDir mine;
        AppState u = stateIn(mine);
        // Mode 0200 forbids reading but allows writing. The refusal of the save further down
        // therefore comes from the book being unreadable, not from a lack of write permission.
        if (!loadGotv(u) || ::chmod((mine / kGotvFile).c_str(), 0200) != 0)
            return 1;
        // If the file can still be read, the permissions do not bind this user and the test would
        // prove nothing. The special status turns that into a skip instead of a failure.
        if (::access((mine / kGotvFile).c_str(), R_OK) == 0)
            return test::kPermissionsNotEnforced;
        BookLoad how;
        if (loadGotv(u, how) || how.status != BookLoadStatus::Unreadable || how.error != EACCES)
            return 2;
        if (!u.gotvList.empty() || saveGotv(u))
            return 3;
        ::chmod((mine / kGotvFile).c_str(), 0600);
        // The size is the full factory size, so the empty list did not reach the file.
        return fs::file_size(mine / kGotvFile) == 486 ? 0 : 4;
    });
    if (status == test::kPermissionsNotEnforced)
        GTEST_SKIP() << "the permissions refuse nothing to this user (a capability overrides them)";
    EXPECT_EQ(status, 0);
}

// A missing book the disk has no room for is told as not created, and the run has the factory records.
TEST(RefBooks, ABookTheDiskHasNoRoomForIsToldAsNotCreated) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    BookLoad gotv, diametr;
    {
        InjectedFileFaults faults(FileFaults{.diskFull = true});
        // True says that the list can be used, not that the file exists. The caller learns of the
        // missing file from the NotCreated status and its error.
        EXPECT_TRUE(loadGotv(s, gotv));
        EXPECT_TRUE(loadDiametr(s, diametr));
    }
    EXPECT_EQ(gotv.status, BookLoadStatus::NotCreated);
    EXPECT_EQ(gotv.error, ENOSPC);
    EXPECT_EQ(diametr.status, BookLoadStatus::NotCreated);
    EXPECT_TRUE(sameRecords(s.gotvList, factoryGotv()));
    EXPECT_TRUE(sameRecords(s.diametrList, factoryDiametr()));
    // The failed attempt must leave nothing behind: a partial book would be read at the next load
    // as an existing one, and the load below could not report Created.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // With room again, the next load creates it.
    EXPECT_TRUE(loadGotv(s, gotv));
    EXPECT_EQ(gotv.status, BookLoadStatus::Created);
    EXPECT_EQ(fs::file_size(dir / kGotvFile), 486u);
}

} // namespace
} // namespace velkor
