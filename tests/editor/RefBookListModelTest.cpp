// The reference-book list windows: grid texts, access levels, commands, the closing question, saving.
#include "editor/RefBookListModel.h"

#include "RefBookTestSupport.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/SafeFile.h"
#include "editor/RefBookMembers.h"
#include "refdata/Factory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::factoryBooksIn;
using test::kAllBooks;
using test::TempDir;

// When readWholeFile yields no value the result is the text "<missing>", so comparing it with real
// book bytes fails with a readable message instead of an exception.
std::string bytesOf(const fs::path& p) {
    return readWholeFile(p).value_or("<missing>");
}

// Row 0 gives the header texts and data starts at row 1. The width comes from columnCount(), so
// one helper serves books of one to five columns.
std::vector<std::string> row(const RefBookListModel& m, int r) {
    std::vector<std::string> out;
    for (int c = 0; c < m.columnCount(); ++c)
        out.push_back(m.cell(r, c));
    return out;
}

// A runner that must not be reached.
const RefBookEditorRunner kNoEditor = [](RefBookEditorModel&) {
    // ADD_FAILURE does not stop the test. Returning false then counts as a cancelled editor, so
    // the later checks run on unchanged data.
    ADD_FAILURE() << "an editor was opened";
    return false;
};

// A runner that confirms the editor as it opened.
const RefBookEditorRunner kConfirm = [](RefBookEditorModel& e) { return e.save(); };

// Boxes are looked up by name, so the tests do not depend on the order of an editor's fields.
std::size_t boxIndex(const RefBookEditorModel& e, std::string_view box) {
    for (std::size_t i = 0; i < e.fieldCount(); ++i)
        if (e.field(i).box == box)
            return i;
    // After an unknown name the caller goes on with field 0. The failure is already recorded, so
    // whatever is typed there cannot make the test pass.
    ADD_FAILURE() << "no box " << box;
    return 0;
}

// A runner that types into boxes and confirms.
RefBookEditorRunner typing(std::vector<std::pair<const char*, const char*>> texts) {
    // The list is captured by value because the runner is called after typing() has returned. The
    // pairs still hold bare pointers, so pass string literals or other text that outlives the
    // runner.
    return [texts](RefBookEditorModel& e) {
        for (auto [box, text] : texts)
            e.setText(boxIndex(e, box), text);
        // The result of save() becomes the runner's answer: true tells the list that the editor
        // was confirmed, false that it was cancelled.
        return e.save();
    };
}

// --- The grids with the factory contents -------------------------------------------------------------

