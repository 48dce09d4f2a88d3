// The reference-book windows driven as a user drives them: both access levels, the editors, saving.
#include "ui/RefBooks.h"

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/RefBookMembers.h"
#include "editor/RefBookTestSupport.h"
#include "refdata/Factory.h"
#include "refdata/RefBooks.h"
#include "refdata/Sortament.h"
#include "ui/Ed_diametr.h"
#include "ui/Ed_fiting.h"
#include "ui/Ed_rukav.h"
#include "ui/Ed_sortament.h"
#include "ui/List_diametr.h"
#include "ui/List_fiting.h"
#include "ui/List_rukav.h"
#include "ui/List_sortament.h"
#include "ui/Unit5.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"
#include "ui/Unit8.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A file that cannot be read gives the text "<missing>" in place of an exception, so a byte
// comparison fails with a readable value in the test output.
std::string bytesOf(const fs::path& p) {
    return readWholeFile(p).value_or("<missing>");
}

// The search goes through all descendants by object name and by type, so a widget of the right
// name but another class also comes back as null. The expectation does not stop the test, so the
// null is returned to the caller after the failure has been recorded.
template <class W = QWidget> W* child(QWidget* parent, const char* name) {
    auto* w = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Watches for a modal window other than `except` for as long as the guard lives and answers it with
// `act`; counts the windows it saw.
class ModalWatch final {
public:
    // A modal window runs its own event loop inside the click that opens it, so the test cannot go
    // on until that window closes. The timer ticks inside that loop and plays the user, which is
    // why the guard must exist before the click. The handler captures this; the connection ends
    // when the timer is destroyed along with the guard.
    ModalWatch(QWidget* except, std::function<void(QWidget*)> act) : m_act(std::move(act)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, except] {
            QWidget* w = QApplication::activeModalWidget();
            // The property stays on the window itself, so a window is answered once however many
            // ticks pass while it is open. It is set before the answer is given, because key and
            // mouse events sent by the answer may let the timer fire again for the same window.
            if (w != nullptr && w != except && w->isVisible() && !w->property("answered").toBool()) {
                w->setProperty("answered", true);
                ++seen;
                m_act(w);
            }
        });
        m_timer.start(10);
    }
    // Counts distinct windows, not ticks. A window object that was shown a second time would not
    // be counted again, as it still carries its mark.
    int seen = 0;

private:
    QTimer m_timer;
    std::function<void(QWidget*)> m_act;
};

// One list window of each book, as the main menu makes them.
struct Member {
    const char* caption;
    const char* file;
    std::function<std::unique_ptr<RefBookList>(AppState&, UserInterface&)> make;
    int rows;               // data rows with the factory contents
    const char* firstCell;  // row 1, column 0
    // In the table below, nullptr marks a book with a single column, while an empty string means
    // that the second column exists and its first cell is blank, as in the assortment. The
    // alignment test tells the two apart by comparing with nullptr.
    const char* secondCell; // row 1, column 1 ("" when there is one column)
    // An edit of the record in grid row `row`: the box and the typed text, and how it shows on disk.
    int row;
    const char* box;
    const char* typed;
    // Parses the bytes of the file rather than asking the window, so it turns true when the edit
    // has reached the disk. The save test expects false before the save button is pressed and true
    // after it.
    std::function<bool(const std::string& file)> onDisk;
};

