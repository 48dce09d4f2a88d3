// The object list: add, change, delete, copy and paste through the object editor's model, the object
// file written only by "Сохранить", the closing question, and files that cannot be read or written.
#include "editor/ObjectListModel.h"

#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "editor/ObjectEditorModel.h"
#include "objects/ObjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// The editor as a user works it: `name` typed as the object's name, the mass calculated, "Сохранить";
// an empty name closes the editor with "Выход" instead (no changes: it closes at once).
struct EditorUser {
    std::string name = "Склад";
    int runs = 0;
    std::string openedName; // the object name the editor showed on opening
    ObjectListModel::EditorRunner runner() {
        return [this](ObjectEditorModel& editor) {
            ++runs;
            openedName = editor.text(EditorBox::ObjectName);
            if (name.empty()) {
                EXPECT_TRUE(editor.close());
                return;
            }
            test::typeNewObject(editor);
            editor.setText(EditorBox::ObjectName, name);
            EXPECT_TRUE(editor.calculateMass());
            EXPECT_TRUE(editor.save());
        };
    }
};

struct ListFixture : ::testing::Test {
    test::TempDir dir;
    AppState state = test::factoryState();
    RecordingUi ui;
    EditorUser user;
    ListFixture() { state.objectFilePath = (dir / "objects.vlk").string(); }

    ObjectListModel openList() {
        ObjectListModel list(state, ui, user.runner());
        EXPECT_TRUE(list.open());
        EXPECT_TRUE(list.openingGuard());
        return list;
    }
    void add(ObjectListModel& list, const std::string& name) {
        user.name = name;
        list.addClick();
    }
    static std::vector<std::string> names(const ObjectListModel& list) {
        std::vector<std::string> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.row(r)[2]);
        return out;
    }
    std::vector<std::string> namesInFile() const {
        std::vector<std::string> out;
        for (const ObjectEntry& e : loadObjects(state.objectFilePath))
            out.push_back(fieldText(e.header.objectName));
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(ListFixture, AMissingFileGivesOneEmptyRowOnWhichTheCommandsDoNothing) {
    ObjectListModel list = openList();
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0), ObjectListRow{});
    list.changeClick();
    list.deleteClick();
    list.copyClick();
    EXPECT_TRUE(ui.events.empty());
    EXPECT_EQ(user.runs, 0);
    EXPECT_FALSE(list.modified());
    EXPECT_FALSE(state.objectClipboard);
    EXPECT_EQ(objectListHeader()[0], "№ договора");
    EXPECT_EQ(objectListHeader()[3], "Заказчик");
}

TEST_F(ListFixture, AddingFillsTheEmptyRowThenAppendsAndSelectsTheLast) {
    ObjectListModel list = openList();
    add(list, "Склад");
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0),
              (ObjectListRow{"17/24", contractDateText(todaysDate()), "Склад", "ООО \"Заказчик\""}));
    EXPECT_TRUE(list.modified());
    list.selectRow(0);
    add(list, "Архив");
    EXPECT_EQ(names(list), (Names{"Склад", "Архив"}));
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_TRUE(user.openedName.empty()) << "a new object opens empty";
    EXPECT_FALSE(fs::exists(state.objectFilePath)) << "only Сохранить writes";
}

TEST_F(ListFixture, AnEditorClosedWithoutSavingChangesNothing) {
    ObjectListModel list = openList();
    add(list, "");
    EXPECT_EQ(user.runs, 1);
    EXPECT_TRUE(list.objects().empty());
    EXPECT_FALSE(list.modified());
}

TEST_F(ListFixture, ChangingReplacesTheSelectedObjectInPlace) {
    ObjectListModel list = openList();
    add(list, "Первый");
    add(list, "Второй");
    add(list, "Третий");
    ASSERT_TRUE(list.saveClick());
    ObjectListModel again = openList();
    again.selectRow(1);
    user.name = "";
    again.changeClick();
    EXPECT_EQ(user.openedName, "Второй");
    EXPECT_FALSE(again.modified());
    user.name = "Другой";
    again.changeClick();
    EXPECT_EQ(names(again), (Names{"Первый", "Другой", "Третий"}));
    EXPECT_TRUE(again.modified());
}

