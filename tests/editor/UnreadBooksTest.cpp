// A reference book the start-up could not read (held by another program, missing and not created,
// damaged) never changes what an object stores of it: the object opens and says what it keeps, a save
// writes those fields back as they were read, the calculations refuse with the book's message, and
// velkor-cli's --save writes nothing.
#include "CliSupport.h"
#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "core/SafeFile.h"
#include "editor/ObjectEditorModel.h"
#include "editor/ObjectFolderSupport.h"
#include "editor/Startup.h"
#include "objects/ObjectFile.h"
#include "refdata/RefBooks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

enum class Trouble { Held, Missing, Damaged };

const char* troubleName(Trouble t) {
    switch (t) {
    case Trouble::Held:
        return "held";
    case Trouble::Missing:
        return "missing";
    case Trouble::Damaged:
        return "damaged";
    }
    return "?";
}

// A folder with the factory books and an object file holding one calculated object with a network
// (module type 4, the first hose, a nozzle on its section).
class UnreadBooks : public test::CalculatedObjectFolder {
protected:
    UnreadBooks() {
        RecordingUi ui;
        // The object as an unchanged opening and save leaves it (the editor's opening drops the results
        // of the calculations): from then on, an opening and a save with every book read change no byte.
        const std::string once = openAndSave(state, ui);
        EXPECT_TRUE(writeFileAtomically(dir / "objects.vlk", once));
        stored = readWholeFile(dir / "objects.vlk").value_or("");
        reference = openAndSave(state, ui);
        EXPECT_EQ(reference, stored);
    }

    // Opens object 1 in the editor, saves it unchanged and returns the object file's bytes as the list
    // would write them (to a file aside; the object file stays as it is).
    std::string openAndSave(const AppState& books, RecordingUi& ui) {
        ObjectList list = loadObjects(dir / "objects.vlk");
        ObjectEditorModel editor(books, ui);
        EXPECT_TRUE(editor.open(&list[0], test::kToday));
        EXPECT_TRUE(editor.save());
        list[0] = std::move(*editor.takeResult());
        const fs::path aside = dir / "aside.vlk";
        fs::remove(aside);
        saveObjects(aside, list);
        return readWholeFile(aside).value_or("");
    }

    // Puts `book` in the state `trouble` names and starts up again; `hold` keeps a held book held.
    AppState startWith(const char* book, Trouble trouble, RecordingUi& ui, int& hold) {
        const fs::path path = dir / book;
        switch (trouble) {
        case Trouble::Held:
            hold = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(::flock(hold, LOCK_EX), 0);
            break;
        case Trouble::Missing:
            fs::remove(path);
            break;
        case Trouble::Damaged: {
            // The count says one record more than the file holds.
            std::string bytes = readWholeFile(path).value_or("");
            if (std::string(book) == kDiametrFile) {
                std::int32_t count = 0;
                std::memcpy(&count, bytes.data(), sizeof count);
                ++count;
                std::memcpy(bytes.data(), &count, sizeof count);
            } else {
                const std::size_t end = bytes.find("\r\n");
                bytes = std::to_string(std::stoi(bytes.substr(0, end)) + 1) + bytes.substr(end);
            }
            EXPECT_TRUE(writeFileAtomically(path, bytes));
            break;
        }
        }
        // A missing book is not created: the folder refuses the new file.
        FileFaults faults;
        faults.lockWaitMs = 50;
        faults.folderRefusesTemporary = trouble == Trouble::Missing;
        const InjectedFileFaults injected(faults);
        test::CurrentDir here(dir.path());
        AppState books;
        EXPECT_TRUE(startUp(books, ui));
        books.accessLevel = kAccessUser;
        return books;
    }

    std::string stored;
    std::string reference;
};

struct BookCase {
    const char* book;
    const char* kept; // what the opening says the object keeps
    bool massRefused; // the mass calculation needs the book
    bool hydraulicsRefused;
};

const BookCase kBooks[] = {
    {kGotvFile, "данные ГОТВ объекта сохранены без изменений", true, true},
    {kBalonFile, "тип модуля сохранен без изменений", true, true},
    {kRukavFile, "рукав батареи сохранен без изменений", false, true},
    {kFitingFile, "фитинги участков сохранены без изменений", false, true},
    {kDiametrFile, "диаметры участков сохранены без изменений", false, false},
};