TEST(RefBookList, GridsShowTheListedRecordsUnderTheirHeaders) {
    struct Case {
        RefBook book;
        const char* caption;
        std::vector<std::string> header;
        std::vector<int> widths;
        int rows; // data rows
        std::vector<std::string> first;
        std::vector<std::string> last;
    };
    // The row counts are those of the listed records, which can be fewer than the stored ones: the
    // agents' grid shows 1 of 3, the fittings' 4 of 5, and the modules' 8 compressed ones while 15
    // liquefied stay out of sight.
    const Case cases[] = {
        {RefBook::Agents,
         "Справочник ГОТВ",
         {"Наименование", "Плотность", "Коэф-т заполнения", "Плотность в ж.ф."},
         {175, 88, 127, 111},
         1,
         {"CO2", "1.88", "0.72", "775"},
         {"CO2", "1.88", "0.72", "775"}},
        {RefBook::Modules,
         "Справочник модулей",
         {"Наименование", "Емкость", "Давление", "Время выпуска", "Остаток ГОТВ"},
         {175, 78, 79, 104, 109},
         8,
         {"2ЛТ(150-25-12)", "25", "15", "60", "0"},
         {"2ЛТ(150-100-25)", "100", "15", "25", "0"}},
        {RefBook::Hoses,
         "Рукава высокого давления",
         {"Наименование", "Длина", "Диаметр", "Раб. давление"},
         {202, 78, 79, 104},
         6,
         {"РВД 16.25.350", "350", "16", "250"},
         {"РВД 60.50.750", "750", "50", "60"}},
        {RefBook::PipeSizes, "Типоразмеры труб", {"Диаметр трубопровода"}, {325}, 14, {"15"}, {"100"}},
        {RefBook::Fittings,
         "Фитинги",
         {"Наименование", "Коэффициент"},
         {232, 90},
         4,
         {"Угольник 90 град.", "0.15"},
         {"Сужение", "0.22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each book gets its own folder and state, so no case sees the effects of another.
        TempDir dir;
        AppState s = factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        RefBookListModel m(refBookDef(c.book), s, ui);
        ASSERT_TRUE(m.created());
        // The captions are C strings, so STREQ compares their characters where EQ would compare
        // pointers.
        EXPECT_STREQ(m.def().caption, c.caption);
        EXPECT_EQ(row(m, 0), c.header);
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(m.def().columns[i].width, c.widths[i]);
        // The header counts as a row: one listed agent makes a rowCount of 2, 14 pipe sizes make
        // 15.
        EXPECT_EQ(m.rowCount(), c.rows + 1);
        EXPECT_EQ(row(m, 1), c.first);
        // With the header at row 0, the last record sits at the row numbered like the count, for
        // example row 8 for the eight modules.
        EXPECT_EQ(row(m, c.rows), c.last);
        EXPECT_TRUE(ui.events.empty());
    }
}

TEST(RefBookList, WindowSizesAndGridFonts) {
    struct Case {
        RefBook book;
        bool resizable;
        int width, height, font;
    };
    for (const Case& c :
         {Case{RefBook::Agents, true, 518, 279, 11}, Case{RefBook::Modules, true, 578, 325, 12},
          Case{RefBook::Hoses, true, 501, 357, 11}, Case{RefBook::PipeSizes, false, 351, 242, 11},
          Case{RefBook::Fittings, false, 347, 256, 11}}) {
        const RefBookListDef& s = refBookDef(c.book);
        EXPECT_EQ(s.resizable, c.resizable) << s.caption;
        EXPECT_EQ(s.width, c.width) << s.caption;
        EXPECT_EQ(s.height, c.height) << s.caption;
        EXPECT_EQ(s.gridFontPixels, c.font) << s.caption;
        // Of these five books the pipe sizes alone have this flag set, so it is derived from the
        // book instead of taking a column in the table.
        EXPECT_EQ(s.firstColumnRight, c.book == RefBook::PipeSizes);
    }
}

TEST(RefBookList, AgentsWithoutACompressedGasShowOneEmptyRowAndNothingToChange) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    // CO2 is the last of the three factory agents and the one the grid lists. Removing it leaves
    // two agents stored and none to show.
    s.gotvList.pop_back(); // CO2
    RecordingUi ui;
    RefBookListModel m(refBookDef(RefBook::Agents), s, ui);
    // An empty listing still has two rows, the header and one blank row, so a grid row does not
    // prove that there is a record behind it.
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(row(m, 1), std::vector<std::string>(4, ""));
    // The blank row is selectable but has no record, so neither way of editing may reach the
    // runner.
    m.editClick(kNoEditor);
    m.gridDoubleClick(kNoEditor);
    EXPECT_FALSE(m.modified());
}

// --- Access levels -------------------------------------------------------------------------------------

TEST(RefBookList, AUserOnlyLooksAndClosesWithoutAQuestion) {
    for (RefBook book : kAllBooks) {
        TempDir dir;
        AppState s = factoryBooksIn(dir, kAccessUser);
        // A second state built the same way is the reference for the list sizes compared at the
        // end.
        const AppState before = factoryBooksIn(dir, kAccessUser);
        RecordingUi ui;
        RefBookListModel m(refBookDef(book), s, ui);
        SCOPED_TRACE(m.def().caption);
        ASSERT_TRUE(m.created());
        EXPECT_FALSE(m.toolbarVisible());
        EXPECT_FALSE(m.addVisible());
        EXPECT_FALSE(m.editVisible());
        EXPECT_FALSE(m.deleteVisible());
        EXPECT_FALSE(m.saveVisible());
        // The commands are called directly although their buttons are hidden: the model itself has
        // to refuse them, not just the window that hides the buttons.
        m.addClick(kNoEditor);
        m.editClick(kNoEditor);
        m.gridDoubleClick(kNoEditor);
        m.deleteClick();
        EXPECT_FALSE(m.saveClick());
        EXPECT_FALSE(m.modified());
        EXPECT_TRUE(m.closeQuery());
        EXPECT_TRUE(ui.events.empty()); // nothing asked, nothing shown
        EXPECT_EQ(s.gotvList.size(), before.gotvList.size());
        EXPECT_EQ(s.balonList2.size(), before.balonList2.size());
        EXPECT_EQ(s.fitingList.size(), before.fitingList.size());
        EXPECT_EQ(s.diametrList.size(), before.diametrList.size());
    }
}

// The grid's keys run the commands of the buttons the window shows, and only those.
TEST(RefBookList, TheGridKeysRunTheShownButtonsCommands) {
    for (RefBook book : kAllBooks) {
        for (int level : {kAccessUser, kAccessAdmin}) {
            TempDir dir;
            AppState s = factoryBooksIn(dir, level);
            RecordingUi ui;
            // One answer is enough, since among the three keys Delete is the one that asks.
            ui.answers = {Answer::No};
            RefBookListModel m(refBookDef(book), s, ui);
            SCOPED_TRACE(m.def().caption);
            int editors = 0;
            const RefBookEditorRunner count = [&](RefBookEditorModel& editor) {
                ++editors;
                // The counter also tells which key is being tested. Insert raises it from 0 to 1
                // and must open a new record; Enter raises it from 1 to 2 and must open the
                // selected one.
                EXPECT_EQ(editor.editsRecord(), editors == 2) << "Insert: a new record; Enter: the row's";
                return false;
            };
            // gridKey() returns whether it ran the command, which has to agree with the visibility
            // of the matching button.
            EXPECT_EQ(m.gridKey(GridKey::Insert, count), m.addVisible());
            EXPECT_EQ(editors, m.addVisible() ? 1 : 0);
            // Set to 1 by hand because Insert may have opened nothing, as for the agents or a
            // plain user. Without this, Enter would count to 1 there and the check in the runner
            // would expect a new record.
            editors = 1;
            EXPECT_EQ(m.gridKey(GridKey::Enter, count), m.editVisible());
            EXPECT_EQ(editors, m.editVisible() ? 2 : 1);
            EXPECT_EQ(m.gridKey(GridKey::Delete, count), m.deleteVisible());
            EXPECT_EQ(ui.texts().size(), m.deleteVisible() ? 1u : 0u); // the question, answered No
            // Both editors were cancelled and the question was answered No, so even the commands
            // that ran leave no change behind.
            EXPECT_FALSE(m.modified());
        }
    }
}

TEST(RefBookList, TheAdministratorGetsTheToolbarTheAgentsOnlyChange) {
    for (RefBook book : kAllBooks) {
        TempDir dir;
        AppState s = factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        RefBookListModel m(refBookDef(book), s, ui);
        SCOPED_TRACE(m.def().caption);
        const bool agents = book == RefBook::Agents;
        EXPECT_TRUE(m.toolbarVisible());
        EXPECT_TRUE(m.editVisible());
        EXPECT_TRUE(m.saveVisible());
        EXPECT_EQ(m.addVisible(), !agents);
        EXPECT_EQ(m.deleteVisible(), !agents);
        // The place counts visible buttons: with Add hidden the edit button moves from place 1 to
        // place 0.
        EXPECT_EQ(m.editButtonPlace(), agents ? 0 : 1);
    }
}

// --- Commands ------------------------------------------------------------------------------------------

TEST(RefBookList, AnAddedModuleJoinsTheCompressedOnesAndIsSavedAfterTheLiquefied) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    RefBookListModel m(refBookDef(RefBook::Modules), s, ui);
    // Six boxes are filled but the grid has five columns, so the value of Edit6 does not appear in
    // the row checked below.
    m.addClick(typing({{"Edit1", "М-9"},
                       {"Edit2", "70"},
                       {"Edit3", "15"},
                       {"Edit4", "40"},
                       {"Edit5", "0.5"},
                       {"Edit6", "3.5"}}));
    EXPECT_TRUE(m.modified());
    // Eight factory modules, the new one and the header make 10 rows. The new record comes last,
    // at row 9, and becomes the selected one.
    EXPECT_EQ(m.rowCount(), 10);
    EXPECT_EQ(m.selectedRow(), 9);
    EXPECT_EQ(row(m, 9), (std::vector<std::string>{"М-9", "70", "15", "40", "0.5"}));
    // The window works on balonList2, the compressed modules. The 15 liquefied ones in balonList1
    // must stay as they are, although both lists go into the same file.
    ASSERT_EQ(s.balonList2.size(), 9u);
    EXPECT_EQ(s.balonList1.size(), 15u);
    EXPECT_TRUE(m.saveClick());
    EXPECT_TRUE(m.closedOk());
    // After a successful save there is nothing left to ask about. The empty event list at the end
    // confirms that no question came up.
    EXPECT_TRUE(m.closeQuery());
    const auto book = parseBalonBook(bytesOf(dir / kBalonFile));
    // A fatal check, because the loop and records[23] below rely on 24 records: 15 liquefied at 0
    // to 14, then 9 compressed at 15 to 23.
    ASSERT_EQ(book.count, 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(book.records[i].gasType, i < 15 ? Liquefied : Compressed) << i;
    EXPECT_EQ(fieldText(book.records[23].name), "М-9");
    EXPECT_TRUE(ui.events.empty());
}

TEST(RefBookList, ACancelledEditorChangesNothing) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    RefBookListModel m(refBookDef(RefBook::Hoses), s, ui);
    // Types before cancelling, to show that typed text stays in the editor until it is confirmed
    // and does not reach the record or, after Add, the list.
    const RefBookEditorRunner cancel = [](RefBookEditorModel& e) {
        e.setText(0, "другое имя");
        return false;
    };
    m.addClick(cancel);
    m.editClick(cancel);
    EXPECT_FALSE(m.modified());
    EXPECT_EQ(s.rukavList.size(), 6u);
    EXPECT_EQ(fieldText(s.rukavList[0].name), "РВД 16.25.350");
    EXPECT_TRUE(m.closeQuery());
}