// Grid rows and file records are numbered differently, because some windows show part of their
// book. The second row of the modules grid is record 16 of the file, and the first fitting row is
// record 1. The assortment counts 14 + 23 + 6 + 5 = 48 rows, so it has rows for 23 modules and 5
// fittings where the windows of those books show 8 and 4.
std::vector<Member> members() {
    return {
        {"Справочник ГОТВ", kGotvFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TForm5>(s, ui); }, 1, "CO2", "1.88", 1,
         "Edit2", "1.95",
         [](const std::string& f) { return parseGotvBook(f).records.at(2).density == 1.95; }},
        {"Справочник модулей", kBalonFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TForm7>(s, ui); }, 8, "2ЛТ(150-25-12)",
         "25", 2, "Edit2", "45",
         [](const std::string& f) { return parseBalonBook(f).records.at(16).capacity == 45; }},
        {"Рукава высокого давления", kRukavFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListRukav>(s, ui); }, 6,
         "РВД 16.25.350", "350", 3, "Edit2", "360",
         [](const std::string& f) { return parseRukavBook(f).records.at(2).length == 360; }},
        {"Типоразмеры труб", kDiametrFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListDiametr>(s, ui); }, 14, "15",
         nullptr, 3, "Edit1", "24.5",
         [](const std::string& f) { return parseDiametrBook(f).records.at(2).diameter == 24.5; }},
        {"Фитинги", kFitingFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListFiting>(s, ui); }, 4,
         "Угольник 90 град.", "0.15", 1, "Edit2", "0.25",
         [](const std::string& f) { return parseFitingBook(f).records.at(1).resistance == 0.25; }},
        // A row per pipe size, module, hose and fitting of the books; the 15 mm pipe has no entry.
        {"Сортамент", kSortamentFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListSortament>(s, ui); },
         14 + 23 + 6 + 5, "Труба, внутренний диаметр 15 мм", "", 2, "Edit2", "Труба 26×3 ГОСТ 8732-78",
         [](const std::string& f) {
             // Row 2 of the grid is the 20 mm pipe, found by its diameter with an empty name. The
             // edit touches the designation alone, so the mass of 1.39 must come through
             // unchanged.
             const SortamentParse p = parseSortament(f);
             const SortamentRecord* r = findSortament(p.entries, kSortamentPipe, 20, {});
             return r && sortamentDesignation(*r) == "Труба 26×3 ГОСТ 8732-78" && r->unitMass == 1.39;
         }},
    };
}

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Asks the accessibility interface and not the widget's own property, so names that Qt derives,
// such as a button's text, are seen too. A widget without an interface gives an empty string.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// Double-clicks a data row of the grid (row 1 = the first under the header).
void doubleClickRow(QTableWidget* grid, int row) {
    // The cell's rectangle is in viewport coordinates, so the events go to the viewport and not to
    // the grid. Nothing is scrolled here: the row has to be in view already for the centre of its
    // cell to be hit. The single click beforehand selects the row.
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Types a text key by key; letters beyond ASCII arrive as key events carrying their text.
void typeText(QWidget* w, const QString& text) {
    // Sending single keys puts the text through the key handling of the box, which setText() would
    // bypass, so filters act as they do for a user. The loop goes by UTF-16 units, so a character
    // outside the basic plane would arrive as two events.
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Replaces a box's text as a user does: select all, type.
void retype(QLineEdit* edit, const char* text) {
    // The first key typed replaces the selection. With an empty text no key is sent and the old
    // text stays, selected; the caller must then press Delete, as the assortment test does.
    edit->setFocus();
    edit->selectAll();
    typeText(edit, q(text));
}

TEST(RefBookWindows, AtTheUserLevelEveryListOnlyShowsItsBook) {
    // Each book gets its own directory, state and recorder, so nothing done to one window can
    // influence the next.
    for (const Member& m : members()) {
        SCOPED_TRACE(m.caption);
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessUser);
        RecordingUi ui;
        auto form = m.make(s, ui);
        form->show();
        // Children of a window that is not shown report themselves as not visible, so the
        // visibility checks below mean something only once the window is up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(form->windowTitle(), q(m.caption));
        EXPECT_FALSE(child(form.get(), "Panel2")->isVisible());
        EXPECT_FALSE(child(form.get(), "BitBtn1")->isVisible());
        EXPECT_TRUE(child(form.get(), "BitBtn2")->isVisible());

        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        EXPECT_EQ(grid->rowCount(), m.rows);
        EXPECT_EQ(grid->item(0, 0)->text(), q(m.firstCell));
        {
            // A double click opens no editor.
            ModalWatch watch(form.get(), [](QWidget* w) { w->close(); });
            doubleClickRow(grid, 1);
            // The watch polls every 10 ms, so 50 ms leaves room for several ticks before the count
            // is taken as final.
            QTest::qWait(50);
            EXPECT_EQ(watch.seen, 0);
        }
        // Esc closes without a question.
        QTest::keyClick(grid, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_TRUE(ui.events.empty());
    }
}

TEST(RefBookWindows, GridsDrawTheHeaderBoldAndNumbersRightAligned) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.caption);
        TempDir dir;
        // The administrator level is used here, but the window is never shown: fonts, widths,
        // texts and alignment must be in place once it has been constructed.
        AppState s = test::factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        auto form = m.make(s, ui);
        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        EXPECT_TRUE(grid->horizontalHeader()->font().bold());
        EXPECT_FALSE(grid->verticalHeader()->isVisible());
        EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 20);
        EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(grid->columnWidth(0), form->model().def().columns[0].width);
        const bool oneColumn = m.secondCell == nullptr;
        // The mask drops the vertical bits of the alignment, so that only left and right are
        // compared. In a book with one column that column holds numbers, so even column 0 is
        // right-aligned there.
        EXPECT_EQ(grid->item(0, 0)->textAlignment() & Qt::AlignHorizontal_Mask,
                  oneColumn ? Qt::AlignRight : Qt::AlignLeft);
        if (!oneColumn) {
            EXPECT_EQ(grid->item(0, 1)->text(), q(m.secondCell));
            // Numbers right; a text column past the first (the assortment's designation) left.
            EXPECT_EQ(grid->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask,
                      form->model().def().columns[1].alignLeft ? Qt::AlignLeft : Qt::AlignRight);
        }
        // The cells reach accessibility clients: the header and the first data cell.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->tableInterface(), nullptr);
        EXPECT_EQ(a->tableInterface()->rowCount(), m.rows);
        // Row 0 of the accessible table is the first data row; the header is reached through
        // columnDescription() and is not counted in rowCount().
        QAccessibleInterface* cell = a->tableInterface()->cellAt(0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), q(m.firstCell));
        EXPECT_EQ(a->text(QAccessible::Name), q(m.caption));
        EXPECT_EQ(a->tableInterface()->columnDescription(0), grid->horizontalHeaderItem(0)->text());
    }
}