TEST_F(ListFixture, DeletingAsksAndTheLastDeletionLeavesOneEmptyRow) {
    ObjectListModel list = openList();
    add(list, "A");
    add(list, "B");
    list.selectRow(0);
    ui.clear();
    ui.answers = {Answer::No, Answer::Yes, Answer::Yes};
    list.deleteClick();
    EXPECT_EQ(names(list), (Names{"A", "B"}));
    list.deleteClick();
    EXPECT_EQ(names(list), (Names{"B"}));
    list.deleteClick();
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.row(0), ObjectListRow{});
    EXPECT_EQ(ui.texts(), (Names{kDeleteQuestion, kDeleteQuestion, kDeleteQuestion}));
    ui.clear();
    list.deleteClick();
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(ListFixture, ACopyIsPastedOnceIntoAnotherOpeningAndAnotherFile) {
    {
        ObjectListModel list = openList();
        add(list, "Первый");
        add(list, "Второй");
        list.selectRow(0);
        list.copyClick();
        list.selectRow(1);
        list.copyClick(); // the second copy replaces the first
        EXPECT_EQ(ui.texts(), (Names{"Скопирован объект \"Первый\"", "Скопирован объект \"Второй\""}));
        ASSERT_TRUE(list.saveClick());
    }
    ui.clear();
    state.objectFilePath = (dir / "other.vlk").string();
    ObjectListModel other = openList();
    ui.answers = {Answer::No};
    other.pasteClick();
    EXPECT_TRUE(other.objects().empty());
    EXPECT_TRUE(state.objectClipboard);
    other.pasteClick();
    EXPECT_EQ(names(other), (Names{"Второй"}));
    EXPECT_TRUE(other.modified());
    other.pasteClick();
    EXPECT_EQ(ui.texts(), (Names{kPasteQuestion, kPasteQuestion, kPastedText, kNothingCopiedText}));
    ASSERT_TRUE(other.saveClick());
    EXPECT_EQ(namesInFile(), (Names{"Второй"}));
}

TEST_F(ListFixture, CopyingDoesNotMarkTheListModified) {
    ObjectListModel list = openList();
    add(list, "A");
    ASSERT_TRUE(list.saveClick());
    ObjectListModel again = openList();
    again.copyClick();
    EXPECT_FALSE(again.modified());
    EXPECT_TRUE(again.closeQuery());
    EXPECT_EQ(fieldText(state.objectClipboard->header.objectName), "A");
}

TEST_F(ListFixture, TheClosingQuestion) {
    struct Case {
        Answer answer;
        bool closes;
        Names inFile;
    };
    for (const Case& c : std::vector<Case>{{Answer::Yes, true, {"Старый", "Новый"}},
                                           {Answer::No, true, {"Старый"}},
                                           {Answer::Cancel, false, {"Старый"}}}) {
        fs::remove(state.objectFilePath);
        {
            ObjectListModel list = openList();
            add(list, "Старый");
            ASSERT_TRUE(list.saveClick());
        }
        ObjectListModel list = openList();
        add(list, "Новый");
        ui.clear();
        ui.answers = {c.answer};
        EXPECT_EQ(list.closeQuery(), c.closes);
        EXPECT_EQ(ui.texts(), Names{kSaveChangesQuestion});
        EXPECT_EQ(namesInFile(), c.inFile);
    }
    // Without changes the window closes without asking.
    ObjectListModel list = openList();
    ui.clear();
    EXPECT_TRUE(list.closeQuery());
    EXPECT_TRUE(ui.events.empty());
}

TEST_F(ListFixture, AChangeConfirmedInTheEditorIsLostWhenTheListIsNotSaved) {
    {
        ObjectListModel list = openList();
        add(list, "Старый");
        ASSERT_TRUE(list.saveClick());
    }
    ObjectListModel list = openList();
    user.name = "Новый";
    list.changeClick();
    ui.answers = {Answer::No};
    EXPECT_TRUE(list.closeQuery());
    EXPECT_EQ(namesInFile(), Names{"Старый"});
}

TEST_F(ListFixture, ASaveThatCannotWriteSaysSoAndKeepsTheChanges) {
    state.objectFilePath = (dir / "no-such-folder" / "objects.vlk").string();
    ObjectListModel list = openList();
    add(list, "A");
    ui.clear();
    EXPECT_FALSE(list.saveClick());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_FALSE(ui.texts()[0].empty());
    EXPECT_TRUE(list.modified());
    EXPECT_EQ(names(list), Names{"A"});
    // The closing question's Yes fails the same way and keeps the window open.
    ui.clear();
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(list.closeQuery());
    EXPECT_EQ(ui.texts().size(), 2u);
}