TEST(RefBookList, ChangingTheSelectedRowChangesItsRecordInPlace) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    RefBookListModel m(refBookDef(RefBook::Fittings), s, ui);
    // The nozzle at position 0 is not listed, so here the grid row and the list position happen to
    // be equal. That does not hold for other books: the agents' row 1 is gotvList[2].
    m.selectRow(2); // "Тройник на проток", position 2
    // Just the coefficient is typed. The name box keeps the text it opened with, so the name must
    // come back unchanged.
    m.gridDoubleClick(typing({{"Edit2", "1.5"}}));
    EXPECT_TRUE(m.modified());
    EXPECT_EQ(row(m, 2), (std::vector<std::string>{"Тройник на проток", "1.5"}));
    EXPECT_EQ(s.fitingList[2].resistance, 1.5);
    // Still five records: the edit replaced the values and did not append a copy.
    EXPECT_EQ(s.fitingList.size(), 5u);
}

TEST(RefBookList, DeletingEveryFittingLeavesTheNozzleAndOneEmptyRow) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    // One No for the first attempt, then one Yes for each of the four listed fittings.
    ui.answers = {Answer::No, Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes};
    RefBookListModel m(refBookDef(RefBook::Fittings), s, ui);
    m.selectRow(4);
    m.deleteClick(); // No: stays
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_FALSE(m.modified());
    // Deletes the last row, 4. Three records and the header remain, so the selection has to move
    // up to row 3, or the next command would point outside the grid.
    m.deleteClick();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.selectedRow(), 3); // the selection stays inside the grid
    // No row is selected again between these deletions. They work because the selection is moved
    // to a valid row each time.
    for (int i = 0; i < 3; ++i)
        m.deleteClick();
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(row(m, 1), (std::vector<std::string>{"", ""}));
    // The unlisted nozzle survives, since deletion can reach listed records only.
    ASSERT_EQ(s.fitingList.size(), 1u);
    EXPECT_EQ(fieldText(s.fitingList[0].name), "Насадка");
    // Drops the five questions recorded so far, so the check below sees just what the next two
    // commands cause.
    ui.clear();
    m.deleteClick(); // nothing left to delete: not even the question
    m.editClick(kNoEditor);
    EXPECT_TRUE(ui.events.empty());
    EXPECT_EQ(s.fitingList.size(), 1u);
}