// Every caption fits its column in the bold header font: a column keeps the width the book gives it
// where its caption fits and is widened where it does not; the window keeps room for all columns.
TEST(RefBookWindows, HeaderCaptionsFitTheirColumns) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.caption);
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        auto form = m.make(s, ui);
        form->show();
        // Lets the pending show and layout events run, so that the widths read below are those of
        // the window as displayed.
        QApplication::processEvents();
        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        QHeaderView* header = grid->horizontalHeader();
        const QFontMetrics metrics(header->font());
        // The style adds this margin on both sides of a caption, hence twice in the check of the
        // minimum width.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        int total = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString caption = grid->horizontalHeaderItem(c)->text();
            const int given = form->model().def().columns[c].width;
            EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(caption) + 2 * margin)
                << caption.toStdString();
            // Pins the exact rule and not just a lower bound: a given width of 60 with a size hint
            // of 85 must end as 85, and a given width of 120 with the same hint must stay 120.
            EXPECT_EQ(grid->columnWidth(c), std::max(given, header->sectionSizeHint(c)))
                << caption.toStdString();
            total += grid->columnWidth(c);
        }
        // If the columns together were wider than the viewport, the last ones would be cut off or
        // need scrolling.
        EXPECT_LE(total, grid->viewport()->width());
        velkor::test::saveShot(form.get(), QStringLiteral("captions-") + q(m.file));
    }
}

// The horizontal extent of the dark (text) pixels inside a rectangle of an image, or nothing.
std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QRect& rect) {
    std::optional<std::pair<int, int>> ink;
    // QRect's bottom and right edges are the last row and column inside it, so both loops include
    // them.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Gray values run from 0 for black to 255 for white. Pixels of 110 or more count as
            // ground, which leaves out the pale edges of smoothed letters.
            if (qGray(image.pixel(x, y)) >= 110)
                continue;
            // The first dark pixel sets both ends, and later ones can only widen the range: dark
            // pixels at x = 12, 9 and 30 give {12, 12}, then {9, 12}, then {9, 30}. Without any
            // the result stays empty, which the caller asserts against.
            if (!ink)
                ink = std::pair{x, x};
            ink->first = std::min(ink->first, x);
            ink->second = std::max(ink->second, x);
        }
    }
    return ink;
}

TEST(RefBookWindows, ThePictureOfTheGridHasNamesOnTheLeftAndNumbersOnTheRight) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    TListRukav form(s, ui);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* grid = child<QTableWidget>(&form, "StringGrid1");
    const QImage image = grid->viewport()->grab().toImage();
    // On a scaled display the grabbed picture has more pixels than the widget has logical units,
    // so each cell position must be multiplied by this ratio before it is compared with pixel
    // columns.
    const qreal ratio = image.devicePixelRatio();
    // Scales a cell to picture pixels and trims its border so that grid lines are not taken for
    // text. A cell at x = 0, 100 wide, with ratio 2 becomes pixels 0 to 199, and after trimming 1
    // to 197.
    auto pixels = [&](const QRect& r) {
        return QRect((r.topLeft() * ratio), (r.size() * ratio)).adjusted(1, 1, -2, -2);
    };
    // Row 2 ("РВД 16.25.1000", 1000 mm): not the selected row, so dark text on a light ground.
    const QRect nameCell = grid->visualRect(grid->model()->index(1, 0));
    const QRect lengthCell = grid->visualRect(grid->model()->index(1, 1));
    const auto name = inkColumns(image, pixels(nameCell));
    const auto length = inkColumns(image, pixels(lengthCell));
    ASSERT_TRUE(name.has_value());
    ASSERT_TRUE(length.has_value());
    // The name starts at the cell's left margin; the number ends at the right margin, 3 pixels in.
    EXPECT_LE(name->first, (nameCell.left() + 8) * ratio);
    // Together with the next check this makes the number end between 8 and 2 logical pixels before
    // the right edge: near the edge, yet not touching it.
    EXPECT_GE(length->second, (lengthCell.right() - 8) * ratio);
    EXPECT_LE(length->second, (lengthCell.right() - 2) * ratio);
    // The end alone would also fit a number that fills the whole cell. Starting beyond the first
    // third shows that the free space lies on the left; in a cell 90 wide the digits must begin
    // after 30.
    EXPECT_GT(length->first, (lengthCell.left() + lengthCell.width() / 3) * ratio);
}