TEST_F(ListFixture, ADamagedFileIsSaidAndTheListNeverOpensNorWritesOverIt) {
    const std::string damaged("\x05\x00\x00\x00garbage", 11);
    writeFileAtomically(state.objectFilePath, damaged);
    ObjectListModel list(state, ui, user.runner());
    EXPECT_FALSE(list.open());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find("objects.vlk"), std::string::npos) << ui.texts()[0];
    EXPECT_FALSE(list.openingGuard());
    EXPECT_EQ(ui.texts().back(), "Ошибка открытия формы \"Список объектов\" !");
    EXPECT_TRUE(list.saveClick());
    EXPECT_EQ(readWholeFile(state.objectFilePath).value_or(""), damaged);
}

// An object file that exists but cannot be read is never taken for a new, empty one: the list does not
// open, and nothing is written over the user's file.
TEST_F(ListFixture, AFileThatCannotBeReadIsSaidAndNeverWrittenOver) {
    ObjectList stored;
    stored.push_back(test::calculatedOneModuleObject(state));
    saveObjects(state.objectFilePath, stored);
    const std::string bytes = readWholeFile(state.objectFilePath).value_or("");
    {
        InjectedFileFaults readError(FileFaults{.readFails = true});
        ObjectListModel list(state, ui, user.runner());
        EXPECT_FALSE(list.open());
        ASSERT_EQ(ui.texts().size(), 1u);
        EXPECT_NE(ui.texts()[0].find("objects.vlk"), std::string::npos) << ui.texts()[0];
        EXPECT_FALSE(list.openingGuard());
        list.saveClick();
    }
    EXPECT_EQ(readWholeFile(state.objectFilePath).value_or(""), bytes);

    // A folder where the file should be: the same, without any injected fault.
    ui.clear();
    state.objectFilePath = (dir / "folder.vlk").string();
    std::filesystem::create_directory(state.objectFilePath);
    ObjectListModel list(state, ui, user.runner());
    EXPECT_FALSE(list.open());
    EXPECT_FALSE(list.openingGuard());
    list.saveClick();
    EXPECT_TRUE(std::filesystem::is_directory(state.objectFilePath));
}