TEST(RefBookList, TheDeleteQuestionIsAskedWithYesAndNo) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    ui.answers = {Answer::Yes};
    RefBookListModel m(refBookDef(RefBook::PipeSizes), s, ui);
    m.selectRow(1);
    m.deleteClick();
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::Question);
    EXPECT_EQ(ui.events[0].text, "Удалить запись ?");
    // The factory's first size, 15, is gone and 20 has moved up into row 1; the list shrinks from
    // 14 to 13.
    EXPECT_EQ(row(m, 1), std::vector<std::string>{"20"});
    EXPECT_EQ(s.diametrList.size(), 13u);
}

TEST(RefBookList, AfterDeletingEveryCompressedModuleReopeningShowsOneEmptyRow) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    // No answer is queued, so the eight deletions below depend on what RecordingUi replies by
    // default.
    RecordingUi ui;
    {
        // The inner block ends the first window before the second one opens on the same state, as
        // when a user closes and reopens it.
        RefBookListModel m(refBookDef(RefBook::Modules), s, ui);
        for (int i = 0; i < 8; ++i)
            m.deleteClick();
        EXPECT_EQ(m.rowCount(), 2);
        EXPECT_TRUE(m.saveClick());
    }
    // The second window starts from an empty balonList2 and must build the same blank row that the
    // first one was left with after its deletions.
    RefBookListModel again(refBookDef(RefBook::Modules), s, ui);
    EXPECT_EQ(again.rowCount(), 2);
    EXPECT_EQ(row(again, 1), std::vector<std::string>(5, ""));
    EXPECT_EQ(s.balonList1.size(), 15u);
}