TEST(RefBookWindows, TheAdministratorChangesARecordThroughItsEditorAndSavesTheBook) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.caption);
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        auto form = m.make(s, ui);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_TRUE(child(form.get(), "Panel2")->isVisible());
        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        bool edited = false;
        {
            // Runs inside the editor's event loop, while doubleClickRow below has not returned
            // yet. The locals captured by reference are alive throughout, and edited has its final
            // value once the double click returns.
            ModalWatch watch(form.get(), [&](QWidget* editor) {
                auto* box = child<QLineEdit>(editor, m.box);
                if (box == nullptr)
                    return;
                retype(box, m.typed);
                // Shows that the box took the text key by key without refusing or changing a
                // character; otherwise the later check of the file would fail with no hint of the
                // cause.
                edited = box->text() == q(m.typed);
                // The editor and the list window both have a button named BitBtn1, so the lookup
                // starts from the editor. This one hands the record back to the list, while the
                // one pressed further down writes the file.
                QTest::mouseClick(child<QPushButton>(editor, "BitBtn1"), Qt::LeftButton);
            });
            doubleClickRow(grid, m.row);
            EXPECT_EQ(watch.seen, 1);
        }
        EXPECT_TRUE(edited);
        EXPECT_TRUE(ui.events.empty()) << (ui.texts().empty() ? "" : ui.texts().front());
        // The book on disk still holds the old value until "Сохранить".
        EXPECT_FALSE(m.onDisk(bytesOf(dir / m.file)));
        QTest::mouseClick(child<QPushButton>(form.get(), "BitBtn1"), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_TRUE(m.onDisk(bytesOf(dir / m.file)));
    }
}

TEST(RefBookWindows, OpeningAndConfirmingEveryEditorChangesNoByteOfTheBooks) {
    for (const Member& m : members()) {
        SCOPED_TRACE(m.caption);
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessAdmin);
        // Taken before the window exists, so the comparison at the end covers loading, all the
        // editors and the save together.
        const std::string before = bytesOf(dir / m.file);
        RecordingUi ui;
        auto form = m.make(s, ui);
        form->show();
        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        auto* change = child<QToolButton>(form.get(), "SpeedButton2");
        // The guard outlives the loop and counts one window for each row. As the mark stays on a
        // window, the count reaches the number of rows only if each click opens a new editor.
        ModalWatch watch(form.get(),
                         [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Return); }); // Enter confirms
        for (int r = 0; r < grid->rowCount(); ++r) {
            // The change button works on the current row, so that row has to be set before each
            // click.
            grid->setCurrentCell(r, 0);
            QTest::mouseClick(change, Qt::LeftButton);
        }
        EXPECT_EQ(watch.seen, m.rows);
        // Alt+С: "Сохранить" (Enter on the grid changes the current row).
        form->activateWindow();
        // Mnemonics reach the active window only, so activation is waited for before the key is
        // sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // 0x0421 is the Cyrillic capital letter С, which looks like the Latin C but has another
        // code. The Latin letter would not match the mnemonic of the button.
        QTest::sendKeyEvent(QTest::Click, grid, static_cast<Qt::Key>(0x0421), QStringLiteral("С"),
                            Qt::AltModifier);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !form->isVisible(); })); // a mnemonic presses as a click shows
        EXPECT_EQ(form->result(), QDialog::Accepted);
        // Comparing bytes and not parsed values also catches a number that was rounded by its box
        // or a field that was padded differently on its way through an editor.
        EXPECT_EQ(bytesOf(dir / m.file), before);
        EXPECT_TRUE(ui.events.empty());
    }
}