// While the list is open, its lock file beside the object file names this copy; it goes when the list
// closes.
TEST_F(ListFixture, TheOpenListLeavesALockFileForOtherCopiesUntilItCloses) {
    const fs::path lock = editLockPath(state.objectFilePath);
    {
        ObjectListModel list = openList();
        ASSERT_TRUE(fs::exists(lock));
        EXPECT_NE(readWholeFile(lock).value_or("").find("pid=" + std::to_string(::getpid())),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(lock));
}

// A list open to read only changes nothing, is offered for changing once the other copy's lock is gone,
// and keeps what it shows when the file cannot be read again.
TEST_F(ListFixture, AListOpenToReadOnlyReopensForChangingOnlyOnceItsLockIsFree) {
    saveObjects(state.objectFilePath, ObjectList(2));
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const fs::path lock = editLockPath(state.objectFilePath);
    const std::string other = "Velkor\nuser=petrov\nhost=" + std::string(host) +
                              "\npid=" + std::to_string(::getppid()) +
                              "\nsince=" + std::to_string(std::time(nullptr)) + "\n";
    ASSERT_TRUE(writeFileAtomically(lock, other));
    ui.answers = {Answer::Yes};
    ObjectListModel list(state, ui, user.runner());
    ASSERT_TRUE(list.open());
    ASSERT_TRUE(list.readOnly());
    EXPECT_FALSE(list.editingAllowed());
    EXPECT_EQ(list.caption(), "Список объектов — objects.vlk — только чтение");
    ui.clear();
    list.addClick();
    list.deleteClick();
    list.pasteClick();
    list.changeClick(); // the editor runs, its result is not taken
    EXPECT_EQ(list.objects().size(), 2u);
    EXPECT_FALSE(list.modified());
    EXPECT_FALSE(list.lockFreed());
    EXPECT_FALSE(list.reopenForChange());
    EXPECT_TRUE(list.readOnly());

    // The other copy closed the list, but the file is now unreadable: told, the list stays to read.
    fs::remove(lock);
    EXPECT_TRUE(list.lockFreed());
    const std::string stored = readWholeFile(state.objectFilePath).value_or("");
    ASSERT_TRUE(writeFileAtomically(state.objectFilePath, "\x05"));
    ui.clear();
    EXPECT_FALSE(list.reopenForChange());
    EXPECT_EQ(ui.texts().size(), 1u);
    EXPECT_TRUE(list.readOnly());
    EXPECT_TRUE(list.ready());
    EXPECT_EQ(list.objects().size(), 2u);
    // Readable again: opened to change, the lock taken.
    ASSERT_TRUE(writeFileAtomically(state.objectFilePath, stored));
    list.selectRow(1);
    EXPECT_TRUE(list.reopenForChange());
    EXPECT_FALSE(list.readOnly());
    EXPECT_TRUE(list.editingAllowed());
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(list.caption(), "Список объектов — objects.vlk");
    EXPECT_TRUE(fs::exists(lock));
}

// Another copy has the list open: the user is told who and since when, and chooses to read only (the
// save then writes nothing), to change it anyway, or not to open it (without the opening error).
TEST_F(ListFixture, AListOpenInAnotherCopyIsToldAndOpensAsTheUserChooses) {
    saveObjects(state.objectFilePath, ObjectList(1));
    const std::string stored = readWholeFile(state.objectFilePath).value_or("");
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const std::string other = "Velkor\nuser=petrov\nhost=" + std::string(host) +
                              "\npid=" + std::to_string(::getppid()) +
                              "\nsince=" + std::to_string(std::time(nullptr)) + "\n";
    ASSERT_TRUE(writeFileAtomically(editLockPath(state.objectFilePath), other));
    const std::string who = holderText(*editLockHolder(state.objectFilePath));
    EXPECT_EQ(who.rfind("пользователь petrov на компьютере " + std::string(host) + " с ", 0), 0u) << who;
    {
        ui.answers = {Answer::Cancel};
        ObjectListModel list(state, ui, user.runner());
        EXPECT_FALSE(list.open());
        EXPECT_FALSE(list.openingGuard());
        EXPECT_EQ(ui.texts(), std::vector<std::string>{openElsewhereQuestion(who)});
    }
    {
        ui.clear();
        ui.answers = {Answer::Yes};
        ObjectListModel list(state, ui, user.runner());
        ASSERT_TRUE(list.open());
        EXPECT_TRUE(list.readOnly());
        add(list, "Склад");
        EXPECT_FALSE(list.saveClick());
        EXPECT_EQ(ui.texts().back(), readOnlyMessage(who));
        EXPECT_EQ(readWholeFile(state.objectFilePath).value_or(""), stored);
    }
    {
        ui.clear();
        ui.answers = {Answer::No};
        ObjectListModel list(state, ui, user.runner());
        ASSERT_TRUE(list.open());
        EXPECT_FALSE(list.readOnly());
        add(list, "Склад");
        EXPECT_TRUE(list.saveClick());
        EXPECT_EQ(namesInFile(), (Names{"", "Склад"}));
    }
    // The other copy's lock file is left as it was.
    EXPECT_EQ(readWholeFile(editLockPath(state.objectFilePath)).value_or(""), other);
}

// Another copy (or velkor-cli calc --save) saved the file after the list read it: "Сохранить" never
// writes over it unasked. "Да" writes the list over it, "Нет" keeps the other version and closes,
// "Отмена" goes back to the list with its changes.
TEST_F(ListFixture, ASaveOverAnotherCopysSaveIsAskedFirst) {
    const struct {
        Answer answer;
        bool closes;
        Names inFile;
    } cases[] = {
        {Answer::Cancel, false, {"Другой"}},
        {Answer::No, true, {"Другой"}},
        {Answer::Yes, true, {"Склад"}},
    };
    for (const auto& c : cases) {
        fs::remove(state.objectFilePath);
        ui.clear();
        ObjectListModel list = openList();
        add(list, "Склад");
        ObjectList others(1);
        setFieldText(others[0].header.objectName, "Другой");
        saveObjects(state.objectFilePath, others);
        ui.clear();
        ui.answers = {c.answer};
        EXPECT_EQ(list.saveClick(), c.closes);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{changedElsewhereQuestion(state.objectFilePath)});
        EXPECT_EQ(namesInFile(), c.inFile);
        EXPECT_EQ(list.modified(), !c.closes);
        if (c.answer == Answer::Yes) {
            // The list's next save is checked against the file it wrote: no question.
            ui.clear();
            EXPECT_TRUE(list.saveClick());
            EXPECT_TRUE(ui.texts().empty());
        }
    }
}