// --- Closing -------------------------------------------------------------------------------------------

TEST(RefBookList, ClosingAfterAChangeAsksAndDoesWhatTheAnswerSays) {
    struct Case {
        Answer answer;
        bool closes;
        bool onDisk;   // the change reached the file
        bool inMemory; // the change is still in the list
    };
    // Cancel keeps the window open with the change still in memory. No closes it and puts the old
    // value back in memory. Yes saves and closes. Starting from 1.88 and typing 1.9, memory ends
    // at 1.9, 1.88 and 1.9, and the file at 1.88, 1.88 and 1.9.
    for (const Case& c : {Case{Answer::Cancel, false, false, true}, Case{Answer::No, true, false, false},
                          Case{Answer::Yes, true, true, true}}) {
        TempDir dir;
        AppState s = factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        ui.answers = {c.answer};
        RefBookListModel m(refBookDef(RefBook::Agents), s, ui);
        m.editClick(typing({{"Edit2", "1.9"}}));
        EXPECT_EQ(s.gotvList[2].density, 1.9); // in place, visible at once
        EXPECT_EQ(m.closeQuery(), c.closes);
        ASSERT_EQ(ui.events.size(), 1u);
        EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::Question);
        EXPECT_EQ(ui.events[0].text, "Сохранить изменения ?");
        // closedOk() tells a saved close from a discarded one: No lets the window close too, but
        // leaves this false.
        EXPECT_EQ(m.closedOk(), c.answer == Answer::Yes);
        EXPECT_EQ(parseGotvBook(bytesOf(dir / kGotvFile)).records.at(2).density, c.onDisk ? 1.9 : 1.88);
        EXPECT_EQ(s.gotvList[2].density, c.inMemory ? 1.9 : 1.88);
        // Undoing the change must restore the list as it was, without losing or doubling any of
        // the three agents.
        EXPECT_EQ(s.gotvList.size(), 3u);
    }
}

TEST(RefBookList, SavingTheAgentsWritesEveryAgent) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    // With the file gone, whatever is found later was written by this save. It also shows that a
    // missing book does not block saving, unlike one changed elsewhere.
    fs::remove(dir / kGotvFile);
    RecordingUi ui;
    RefBookListModel m(refBookDef(RefBook::Agents), s, ui);
    // One agent is listed under the header, yet all three must be in the file: the save writes the
    // whole list, not the grid's part of it. It also works without a prior change.
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_TRUE(m.saveClick());
    EXPECT_EQ(parseGotvBook(bytesOf(dir / kGotvFile)).count, 3);
}