TEST_F(UnreadBooks, AnUnreadBookKeepsTheObjectsReferencesAndRefusesTheCalculations) {
    for (const BookCase& c : kBooks) {
        for (const Trouble trouble : {Trouble::Held, Trouble::Missing, Trouble::Damaged}) {
            SCOPED_TRACE(std::string(c.book) + ", " + troubleName(trouble));
            const std::string bookBytes = readWholeFile(dir / c.book).value_or("");
            RecordingUi ui;
            int hold = -1;
            const AppState books = startWith(c.book, trouble, ui, hold);
            ASSERT_EQ(books.unreadBooks.count(c.book), 1u);
            ASSERT_EQ(books.unreadBooks.size(), 1u);
            const std::string title = bookTitle(c.book) + " \"" + c.book + "\" не прочитан";
            ui.clear();

            // The opening says what the object keeps; the save writes what the file held, byte for byte.
            EXPECT_EQ(openAndSave(books, ui), stored);
            ASSERT_FALSE(ui.texts().empty());
            EXPECT_TRUE(contains(ui.texts().front(), title)) << ui.texts().front();
            EXPECT_TRUE(contains(ui.texts().front(), c.kept)) << ui.texts().front();
            EXPECT_EQ(readWholeFile(dir / "objects.vlk").value_or(""), stored);

            // The calculations refuse with the book's message and change nothing.
            ObjectList list = loadObjects(dir / "objects.vlk");
            ui.clear();
            ObjectEditorModel editor(books, ui);
            ASSERT_TRUE(editor.open(&list[0], test::kToday));
            ui.clear();
            const bool mass = editor.calculateMass();
            EXPECT_EQ(mass, !c.massRefused);
            if (c.massRefused) {
                ASSERT_EQ(ui.texts().size(), 1u);
                EXPECT_EQ(ui.texts()[0].rfind(title, 0), 0u) << ui.texts()[0];
                EXPECT_TRUE(contains(ui.texts()[0], "расчет невозможен")) << ui.texts()[0];
            } else {
                ui.clear();
                const std::optional<int> run = editor.calculateHydraulics();
                if (c.hydraulicsRefused) {
                    EXPECT_FALSE(run.has_value());
                    EXPECT_TRUE(contains(editor.hydraulicsMessage(), title)) << editor.hydraulicsMessage();
                    EXPECT_TRUE(contains(editor.hydraulicsMessage(), "гидравлический расчет невозможен"));
                    EXPECT_EQ(editor.workingCopy().header.hydraulicsDone, 0);
                } else {
                    EXPECT_TRUE(run.has_value()) << editor.hydraulicsMessage();
                }
            }
            EXPECT_EQ(editor.workingCopy().header.moduleIndex, list[0].header.moduleIndex);
            EXPECT_EQ(editor.workingCopy().network->rukavIndex, list[0].network->rukavIndex);

            if (hold >= 0)
                ::close(hold);
            fs::remove(dir / c.book);
            ASSERT_TRUE(bookBytes.empty() || writeFileAtomically(dir / c.book, bookBytes));
        }
    }
}

TEST_F(UnreadBooks, ABookReadAgainIsOneTheObjectsReferToAgain) {
    RecordingUi ui;
    int hold = -1;
    AppState books = startWith(kBalonFile, Trouble::Held, ui, hold);
    ASSERT_EQ(books.unreadBooks.count(kBalonFile), 1u);
    ::close(hold);
    EXPECT_TRUE(reloadBalon(books));
    EXPECT_TRUE(books.unreadBooks.empty());
    ui.clear();
    ObjectList list = loadObjects(dir / "objects.vlk");
    ObjectEditorModel editor(books, ui);
    ASSERT_TRUE(editor.open(&list[0], test::kToday));
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    EXPECT_EQ(editor.modulePosition(), list[0].header.moduleIndex);
    EXPECT_TRUE(editor.calculateMass());
}

// velkor-cli's --save with a book held beyond the wait writes nothing, exits 1 and names the book.
TEST_F(UnreadBooks, CalcSaveWritesNothingWhenABookIsHeld) {
    for (const char* book : {kBalonFile, kDiametrFile}) {
        SCOPED_TRACE(book);
        const int hold = ::open((dir / book).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(hold, LOCK_EX), 0);
        const test::CliRun run = test::runCli(dir.path(), "calc objects.vlk 1 --save");
        ::close(hold);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, std::string("velkor-cli: Объект не сохранен: ") + bookTitle(book) +
                                          " \"" + book + "\" не прочитан (файл занят другой программой)"))
            << run.err;
        EXPECT_EQ(readWholeFile(dir / "objects.vlk").value_or(""), stored);
    }
}

} // namespace
} // namespace velkor