// The question of a save over another copy's save is one whose Enter answers "Отмена".
TEST_F(ListFixture, TheSaveConflictQuestionDefaultsToCancel) {
    struct DefaultNotingUi final : ForwardingUi {
        using ForwardingUi::ForwardingUi;
        std::vector<std::string> cancelByDefault;
        Answer askDefaultCancel(const std::string& text) override {
            cancelByDefault.push_back(text);
            return Answer::Cancel; // what Enter answers
        }
    } noting(ui);
    ObjectListModel list(state, noting, user.runner());
    ASSERT_TRUE(list.open());
    add(list, "Склад");
    ObjectList others(1);
    setFieldText(others[0].header.objectName, "Другой");
    saveObjects(state.objectFilePath, others);
    EXPECT_FALSE(list.saveClick());
    EXPECT_EQ(noting.cancelByDefault,
              std::vector<std::string>{changedElsewhereQuestion(state.objectFilePath)});
    EXPECT_EQ(namesInFile(), Names{"Другой"});
}

// The copy that opens the list to change although another has it open takes the lock over, naming the
// other copy, so that a third copy is warned of it; on closing it hands the lock back to a copy of this
// machine that still runs, and removes it for one of another machine (which cannot be told).
TEST_F(ListFixture, TheLockFollowsTheCopyThatOpensToChange) {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    for (const bool sameMachine : {true, false}) {
        SCOPED_TRACE(sameMachine ? "this machine" : "another machine");
        const std::string other = "Velkor\nuser=petrov\nhost=" + (sameMachine ? std::string(host) : "pc-12") +
                                  "\npid=" + std::to_string(sameMachine ? ::getppid() : 4242) +
                                  "\nsince=" + std::to_string(std::time(nullptr)) + "\n";
        const fs::path lock = editLockPath(state.objectFilePath);
        ASSERT_TRUE(writeFileAtomically(lock, other));
        const std::string who = holderText(*editLockHolder(state.objectFilePath));
        {
            ui.clear();
            ui.answers = {Answer::No};
            ObjectListModel list(state, ui, user.runner());
            ASSERT_TRUE(list.open());
            EXPECT_FALSE(list.readOnly());
            const std::string mine = readWholeFile(lock).value_or("");
            EXPECT_NE(mine.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << mine;
            EXPECT_NE(mine.find("also=" + who + "\n"), std::string::npos) << mine;
        }
        if (sameMachine)
            EXPECT_EQ(readWholeFile(lock).value_or(""), other);
        else
            EXPECT_FALSE(fs::exists(lock));
    }
}

// A folder (or a pipe, a link) in the lock file's place is told, and the list opens to read only: it is
// never changed without a lock. A lock file that is not ours is replaced, with a note while it is recent.
TEST_F(ListFixture, APlantedLockFileNeverOpensTheListWithoutALock) {
    saveObjects(state.objectFilePath, ObjectList(1));
    const std::string stored = readWholeFile(state.objectFilePath).value_or("");
    const fs::path lock = editLockPath(state.objectFilePath);
    fs::create_directory(lock);
    {
        ObjectListModel list(state, ui, user.runner());
        ASSERT_TRUE(list.open());
        EXPECT_TRUE(list.readOnly());
        EXPECT_EQ(ui.texts(), std::vector<std::string>{lockNotAFileText(state.objectFilePath, "папка")});
        add(list, "Склад");
        ui.clear();
        EXPECT_FALSE(list.saveClick());
        ASSERT_EQ(ui.texts().size(), 1u);
        EXPECT_NE(ui.texts()[0].find("только для чтения"), std::string::npos) << ui.texts()[0];
        EXPECT_EQ(readWholeFile(state.objectFilePath).value_or(""), stored);
    }
    EXPECT_TRUE(fs::is_directory(lock));
    fs::remove(lock);
    ASSERT_TRUE(writeFileAtomically(lock, "<b><font size=7 color=red>Администратор</font></b>\n"));
    ui.clear();
    {
        ObjectListModel list(state, ui, user.runner());
        ASSERT_TRUE(list.open());
        EXPECT_FALSE(list.readOnly());
        EXPECT_EQ(ui.texts(), std::vector<std::string>{foreignLockNote(state.objectFilePath)});
        EXPECT_NE(readWholeFile(lock).value_or("").find("pid=" + std::to_string(::getpid())),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(lock));
    // A sparse lock file of 16 TB is not read: the list opens at once, with the lock replaced.
    {
        const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const bool sparse = ::ftruncate(fd, 16'000'000'000'000LL) == 0;
        ::close(fd);
        if (!sparse)
            GTEST_SKIP() << "the file system takes no sparse file of 16 TB";
        ui.clear();
        ObjectListModel list(state, ui, user.runner());
        ASSERT_TRUE(list.open());
        EXPECT_FALSE(list.readOnly());
        EXPECT_EQ(ui.texts(), std::vector<std::string>{foreignLockNote(state.objectFilePath)});
        EXPECT_LE(fs::file_size(lock), kEditLockMaxBytes);
    }
    EXPECT_FALSE(fs::exists(lock));
}

// A pipe in the object file's place: the list says so at once and does not open.
TEST_F(ListFixture, APipeInTheObjectFilesPlaceIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(state.objectFilePath.c_str(), 0644), 0);
    ObjectListModel list(state, ui, user.runner());
    EXPECT_FALSE(list.open());
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_NE(ui.texts()[0].find("это не обычный файл"), std::string::npos) << ui.texts()[0];
    EXPECT_FALSE(list.openingGuard());
    EXPECT_EQ(ui.texts().back(), "Ошибка открытия формы \"Список объектов\" !");
}

// "Сохранить" of the list racing another copy's save of the same file, both started from the same file
// at the same moment, round after round (VELKOR_RACE_ROUNDS of them; scripts/shared-file-races asks for
// more): in every round exactly one is written and the other is told (the list asks its question, the
// other copy's save is refused); never both written with one change lost.
TEST_F(ListFixture, ListSavesRacingAnotherCopyAlwaysTellTheLoser) {
    const char* asked = std::getenv("VELKOR_RACE_ROUNDS");
    const int rounds = asked != nullptr ? std::max(1, std::atoi(asked)) : 10;
    int listWritten = 0;
    int listAsked = 0;
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        saveObjects(state.objectFilePath, ObjectList(20000));
        ui.clear();
        ObjectListModel list = openList();
        add(list, "Склад");
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            FileStamp stamp;
            ObjectList objects = loadObjects(state.objectFilePath, &stamp);
            setFieldText(objects[0].header.objectName, "Другой");
            char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
                ::_exit(3);
            try {
                saveObjects(state.objectFilePath, objects, &stamp);
            } catch (const ObjectFileChanged&) {
                ::_exit(1);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ui.clear();
        ui.answers = {Answer::Cancel};
        const bool closed = list.saveClick();
        int status = 0;
        ::waitpid(other, &status, 0);
        for (const int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        ASSERT_TRUE(WIFEXITED(status));
        const bool otherWritten = WEXITSTATUS(status) == 0;
        const bool questioned =
            ui.texts() == std::vector<std::string>{changedElsewhereQuestion(state.objectFilePath)};
        const ObjectList file = loadObjects(state.objectFilePath);
        if (closed && !questioned && !otherWritten && WEXITSTATUS(status) == 1) {
            ++listWritten;
            EXPECT_EQ(file.size(), 20001u);
        } else if (!closed && questioned && otherWritten) {
            ++listAsked;
            EXPECT_EQ(file.size(), 20000u);
            EXPECT_EQ(fieldText(file[0].header.objectName), "Другой");
        } else {
            ++lost;
            ADD_FAILURE() << "round " << round << ": list closed " << closed << ", asked " << questioned
                          << ", the other's exit " << WEXITSTATUS(status);
        }
    }
    std::printf("list racing another copy (%d rounds): the list written and the other told %d, the other "
                "written and the list asked %d, silent or other outcomes %d\n",
                rounds, listWritten, listAsked, lost);
    EXPECT_EQ(lost, 0);
}

} // namespace
} // namespace velkor