TEST(RefBookWindows, AnAddedModuleAndADeletedFittingReachTheirBooks) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    {
        TForm7 form(s, ui);
        form.show();
        // The editor for a new module opens with the agent kind already chosen and locked, so just
        // the six text boxes are filled in.
        ModalWatch watch(&form, [](QWidget* editor) {
            EXPECT_STREQ(editor->metaObject()->className(), "TForm8");
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("Модуль"));
            EXPECT_EQ(child<QComboBox>(editor, "ComboBox1")->currentText(), QStringLiteral("Сжатый"));
            EXPECT_FALSE(child<QComboBox>(editor, "ComboBox1")->isEnabled());
            const std::pair<const char*, const char*> texts[] = {{"Edit1", "2ЛТ(150-120-25)"},
                                                                 {"Edit2", "120"},
                                                                 {"Edit3", "15"},
                                                                 {"Edit4", "25"},
                                                                 {"Edit5", "0.2"},
                                                                 {"Edit6", "10"}};
            for (auto [box, text] : texts)
                retype(child<QLineEdit>(editor, box), text);
            QTest::mouseClick(child<QPushButton>(editor, "BitBtn1"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&form, "SpeedButton1"), Qt::LeftButton);
        auto* grid = child<QTableWidget>(&form, "StringGrid1");
        // The factory grid has 8 rows. The new record is appended as the ninth, at index 8, and
        // becomes the current one.
        EXPECT_EQ(grid->rowCount(), 9);
        EXPECT_EQ(grid->currentRow(), 8);
        EXPECT_EQ(grid->item(8, 0)->text(), QStringLiteral("2ЛТ(150-120-25)"));
        QTest::mouseClick(child<QPushButton>(&form, "BitBtn1"), Qt::LeftButton);
    }
    const auto modules = parseBalonBook(bytesOf(dir / kBalonFile));
    // The file held 23 modules, more than the window shows. The new one follows them as record 23,
    // counted from 0.
    ASSERT_EQ(modules.count, 24);
    EXPECT_EQ(modules.records[23].capacity, 120);
    {
        // The answers are used in order: the first goes to the question about deleting, the second
        // to the question asked on closing with unsaved changes.
        ui.answers = {Answer::Yes, Answer::Yes};
        TListFiting form(s, ui);
        form.show();
        auto* grid = child<QTableWidget>(&form, "StringGrid1");
        grid->setCurrentCell(3, 0); // "Сужение"
        QTest::mouseClick(child<QToolButton>(&form, "SpeedButton3"), Qt::LeftButton);
        EXPECT_EQ(grid->rowCount(), 3);
        // The recorder is shared with the modules window above and was not cleared, so this
        // equality also proves that adding and saving the module raised no message.
        EXPECT_EQ(ui.texts(), std::vector<std::string>{"Удалить запись ?"});
        QTest::keyClick(grid, Qt::Key_Escape); // the closing question: Yes saves
        EXPECT_FALSE(form.isVisible());
    }
    // The book had 5 fittings, one of which the window does not list. Deleting one leaves 4 in the
    // file while the grid goes from 4 rows to 3.
    EXPECT_EQ(parseFitingBook(bytesOf(dir / kFitingFile)).count, 4);
}

TEST(RefBookWindows, TheAgentWindowOffersOnlyChangeInThePlaceOfAdd) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    TForm5 form(s, ui);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(child(&form, "SpeedButton1")->isVisible());
    EXPECT_FALSE(child(&form, "SpeedButton3")->isVisible());
    auto* change = child(&form, "SpeedButton2");
    EXPECT_TRUE(change->isVisible());
    // The geometry is relative to the button's parent, so this places the button in the top left
    // corner of its panel.
    EXPECT_EQ(change->geometry(), QRect(0, 0, 105, 33));
}

TEST(RefBookWindows, ABookThatCannotBeWrittenKeepsTheWindowOpenWithItsChanges) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    // The books are already loaded at this point. The bytes are kept so that the file can be put
    // back later for the answer No to read.
    const std::string original = bytesOf(dir / kRukavFile);
    fs::remove(dir / kRukavFile);
    fs::create_directory(dir / kRukavFile); // refuses every write, also to root
    RecordingUi ui;
    TListRukav form(s, ui);
    form.show();
    auto* grid = child<QTableWidget>(&form, "StringGrid1");
    {
        ModalWatch watch(&form, [](QWidget* editor) {
            retype(child<QLineEdit>(editor, "Edit1"), "РВД новый");
            QTest::keyClick(editor, Qt::Key_Return);
        });
        doubleClickRow(grid, 1);
    }
    QTest::mouseClick(child<QPushButton>(&form, "BitBtn1"), Qt::LeftButton);
    // A failed save must not close the window, since the changes now exist in memory only. The
    // message has to name the file that could not be written.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find("Rukav.gaz"), std::string::npos);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("РВД новый"));
    // Closing: Yes fails again and stays; No goes back to the file and closes.
    ui.answers = {Answer::Yes, Answer::No};
    // Esc asks whether to save and gets Yes. The directory still stands in the way, so the save
    // fails with a second message and the window stays open.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // The directory must go before a file can take its name. This has to happen before the next
    // attempt to close, because No reads the book again from disk.
    fs::remove(dir / kRukavFile);
    ASSERT_TRUE(writeFileAtomically(dir / kRukavFile, original));
    QTest::mouseClick(child<QPushButton>(&form, "BitBtn2"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    const std::vector<std::string> texts = ui.texts();
    ASSERT_EQ(texts.size(), 4u); // failure, question, failure, question
    EXPECT_EQ(texts[1], "Сохранить изменения ?");
    EXPECT_EQ(texts[2], texts[0]);
    EXPECT_EQ(texts[3], "Сохранить изменения ?");
    // No restored the book from its file: the changed name went with it.
    EXPECT_EQ(fieldText(s.rukavList.at(0).name), "РВД 16.25.350");
}

TEST(RefBookWindows, EditorsFilterWhatIsTypedAndKeepTheFocusOnAFailedCheck) {
    RecordingUi ui;
    // No stored record is passed, so the editor starts as for a new one. The model is declared
    // before the editor that works on it and is therefore destroyed after it.
    RefBookEditorModel model(*refBookDef(RefBook::Modules).editor, ui, std::nullopt);
    TForm8 editor(model);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* capacity = child<QLineEdit>(&editor, "Edit2");
    capacity->setFocus();
    typeText(capacity, QStringLiteral("12a"));
    // The letter is refused with one message and one beep, while the digits typed before it stay.
    EXPECT_EQ(capacity->text(), QStringLiteral("12"));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kIntegerMessage});
    EXPECT_EQ(ui.beeps(), 1);
    auto* rest = child<QLineEdit>(&editor, "Edit5");
    rest->setFocus();
    typeText(rest, QStringLiteral("0.1234"));
    // The box takes three decimals, so the fourth digit is dropped and 0.1234 ends as 0.123.
    EXPECT_EQ(rest->text(), QStringLiteral("0.123"));
    // Removes the messages caused by typing, so that the comparison below sees only what the
    // failed check says.
    ui.clear();
    QTest::mouseClick(child<QPushButton>(&editor, "BitBtn1"), Qt::LeftButton);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Необходимо указать наименование балона"});
    // The focus was last set on Edit5. The failed check moves it to the box at fault, here the
    // empty name, so the user can type at once.
    EXPECT_EQ(QApplication::focusWidget(), child(&editor, "Edit1"));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