TEST(RefBookList, SavingThePipeSizesKeepsThePasswords) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    const std::string before = bytesOf(dir / kDiametrFile);
    RecordingUi ui;
    RefBookListModel m(refBookDef(RefBook::PipeSizes), s, ui);
    m.addClick(typing({{"Edit1", "125"}}));
    EXPECT_TRUE(m.saveClick());
    const std::string after = bytesOf(dir / kDiametrFile);
    // One more size makes the file exactly 8 bytes longer. The check is fatal because a file of
    // another length would make the comparison below meaningless.
    ASSERT_EQ(after.size(), before.size() + 8);
    // Compares the 80 bytes from offset 4, which have to be carried through the save as they were.
    // The first 4 bytes are left out of the comparison.
    EXPECT_EQ(after.substr(4, 80), before.substr(4, 80));
    EXPECT_EQ(row(m, 15), std::vector<std::string>{"125"});
}

// Another copy of the program (or another program) saved the book after this one read it: "Сохранить"
// writes nothing, and says why.
TEST(RefBookList, ABookChangedElsewhereMeanwhileIsNotWrittenOverAndTheReasonIsSaid) {
    for (RefBook book : kAllBooks) {
        TempDir dir;
        AppState s = factoryBooksIn(dir, kAccessAdmin);
        const RefBookListDef& def = refBookDef(book);
        SCOPED_TRACE(def.caption);
        // Two extra bytes are enough to make the file differ from what the state has read.
        const std::string saved = bytesOf(dir / def.fileName) + "\r\n";
        ASSERT_TRUE(writeFileAtomically(dir / def.fileName, saved));
        RecordingUi ui;
        // The window opens after the foreign write and the conflict is still found: what counts is
        // the file as the state read it, not as it was when the window opened.
        RefBookListModel m(def, s, ui);
        // Confirming an editor without typing already marks the list as modified, so the save has
        // something to attempt for every book.
        m.editClick(kConfirm);
        ASSERT_TRUE(m.modified());
        EXPECT_FALSE(m.saveClick());
        EXPECT_EQ(ui.texts(), std::vector<std::string>{m.saveFailedMessage() +
                                                       " Причина: файл изменен другой программой после того, "
                                                       "как был прочитан."});
        // The other program's version must stay byte for byte, including the added line end.
        EXPECT_EQ(bytesOf(dir / def.fileName), saved);
    }
}

// --- A book that cannot be written ---------------------------------------------------------------------

TEST(RefBookList, ABookThatCannotBeWrittenIsReportedAndTheWindowKeepsItsChanges) {
    for (RefBook book : kAllBooks) {
        TempDir dir;
        AppState s = factoryBooksIn(dir, kAccessAdmin);
        const RefBookListDef& def = refBookDef(book);
        SCOPED_TRACE(def.caption);
        // A folder in the file's place refuses every write, also to root.
        fs::remove(dir / def.fileName);
        // The folder is made after the books were read, so the state is complete and it is the
        // writing that fails.
        fs::create_directory(dir / def.fileName);
        RecordingUi ui;
        ui.answers = {Answer::Yes, Answer::No};
        RefBookListModel m(def, s, ui);
        m.editClick(kConfirm);
        ASSERT_TRUE(m.modified());
        EXPECT_FALSE(m.saveClick());
        EXPECT_FALSE(m.closedOk());
        const std::string message = m.saveFailedMessage();
        EXPECT_NE(message.find(def.fileName), std::string::npos);
        // Here the message stands alone, without the reason that is added for a book changed
        // elsewhere.
        EXPECT_EQ(ui.texts(), std::vector<std::string>{message});
        // The closing question's Yes fails the same way and keeps the window open.
        EXPECT_FALSE(m.closeQuery());
        EXPECT_EQ(ui.texts(), (std::vector<std::string>{message, "Сохранить изменения ?", message}));
        // The failed saves must not clear the modified mark, or the next close would drop the
        // changes without asking.
        EXPECT_TRUE(m.modified());
        // Once the folder goes, saving works.
        fs::remove(dir / def.fileName);
        // The same window can save again without a new edit, because the changes were kept through
        // both failures.
        EXPECT_TRUE(m.saveClick());
        EXPECT_TRUE(fs::is_regular_file(dir / def.fileName));
    }
}