// A box that cannot show its stored value marks it, says it in its tooltip and to accessibility clients,
// until it is changed; "Сохранить" keeps the stored value of a box left alone.
TEST(RefBookWindows, ABoxThatCannotShowItsStoredValueSaysSo) {
    BalonRecord module = factoryBalon()[16];
    // Both values need more than the three decimals a box shows: 0.1234 appears as 0.123, and 5E-5
    // on the next line appears as plain 0.
    module.residualAgent = 0.1234;
    module.equivLength = 5e-5;
    RecordingUi ui;
    RefBookEditorModel model(*refBookDef(RefBook::Modules).editor, ui, recordImage(module));
    TForm8 editor(model);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    test::saveShot(&editor, QStringLiteral("Form8-stored"));
    // The mark is an action named after its box, such as "Edit5Stored". The name box has one as
    // well, kept hidden, so marks are checked by visibility and not by existence.
    const auto mark = [&](const char* box) {
        return editor.findChild<QAction*>(QString::fromLatin1(box) + QStringLiteral("Stored"));
    };
    const auto description = [&](QWidget* box) {
        return QAccessible::queryAccessibleInterface(box)->text(QAccessible::Description);
    };
    auto* rest = child<QLineEdit>(&editor, "Edit5");
    auto* length = child<QLineEdit>(&editor, "Edit6");
    auto* name = child<QLineEdit>(&editor, "Edit1");
    EXPECT_EQ(rest->text(), QStringLiteral("0.123"));
    EXPECT_EQ(length->text(), QStringLiteral("0"));
    ASSERT_NE(mark("Edit5"), nullptr);
    EXPECT_TRUE(mark("Edit5")->isVisible());
    EXPECT_TRUE(mark("Edit6")->isVisible());
    EXPECT_FALSE(mark("Edit1")->isVisible());
    EXPECT_TRUE(rest->toolTip().startsWith(QStringLiteral("Сохранено значение 0.1234;")))
        << rest->toolTip().toStdString();
    EXPECT_TRUE(length->toolTip().startsWith(QStringLiteral("Сохранено значение 5E-5;")));
    EXPECT_EQ(description(rest), rest->toolTip());
    // A box that shows its value says only what it takes.
    EXPECT_EQ(name->toolTip(), QStringLiteral("Наименование: текст до 50 знаков, обязательно"));
    EXPECT_FALSE(description(name).startsWith(QStringLiteral("Сохранено")));

    // The length typed anew: its mark goes, it writes what it shows.
    length->setFocus();
    length->selectAll();
    typeText(length, QStringLiteral("0.5"));
    EXPECT_FALSE(mark("Edit6")->isVisible());
    EXPECT_EQ(
        length->toolTip(),
        QStringLiteral("Эквивалентная длина: число с точкой, не более 3 знаков после нее, обязательно"));
    // Changing one box must clear its own mark only; the untouched box still shows a shortened
    // value.
    EXPECT_TRUE(mark("Edit5")->isVisible());
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const BalonRecord saved = recordFromImage<BalonRecord>(model.record());
    // The box shows 0.123, but it was not touched, so the record keeps 0.1234. Reading the number
    // back from the text would lose the last digit on each save.
    EXPECT_EQ(saved.residualAgent, 0.1234);
    EXPECT_EQ(saved.equivLength, 0.5);
    EXPECT_TRUE(ui.texts().empty());
}

// Every control of a window has a name for accessibility clients: buttons their text (without the "&" of
// the mnemonic), boxes their label.
void expectNamed(QWidget* window) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        EXPECT_EQ(accessibleName(b), QString(b->text()).remove(QLatin1Char('&')))
            << b->objectName().toStdString();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A label without a buddy is not tied to a box and has no name to pass on, so it is
        // skipped.
        if (label->buddy() == nullptr)
            continue;
        QString caption = label->text();
        // Strips the colons that end a caption: "Наименование:" must be spoken as "Наименование".
        while (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        QWidget* box = label->buddy();
        EXPECT_EQ(box->accessibleName(), caption.trimmed()) << box->objectName().toStdString();
        // Combo boxes too speak their label as their name, and reach the clients as labelled by it.
        EXPECT_EQ(accessibleName(box), caption.trimmed()) << box->objectName().toStdString();
        if (qobject_cast<QComboBox*>(box) != nullptr) {
            bool labelled = false;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
            // The relation lets a client move from the box to its label. It is checked apart from
            // the name, since a box may have the right name without being linked to the label.
            for (const auto& [other, relation] : a->relations(QAccessible::Label))
                labelled = labelled || (other->object() == label);
            EXPECT_TRUE(labelled) << box->objectName().toStdString();
            EXPECT_EQ(a->text(QAccessible::Value), qobject_cast<QComboBox*>(box)->currentText());
        }
    }
    // Catches input boxes and grids that no label points to, which the loop over the labels cannot
    // reach. For these it is enough that the name is not empty.
    for (QWidget* box : window->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(box) || qobject_cast<QComboBox*>(box) ||
            qobject_cast<QTableWidget*>(box)) {
            EXPECT_FALSE(accessibleName(box).isEmpty()) << box->objectName().toStdString();
        }
    }
}

TEST(RefBookWindows, EveryControlIsNamedForAccessibilityClients) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    for (const Member& m : members()) {
        SCOPED_TRACE(m.caption);
        // The window is not shown here, so the names must be set when it is constructed.
        auto form = m.make(s, ui);
        expectNamed(form.get());
    }
    const struct {
        RefBook book;
        std::function<std::unique_ptr<QDialog>(RefBookEditorModel&)> make;
        int boxes;
    } editors[] = {
        {RefBook::Agents, [](RefBookEditorModel& e) { return std::make_unique<TForm6>(e); }, 15},
        {RefBook::Modules, [](RefBookEditorModel& e) { return std::make_unique<TForm8>(e); }, 7},
        {RefBook::Hoses, [](RefBookEditorModel& e) { return std::make_unique<TEdRukav>(e); }, 4},
        {RefBook::PipeSizes, [](RefBookEditorModel& e) { return std::make_unique<TEdDiametr>(e); }, 1},
        {RefBook::Fittings, [](RefBookEditorModel& e) { return std::make_unique<TEdFiting>(e); }, 3},
        {RefBook::Sortament, [](RefBookEditorModel& e) { return std::make_unique<TEdSortament>(e); }, 3},
    };
    for (const auto& e : editors) {
        RefBookEditorModel model(*refBookDef(e.book).editor, ui, std::nullopt);
        auto editor = e.make(model);
        SCOPED_TRACE(editor->windowTitle().toStdString());
        int labelled = 0;
        // Adds 1 for each label that has a buddy.
        for (QLabel* label : editor->findChildren<QLabel*>())
            labelled += label->buddy() != nullptr;
        // expectNamed passes over labels without a buddy, so a label that lost its box would go
        // unnoticed there. The exact count catches it.
        EXPECT_EQ(labelled, e.boxes);
        expectNamed(editor.get());
    }
    // A box reads as its caption: "Наименование" for the name box of the hose editor.
    RefBookEditorModel model(*refBookDef(RefBook::Hoses).editor, ui, std::nullopt);
    TEdRukav hose(model);
    EXPECT_EQ(accessibleName(child(&hose, "Edit1")), QStringLiteral("Наименование"));
    EXPECT_EQ(accessibleName(child(&hose, "BitBtn1")), QStringLiteral("Сохранить"));
}