// --- Opening and saving every record changes no byte of the book --------------------------------------

void expectUntouchedByEditing(const TempDir& dir, AppState& s) {
    // Confirms each listed record of each book unchanged and compares the file before and after. A
    // number that lost digits on its way through the editor's text boxes would show up as a
    // changed byte.
    for (RefBook book : kAllBooks) {
        const RefBookListDef& def = refBookDef(book);
        SCOPED_TRACE(def.caption);
        const std::string before = bytesOf(dir / def.fileName);
        RecordingUi ui;
        RefBookListModel m(def, s, ui);
        // Rows run from 1 to listedCount(), which counts records. rowCount() would also take in
        // the header and, in an empty book, the blank row.
        for (int r = 1; r <= m.listedCount(); ++r) {
            m.selectRow(r);
            m.editClick(kConfirm);
        }
        // Confirming any record sets the modified mark, so it may be missing only if nothing was
        // listed. The save must succeed in both cases.
        EXPECT_TRUE(m.modified() || m.listedCount() == 0);
        EXPECT_TRUE(m.saveClick());
        EXPECT_EQ(bytesOf(dir / def.fileName), before);
    }
}

TEST(RefBookList, OpeningAndSavingEveryFactoryRecordChangesNoByteOfItsBook) {
    TempDir dir;
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    expectUntouchedByEditing(dir, s);
}

TEST(RefBookList, OpeningAndSavingTinyCoefficientsChangesNoByte) {
    TempDir dir;
    {
        // These values are hard to carry through text: very small magnitudes, a third with no
        // finite decimal form, and a negative number with an exponent. Rounding any of them to a
        // few decimals would change the file.
        std::vector<GotvRecord> agents = factoryGotv();
        for (GotvRecord& g : agents) {
            g.gasType = Compressed; // all listed
            g.coefD *= 1e-7;
            g.coefC1 *= 1e-9;
            g.coefC = 1.0 / 3.0;
            g.density = 0.00001234;
        }
        agents[0].coefB1 = -7.25e-15;
        std::vector<FitingRecord> fittings = factoryFiting();
        fittings[1].resistance = 0.000045;
        std::vector<DiametrRecord> sizes = {{0.00002}, {26.3333333}};
        // A separate state is used just to put the agents and fittings on disk before the state
        // under test is made.
        AppState w;
        w.workDir = dir.path();
        w.gotvList = agents;
        w.fitingList = fittings;
        w.diametrList = sizes;
        ASSERT_TRUE(saveGotv(w));
        ASSERT_TRUE(saveFiting(w));
    }
    // Has to come after the block above, so that the state picks up the prepared books from the
    // folder.
    AppState s = factoryBooksIn(dir, kAccessAdmin);
    s.diametrList = {{0.00002}, {26.3333333}};
    ASSERT_TRUE(saveDiametr(s));
    // Makes sure the prepared agents were really loaded. With the ordinary factory values in their
    // place the test would pass without trying the difficult numbers.
    ASSERT_EQ(s.gotvList[0].coefB1, -7.25e-15);
    expectUntouchedByEditing(dir, s);
}

// --- Set-up failure -----------------------------------------------------------------------------------

TEST(RefBookList, AWindowWhoseSetUpFailedRefusesToOpen) {
    // A copy, because refBookDef() hands out a shared definition and the replaced function must
    // not reach other tests.
    RefBookListDef def = refBookDef(RefBook::Hoses);
    // The exception comes up while the model sets itself up. The constructor has to catch it and
    // record the failure, since nothing here would handle it.
    def.listed = [](const AppState&) -> std::vector<std::size_t> { throw VelkorError("Список недоступен"); };
    AppState s;
    s.accessLevel = kAccessAdmin;
    RecordingUi ui;
    RefBookListModel m(def, s, ui);
    EXPECT_FALSE(m.created());
    // A window that was not created must be refused here. The user gets two messages, in this
    // order: the exception's own text, then the opening error with the window's caption.
    EXPECT_FALSE(m.openingGuard());
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Список недоступен",
                                                    "Ошибка открытия формы \"Рукава высокого давления\" !"}));
}

} // namespace
} // namespace velkor