// The assortment window: an item without an entry gets one from its editor, an entry emptied in its
// editor leaves the book; the item's box can be read, not changed; the book file holds what was saved.
TEST(RefBookWindows, TheAssortmentGainsAndLosesEntriesThroughItsEditor) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    TListSortament form(s, ui);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* grid = child<QTableWidget>(&form, "StringGrid1");
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Масса 1 ед., кг"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("Труба 25×2,5 ГОСТ 8732-78"));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("1.39"));
    // The designation is a text, left-aligned; the mass a number, right-aligned.
    EXPECT_TRUE(grid->item(1, 1)->textAlignment() & Qt::AlignLeft);
    EXPECT_TRUE(grid->item(1, 2)->textAlignment() & Qt::AlignRight);
    // The first module row: 14 pipe sizes come first.
    const int moduleRow = 15;
    // The assortment finds a module by its name, so the name is taken from the loaded book and
    // used again for the lookup in the saved file.
    const std::string module = fieldText(s.balonList1.at(0).name);
    EXPECT_EQ(grid->item(moduleRow - 1, 0)->text(), q(("Модуль " + module).c_str()));
    EXPECT_EQ(grid->item(moduleRow - 1, 2)->text(), QString());
    // Opens the editor of a row counted from 1, replaces both editable boxes and confirms with
    // Enter. The double click returns after the editor has closed, so the grid can be checked
    // straight after a call. An empty text clears the box.
    auto edit = [&](int row, const char* designation, const char* mass) {
        ModalWatch watch(&form, [&](QWidget* editor) {
            auto* item = child<QLineEdit>(editor, "Edit1");
            EXPECT_TRUE(item->isReadOnly());
            EXPECT_EQ(accessibleName(item), QStringLiteral("Изделие"));
            EXPECT_EQ(item->text(), grid->item(row - 1, 0)->text());
            // The focus starts in the first box that can be changed.
            EXPECT_EQ(QApplication::focusWidget(), child(editor, "Edit2"));
            for (const auto& [box, text] : {std::pair{"Edit2", designation}, std::pair{"Edit3", mass}}) {
                auto* line = child<QLineEdit>(editor, box);
                retype(line, text);
                // retype sends no key for an empty text and leaves the old one selected; Delete
                // then removes it.
                if (*text == '\0')
                    QTest::keyClick(line, Qt::Key_Delete); // what was selected goes
            }
            QTest::keyClick(child(editor, "Edit3"), Qt::Key_Return);
        });
        doubleClickRow(grid, row);
        EXPECT_EQ(watch.seen, 1);
    };
    edit(moduleRow, "Модуль «МПА» № 7, 40 л", "61.5");
    EXPECT_EQ(grid->item(moduleRow - 1, 1)->text(), QStringLiteral("Модуль «МПА» № 7, 40 л"));
    EXPECT_EQ(grid->item(moduleRow - 1, 2)->text(), QStringLiteral("61.5"));
    // Emptying both boxes removes the entry from the book, while the row stays in the grid because
    // the pipe itself still exists.
    edit(2, "", ""); // the 20 mm pipe's entry goes
    EXPECT_EQ(grid->item(1, 1)->text(), QString());
    QTest::mouseClick(child<QPushButton>(&form, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.events.empty()) << (ui.texts().empty() ? "" : ui.texts().front());

    const SortamentParse onDisk = parseSortament(bytesOf(dir / kSortamentFile));
    // Stops here on a file that cannot be parsed, as the lookups below would say nothing about the
    // cause.
    ASSERT_EQ(onDisk.fault, "");
    EXPECT_EQ(findSortament(onDisk.entries, kSortamentPipe, 20, {}), nullptr);
    const SortamentRecord* saved = findSortament(onDisk.entries, kSortamentModule, 0, module);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(sortamentDesignation(*saved), "Модуль «МПА» № 7, 40 л");
    EXPECT_EQ(saved->unitMass, 61.5);
    // The equal size alone would also hold if nothing had been saved. Together with the two
    // lookups above it shows that no other entry was lost or added.
    EXPECT_EQ(onDisk.entries.size(), factorySortament().size()); // one gone, one added
}

// A damaged assortment file: the window does not open, and says why; the file stays as it is.
TEST(RefBookWindows, ADamagedAssortmentIsRefusedWithAMessage) {
    TempDir dir;
    // Written before the books are loaded, so that loading meets the damaged file. Its second line
    // has "abc" where a pipe diameter belongs, and the message must quote both the line number and
    // that text.
    ASSERT_TRUE(writeFileAtomically(dir / kSortamentFile, "VELKOR-SORTAMENT 1\npipe\tabc\tx\t1\n"));
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    EXPECT_FALSE(s.sortamentFault.empty());
    RecordingUi ui;
    TListSortament form(s, ui);
    // No modal watch is needed: the refusal comes back at once, without an event loop that waits
    // for a user.
    EXPECT_EQ(form.run(), QDialog::Rejected);
    const std::vector<std::string> texts = ui.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("поврежден (строка 2: диаметр трубы «abc» не положительное число)"),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(texts[1], "Ошибка открытия формы \"Сортамент\" !");
    // The refused file must keep its bytes, so that whatever is still readable in it can be
    // repaired by hand.
    EXPECT_EQ(bytesOf(dir / kSortamentFile), "VELKOR-SORTAMENT 1\npipe\tabc\tx\t1\n");
}

TEST(RefBookWindows, TheMenuEntryOpensTheWindowModally) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessUser);
    RecordingUi ui;
    QString caption;
    const char* className = nullptr;
    // Must be set up before the window opens, since showReferenceBook does not return until the
    // window is closed. Esc ends it.
    test::whenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        // The class name points to static data of the class and stays valid after the window is
        // gone; the caption is kept as a copy.
        className = w->metaObject()->className();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    showReferenceBook(velkor::RefBook::PipeSizes, s, ui, nullptr);
    EXPECT_EQ(caption, QStringLiteral("Типоразмеры труб"));
    EXPECT_STREQ(className, "TListDiametr");
    EXPECT_TRUE(ui.events.empty());
}

} // namespace
} // namespace velkor
