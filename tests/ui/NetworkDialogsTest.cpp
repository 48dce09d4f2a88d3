/*
 * Drives the battery, fitting and section dialogs with synthetic key and mouse events, then checks
 * both what the widgets show and what the records hold. Each dialog is built over a model that
 * refers to the test's own records, reference lists and RecordingUi, so those must be created
 * first and outlive it. RecordingUi keeps the messages and hands out the prepared answers, so no
 * real message box has to be clicked. A nested dialog blocks the click that opens it, so its
 * handler is queued with whenModalOpens before that click. The last tests go through the editor's
 * network tab and QtNetworkDialogRunner, where a dialog's result must also reach the tree, the
 * section counter and the modified flag.
 */
#include "ui/NetworkDialogs.h"

#include "UiTestSupport.h"
#include "editor/EditorTestSupport.h"

#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/UserInterface.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "ui/Add_fiting.h"
#include "ui/Controls.h"
#include "ui/Ed_batarey.h"
#include "ui/Ed_line.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velkor {
namespace {

using test::factoryState;
using test::whenModalOpens;

// A control of a window, found by its object name as the tests of every window find them.
template <class T> T* child(QWidget* window, const char* name) {
    // A wrong name is reported here but still returns null, because EXPECT does not stop the test;
    // a caller that uses the pointer at once would then crash right after the message that names
    // the control.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// An object without an accessible interface gives an empty string, so a missing name shows up as a
// failed comparison and not as a crash.
QString accessibleName(QObject* control) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(control);
    return item != nullptr ? item->text(QAccessible::Name) : QString();
}

// The labels that accessibility clients announce for a box.
QStringList accessibleLabels(QObject* control) {
    // Follows the label relations, which is a different source from the control's own name: a box
    // can have a correct name and still lack a label tied to it. No interface or no relation gives
    // an empty list.
    QStringList labels;
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(control);
    if (item != nullptr)
        for (const auto& [label, relation] : item->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
    return labels;
}

// Index 0 is the one valid zone in these tests; any other zone index lies outside the list.
std::vector<ZoneRecord> oneZone() {
    std::vector<ZoneRecord> zones(1);
    setFieldText(zones[0].name, "Зона 1");
    return zones;
}

// The click is delivered synchronously. If the button opens a modal dialog, this call returns
// after that dialog has closed, so its handler must be queued beforehand.
void click(QWidget* window, const char* button) {
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

// Types a text key by key; letters beyond ASCII come as the key events of a Russian keyboard layout.
void typeText(QWidget* box, const QString& text) {
    // The split matters because toLatin1() turns a Cyrillic letter such as U+0416 into a zero
    // character; its text would be lost, so it is sent as the text of a key event instead.
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types into a box that already has text, as a user who selects it all first.
void retype(QLineEdit* edit, const QString& text) {
    // Everything goes through key events and not setText(), so the input filters of the box take
    // part. Delete is a step of its own so that an empty `text` still clears the box, which the
    // failed-check cases rely on.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// The fitting dialog that the section dialog opens next: the type moved down `typeSteps` places from
// the nozzle, then "Сохранить".
void whenFitingDialogOpens(int typeSteps) {
    // `typeSteps` is captured by value because the handler runs later, after this function has
    // returned. The title check catches a handler that meets some other window. Passing 0 keeps
    // the nozzle, 1 gives the elbow, 2 the through tee and 4 "Сужение".
    whenModalOpens([typeSteps](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Фитинг"));
        for (int i = 0; i < typeSteps; ++i)
            QTest::keyClick(child<QComboBox>(w, "ComboBox1"), Qt::Key_Down);
        click(w, "BitBtn1");
    });
}

// --- Battery dialog ----------------------------------------------------------------------------------

TEST(TEdBatarey, ShowsTheModulesAndAsksForAHose) {
    // The reference lists come from the factory state, so the expected hose names and counts are
    // read from it and not written out here.
    AppState state = factoryState();
    RecordingUi ui;
    BatareyRecord battery;
    // The model works on `battery` itself: the hose index is written there on saving, and the
    // assertions below read it from the record. The two strings are shown as they are passed.
    BatareyDialogModel model(battery, "2ЛТ(150-25-12)", "3", state, ui);
    TEdBatarey dialog(model);
    dialog.show();
    // ASSERT and not EXPECT, since the visibility and focus checks below mean nothing for a window
    // that has not appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Батарея"));
    auto* type = child<QLineEdit>(&dialog, "Edit1");
    auto* count = child<QLineEdit>(&dialog, "Edit2");
    auto* hose = child<QComboBox>(&dialog, "ComboBox1");
    EXPECT_EQ(type->text(), QStringLiteral("2ЛТ(150-25-12)"));
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    EXPECT_TRUE(type->isReadOnly());
    EXPECT_TRUE(count->isReadOnly());
    // List positions and `rukavIndex` are the same numbers: item 1 shows the name of rukavList[1],
    // and choosing it later stores 1. A new battery has -1, which the list shows as no choice.
    ASSERT_EQ(hose->count(), static_cast<int>(state.rukavList.size()));
    EXPECT_EQ(hose->itemText(1), qtText(fieldText(state.rukavList[1].name)));
    EXPECT_EQ(hose->currentIndex(), -1);
    EXPECT_FALSE(hose->isEditable());

    // No hose: the check's message, the dialog stays open with the focus on the hose list.
    click(&dialog, "BitBtn1");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Необходимо выбрать рукав высокого давления"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), hose);
    EXPECT_EQ(battery.rukavIndex, -1);

    // From no choice (-1) the first Down goes to row 0 and the second to row 1, which is the index
    // expected in the record.
    QTest::keyClick(hose, Qt::Key_Down);
    QTest::keyClick(hose, Qt::Key_Down);
    QTest::keyClick(hose, Qt::Key_Return); // Enter saves
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(battery.rukavIndex, 1);
}

// The list starts at the stored index 2. Moving in the list must not touch the record, because the
// choice is written on saving; Esc therefore leaves 2 in place and raises no question.
TEST(TEdBatarey, EscLeavesTheHoseAsItWas) {
    AppState state = factoryState();
    RecordingUi ui;
    BatareyRecord battery;
    battery.rukavIndex = 2;
    BatareyDialogModel model(battery, "", "", state, ui);
    TEdBatarey dialog(model);
    dialog.show();
    auto* hose = child<QComboBox>(&dialog, "ComboBox1");
    EXPECT_EQ(hose->currentIndex(), 2);
    QTest::keyClick(hose, Qt::Key_Down);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(battery.rukavIndex, 2);
    EXPECT_TRUE(ui.events.empty());
}

// --- Fitting dialog ----------------------------------------------------------------------------------

TEST(TAddFiting, TheZoneStripFollowsTheType) {
    AppState state = factoryState();
    RecordingUi ui;
    const std::vector<ZoneRecord> zones = oneZone();
    std::vector<FitingUse> fitings;
    // `nullopt` asks for a new entry, whose result is read from newEntry(). An index in its place
    // edits that element of `fitings`, as the end of the next test does.
    FitingDialogModel model(fitings, std::nullopt, zones, state, ui);
    TAddFiting dialog(model);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Фитинг"));
    auto* type = child<QComboBox>(&dialog, "ComboBox1");
    auto* count = child<QLineEdit>(&dialog, "Edit1");
    auto* strip = child<QFrame>(&dialog, "Panel2");
    auto* zone = child<QComboBox>(&dialog, "ComboBox2");
    // A new entry: the nozzle, one of it, the first zone.
    ASSERT_EQ(type->count(), static_cast<int>(state.fitingList.size()));
    EXPECT_EQ(type->currentText(), QStringLiteral("Насадка"));
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_EQ(count->maxLength(), 50);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(zone->currentText(), QStringLiteral("Зона 1"));
    EXPECT_FALSE(type->isEditable());
    EXPECT_FALSE(zone->isEditable());

    // Any other type hides the strip, and the dialog becomes shorter by the strip's height.
    const int tall = dialog.height();
    // Both heights are taken while the strip is shown, since they are the base for both
    // directions: one Down must give `tall - stripHeight`, and one Up must give exactly `tall`
    // again, so repeated switching cannot make the window drift.
    const int stripHeight = strip->height();
    QTest::keyClick(type, Qt::Key_Down);
    // Lets pending layout and resize events run before the height is measured.
    QApplication::processEvents();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(dialog.height(), tall - stripHeight);
    QTest::keyClick(type, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(dialog.height(), tall);

    QTest::keyClick(type, Qt::Key_Down);
    retype(count, QStringLiteral("3"));
    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Row 1 of the list becomes fitting index 1. The zone is -1 although the strip showed "Зона 1"
    // earlier: a type other than the nozzle carries no zone, so a choice left in the hidden strip
    // must not leak into the entry.
    EXPECT_EQ(model.newEntry().fitingIndex, 1);
    EXPECT_EQ(model.newEntry().count, 3);
    EXPECT_EQ(model.newEntry().zoneIndex, -1);
    EXPECT_TRUE(ui.events.empty());
}

// Each case breaks one rule and expects one message, an open dialog and the focus on the box to
// correct.
TEST(TAddFiting, FailedChecksKeepItOpenOnTheBox) {
    struct Case {
        std::vector<FitingUse> fitings; // the section's working list
        int typeSteps;                  // moves down from the nozzle
        const char* count;
        const char* message;
        const char* focus;
    };
    // The first three numbers of FitingUse are type, count and zone. An empty count and "0" are
    // treated alike. A nozzle is refused both with count 2 and when the list already holds one. In
    // the last case the list has type 3 and the user picks type 2: the limit of one tee covers
    // both types together.
    const std::vector<Case> cases = {
        {{}, 1, "", "Необходимо указать количество фитингов", "Edit1"},
        {{}, 1, "0", "Необходимо указать количество фитингов", "Edit1"},
        {{}, 0, "2", "Участок может иметь только 1 насадку", "Edit1"},
        {{FitingUse{0, 1, 0, {}, 0}}, 0, "1", "Участок может иметь только 1 насадку", "Edit1"},
        {{FitingUse{3, 1, -1, {}, 0}}, 2, "1", "Участок может иметь только 1 тройник", "Edit1"},
    };
    AppState state = factoryState();
    const std::vector<ZoneRecord> zones = oneZone();
    for (const Case& c : cases) {
        RecordingUi ui;
        // A fresh copy for each case, because the model refers to the list it is given; the size
        // check below then shows that a refused entry was not added.
        std::vector<FitingUse> fitings = c.fitings;
        FitingDialogModel model(fitings, std::nullopt, zones, state, ui);
        TAddFiting dialog(model);
        dialog.show();
        for (int i = 0; i < c.typeSteps; ++i)
            QTest::keyClick(child<QComboBox>(&dialog, "ComboBox1"), Qt::Key_Down);
        retype(child<QLineEdit>(&dialog, "Edit1"), QString::fromUtf8(c.count));
        click(&dialog, "BitBtn1");
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message}) << c.count;
        EXPECT_TRUE(dialog.isVisible()) << c.count;
        // Looked up as a plain QWidget so that the comparison does not depend on which kind of
        // control the case names.
        EXPECT_EQ(dialog.focusWidget(), child<QWidget>(&dialog, c.focus)) << c.count;
        EXPECT_EQ(fitings.size(), c.fitings.size());
    }

    // A nozzle whose zone lies outside the zone list: the zone must be chosen again.
    RecordingUi ui;
    // Zone 7 does not exist in a list of one, so the zone box opens with no choice (-1) and not
    // with a wrong zone. The 0 passed to the model selects this element for editing.
    std::vector<FitingUse> fitings = {FitingUse{0, 1, 7, {}, 0}};
    FitingDialogModel model(fitings, 0, zones, state, ui);
    TAddFiting dialog(model);
    dialog.show();
    auto* zone = child<QComboBox>(&dialog, "ComboBox2");
    EXPECT_EQ(zone->currentIndex(), -1);
    click(&dialog, "BitBtn1");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Необходимо указать зону"});
    EXPECT_EQ(dialog.focusWidget(), zone);
    // One Down goes from -1 to 0. Saving then replaces the 7 in the list's own element, so an edit
    // needs no newEntry().
    QTest::keyClick(zone, Qt::Key_Down);
    click(&dialog, "BitBtn1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fitings[0].zoneIndex, 0);
}

// --- Section dialog ----------------------------------------------------------------------------------

// A section dialog on a new section numbered 2 of an object with one zone.
struct SectionDialogFixture {
    // Members are destroyed in reverse order, so the dialog goes before the model, and the model
    // before the state, messages and zones it works with. Keep this order when adding members.
    AppState state = factoryState();
    RecordingUi ui;
    std::vector<ZoneRecord> zones = oneZone();
    // Not owned. Null means a new section, which is fetched with takeNewSection(); otherwise the
    // caller's section is edited in place and must outlive the fixture.
    SectionRecord* edited = nullptr;
    std::unique_ptr<SectionDialogModel> model;
    std::unique_ptr<TEdLine> dialog;

    explicit SectionDialogFixture(SectionRecord* section = nullptr) : edited(section) {
        model = std::make_unique<SectionDialogModel>(edited, 2, zones, state, ui);
        // prepare() has to succeed before the dialog is built on the model. EXPECT is used because
        // the ASSERT macros contain a return that does not compile in a constructor.
        EXPECT_TRUE(model->prepare());
        dialog = std::make_unique<TEdLine>(*model, ui);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QLineEdit* name() { return child<QLineEdit>(dialog.get(), "Edit1"); }
    QLineEdit* length() { return child<QLineEdit>(dialog.get(), "Edit2"); }
    QLineEdit* height() { return child<QLineEdit>(dialog.get(), "Edit3"); }
    QComboBox* diameter() { return child<QComboBox>(dialog.get(), "ComboBox1"); }
    QTableWidget* grid() { return child<QTableWidget>(dialog.get(), "StringGrid1"); }
    // A cell without an item and a cell with empty text both read as an empty string, so the tests
    // do not depend on how the blank row is filled.
    QString cell(int row, int column) {
        QTableWidgetItem* item = grid()->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
};

// Follows one new section from its defaults through typing, list moves and nested fitting dialogs
// to the saved record. The steps build on each other: the values typed early are the ones compared
// at the end.
TEST(TEdLine, ANewSectionIsTypedAndSaved) {
    SectionDialogFixture f;
    EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("Участок"));
    EXPECT_EQ(f.name()->text(), QStringLiteral("Участок №2"));
    EXPECT_EQ(f.name()->maxLength(), 30);
    EXPECT_EQ(f.length()->text(), QString());
    EXPECT_EQ(f.height()->text(), QStringLiteral("0"));
    EXPECT_EQ(f.diameter()->currentText(), QString());
    EXPECT_TRUE(f.diameter()->isEditable());
    ASSERT_EQ(f.diameter()->count(), static_cast<int>(f.state.diametrList.size()));
    for (int i = 0; i < f.diameter()->count(); ++i)
        EXPECT_EQ(f.diameter()->itemText(i),
                  qtText(numberText(f.state.diametrList[static_cast<std::size_t>(i)].diameter)));
    // The grid: its two columns under their headers, one empty row.
    QTableWidget* grid = f.grid();
    // Must hold before the header items below are dereferenced.
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Фитинг"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Кол-во"));
    EXPECT_TRUE(grid->horizontalHeaderItem(1)->font().bold());
    EXPECT_EQ(grid->columnWidth(0), 237);
    EXPECT_EQ(grid->columnWidth(1), 64);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    // An empty fitting list is shown as one blank row, so a row count of 1 alone does not say that
    // there is a fitting; the cell text has to be checked with it.
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(f.cell(0, 0), QString());
    EXPECT_EQ(f.dialog->minimumSize(), f.dialog->maximumSize()); // a fixed-size dialog, centred
    const QRect frame = f.dialog->geometry();
    const QRect screen = f.dialog->screen()->availableGeometry();
    // One pixel of tolerance covers the rounding of the half. With a screen 1920 wide and a dialog
    // 401 wide, the free space is 1519 and its half is 759 or 760, depending on how it is rounded.
    EXPECT_LE(std::abs(frame.left() - screen.left() - (screen.width() - frame.width()) / 2), 1);
    EXPECT_LE(std::abs(frame.top() - screen.top() - (screen.height() - frame.height()) / 2), 1);

    // A comma is refused with the message; the rest stays.
    f.length()->setFocus();
    // The keys arrive one by one: "4" is taken, the comma is refused with one message and one
    // beep, and "5" is then appended at the cursor. That gives "45" with the cursor at 2.
    QTest::keyClicks(f.length(), "4,5");
    EXPECT_EQ(f.length()->text(), QStringLiteral("45"));
    EXPECT_EQ(f.length()->cursorPosition(), 2);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kDecimalMessage});
    EXPECT_EQ(f.ui.beeps(), 1);
    // The third decimal is dropped while typing, not rounded: "4.555" becomes "4.55", and 4.55 is
    // what is saved. The height box, in contrast to a plain positive number, has to accept a minus
    // sign.
    retype(f.length(), QStringLiteral("4.555"));
    EXPECT_EQ(f.length()->text(), QStringLiteral("4.55"));
    retype(f.height(), QStringLiteral("-1.5"));
    // The diameter from the list of pipe sizes, moved to with the arrow key.
    f.diameter()->setFocus();
    // The box starts without a choice, so two Downs reach the second pipe size, which is 20 in the
    // factory list.
    QTest::keyClick(f.diameter(), Qt::Key_Down);
    QTest::keyClick(f.diameter(), Qt::Key_Down);
    EXPECT_EQ(f.diameter()->currentText(), QStringLiteral("20"));
    // The spaces are there on purpose: the saved name is expected without them.
    retype(f.name(), QStringLiteral("  Отвод на склад  "));
    // Drops the comma message and its beep, so that the empty event list checked after saving
    // speaks for the fitting commands and the save alone.
    f.ui.clear();

    // Two elbows added one at a time make one row with the count 2; the nozzle a second row.
    whenFitingDialogOpens(1);
    click(f.dialog.get(), "SpeedButton1");
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("Угольник 90 град."));
    EXPECT_EQ(f.cell(0, 1), QStringLiteral("1"));
    // textAlignment() also holds vertical bits; the mask leaves the horizontal part for the
    // comparison.
    EXPECT_EQ(grid->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    whenFitingDialogOpens(1);
    click(f.dialog.get(), "SpeedButton1");
    // The second elbow is added to the existing row, 1 + 1 = 2, and no new row appears. The nozzle
    // is another type and so gets row 1.
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(f.cell(0, 1), QStringLiteral("2"));
    whenFitingDialogOpens(0);
    click(f.dialog.get(), "SpeedButton1");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(f.cell(1, 0), QStringLiteral("Насадка"));
    EXPECT_EQ(grid->currentRow(), 1); // the added row is selected

    // Enter in a box saves, in the diameter list's text as well.
    QTest::keyClick(f.diameter(), Qt::Key_Return);
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(f.ui.events.empty());
    // Hands the finished section over to the caller. The test must own it before reading it, and
    // null here would mean that nothing was saved.
    std::unique_ptr<SectionRecord> section = f.model->takeNewSection();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->number, 2);
    EXPECT_EQ(fieldText(section->name), "Отвод на склад");
    // Exact comparison is fine here: the typed text and the literal denote the same decimal number
    // and are expected to convert to the same double.
    EXPECT_EQ(section->length, 4.55);
    EXPECT_EQ(section->heightDiff, -1.5);
    EXPECT_EQ(section->diameter, 20.0);
    ASSERT_TRUE(section->fittings);
    ASSERT_EQ(section->fittings->size(), 2u);
    // The merged row is one entry with count 2, so three dialog runs leave two entries. The nozzle
    // keeps zone 0, the first zone, which its dialog offered by default.
    EXPECT_EQ(section->fittings->at(0).count, 2);
    EXPECT_EQ(section->fittings->at(1).fitingIndex, 0);
    EXPECT_EQ(section->fittings->at(1).zoneIndex, 0);
}

TEST(TEdLine, FailedChecksFocusTheirBox) {
    struct Case {
        const char* name;
        const char* length;
        const char* diameter;
        const char* message;
        const char* focus;
    };
    // A name of spaces counts as empty, and a length of "0" counts as missing. The other boxes of
    // each case are valid, so the one message can come from no other check.
    const Case cases[] = {
        {"   ", "1", "20", "Необходимо указать наименование участка", "Edit1"},
        {"Участок №2", "", "20", "Необходимо указать длину участка", "Edit2"},
        {"Участок №2", "0", "20", "Необходимо указать длину участка", "Edit2"},
        {"Участок №2", "1", "", "Необходимо указать диаметр трубопровода", "ComboBox1"},
    };
    for (const Case& c : cases) {
        SectionDialogFixture f;
        retype(f.name(), QString::fromUtf8(c.name));
        retype(f.length(), QString::fromUtf8(c.length));
        retype(f.diameter()->lineEdit(), QString::fromUtf8(c.diameter));
        // Starts from a box that no case expects, so the focus can be right afterwards only if the
        // failed check moved it.
        f.height()->setFocus();
        click(f.dialog.get(), "BitBtn1");
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_TRUE(f.dialog->isVisible()) << c.message;
        // The diameter list is editable, so the focus may be reported on the list or on its text
        // part. The text part is accepted just for the case that expects "ComboBox1".
        QWidget* focused = f.dialog->focusWidget();
        EXPECT_TRUE(focused == child<QWidget>(f.dialog.get(), c.focus) ||
                    focused == f.diameter()->lineEdit() && std::string(c.focus) == "ComboBox1")
            << c.message;
        // A refused save must leave no half-filled section behind for the caller to take.
        EXPECT_EQ(f.model->takeNewSection(), nullptr);
    }

    // A node (two continuations) without a tee: the grid takes the focus.
    SectionRecord node;
    node.number = 3;
    setFieldText(node.name, "Участок №3");
    node.length = 2;
    node.diameter = 25;
    // The continuations are optional and have to be created before sections can be added. Two
    // empty ones are enough to make this a node; the node owns them.
    node.children.emplace();
    node.children->push_back(std::make_unique<SectionRecord>());
    node.children->push_back(std::make_unique<SectionRecord>());
    SectionDialogFixture f(&node);
    click(f.dialog.get(), "BitBtn1");
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{"Узел должен иметь тройник"});
    EXPECT_EQ(f.dialog->focusWidget(), f.grid());
    // Two steps down give the through tee. The dialog stayed open after the refusal, so the same
    // window can be completed and saved, and the tee lands in `node` itself.
    whenFitingDialogOpens(2);
    click(f.dialog.get(), "SpeedButton1");
    click(f.dialog.get(), "BitBtn1");
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    ASSERT_TRUE(node.fittings);
    EXPECT_EQ(node.fittings->at(0).fitingIndex, 2);
}

// One section is shared by the three blocks, so their order matters: the first two must leave it
// unchanged, and the third saves into it.
TEST(TEdLine, ClosingAsksOnlyAfterFittingCommands) {
    SectionRecord section;
    section.number = 4;
    section.length = 3;
    section.diameter = 25;
    setFieldText(section.name, "Участок №4");
    {
        // Only a box changed: Esc closes without a question and the section stays as it was.
        SectionDialogFixture f(&section);
        EXPECT_EQ(f.length()->text(), QStringLiteral("3"));
        EXPECT_EQ(f.diameter()->currentText(), QStringLiteral("25"));
        retype(f.length(), QStringLiteral("9"));
        QTest::keyClick(f.diameter(), Qt::Key_Escape);
        EXPECT_FALSE(f.dialog->isVisible());
        EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(f.ui.events.empty());
        // The typed 9 was dropped without a question: a changed box alone does not count as a
        // change worth asking about.
        EXPECT_EQ(section.length, 3.0);
    }
    {
        // After a fitting was added: Cancel stays, No closes and keeps the section.
        SectionDialogFixture f(&section);
        whenFitingDialogOpens(4);
        click(f.dialog.get(), "SpeedButton1");
        EXPECT_EQ(f.cell(0, 0), QStringLiteral("Сужение"));
        // One answer is used for each question, in this order: Cancel for the exit button, then No
        // for the close box. Both ways out must therefore ask the same question.
        f.ui.answers = {Answer::Cancel, Answer::No};
        click(f.dialog.get(), "BitBtn2");
        EXPECT_TRUE(f.dialog->isVisible());
        // close() returns true when the window accepted the close event, so the answer No does not
        // hold it open.
        EXPECT_EQ(f.dialog->close(), true); // the close box
        EXPECT_FALSE(f.dialog->isVisible());
        EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>(2, "Сохранить изменения ?"));
        // The added fitting lived in the dialog's working list; the section did not even get an
        // empty list.
        EXPECT_FALSE(section.fittings);
    }
    {
        // Yes saves, but only when the checks pass.
        SectionDialogFixture f(&section);
        whenFitingDialogOpens(1);
        click(f.dialog.get(), "SpeedButton1");
        // Breaks the length so that the first Yes runs into a failed check. The dialog must then
        // stay open with the focus on that box, as if the save button had been pressed.
        retype(f.length(), QString());
        f.ui.answers = {Answer::Yes, Answer::Yes};
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        EXPECT_TRUE(f.dialog->isVisible());
        EXPECT_EQ(f.dialog->focusWidget(), f.length());
        retype(f.length(), QStringLiteral("6.25"));
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
        // The order shows the whole path: question, Yes, failed check; then the length is
        // corrected, and the second Esc asks again and saves. Two questions use up the two
        // answers.
        EXPECT_EQ(f.ui.texts(),
                  (std::vector<std::string>{"Сохранить изменения ?", "Необходимо указать длину участка",
                                            "Сохранить изменения ?"}));
        EXPECT_EQ(section.length, 6.25);
        ASSERT_TRUE(section.fittings);
        EXPECT_EQ(section.fittings->at(0).fitingIndex, 1);
    }
}

// The section starts with two elbows in row 0 and one "Сужение" in row 1. Each step works on the
// rows the previous one left.
TEST(TEdLine, ChangeAndDeleteWorkOnTheSelectedRow) {
    SectionRecord section;
    section.number = 5;
    section.length = 1;
    section.diameter = 20;
    setFieldText(section.name, "Участок №5");
    section.fittings = std::vector<FitingUse>{FitingUse{1, 2, -1, {}, 0}, FitingUse{4, 1, -1, {}, 0}};
    SectionDialogFixture f(&section);
    ASSERT_EQ(f.grid()->rowCount(), 2);

    // A double click on the second row opens it: the type moved from "Сужение" back to the nozzle.
    whenModalOpens([](QWidget* w) {
        // The dialog opens filled from the row, here type 4, which has no zone strip. The handler
        // changes the count from 1 to 3, and the grid cell is checked for it afterwards.
        auto* type = child<QComboBox>(w, "ComboBox1");
        EXPECT_EQ(type->currentText(), QStringLiteral("Сужение"));
        EXPECT_FALSE(child<QFrame>(w, "Panel2")->isVisible());
        retype(child<QLineEdit>(w, "Edit1"), QStringLiteral("3"));
        click(w, "BitBtn1");
    });
    QTableWidget* grid = f.grid();
    // Item views take mouse events on the viewport, and visualItemRect() gives viewport
    // coordinates, so both clicks must go there and not to the grid itself.
    const QRect second = grid->visualItemRect(grid->item(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("3"));

    // "Изменить" on the first row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    // The count 2 shown at the start proves that the button opened row 0 and not the row edited
    // before.
    whenModalOpens([](QWidget* w) {
        EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("2"));
        retype(child<QLineEdit>(w, "Edit1"), QStringLiteral("5"));
        click(w, "BitBtn1");
    });
    click(f.dialog.get(), "SpeedButton2");
    EXPECT_EQ(f.cell(0, 1), QStringLiteral("5"));

    // "Удалить" asks; No keeps the row, Yes removes it; the last one leaves an empty row.
    f.ui.answers = {Answer::No, Answer::Yes, Answer::Yes};
    click(f.dialog.get(), "SpeedButton3");
    EXPECT_EQ(grid->rowCount(), 2);
    click(f.dialog.get(), "SpeedButton3");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("Сужение"));
    click(f.dialog.get(), "SpeedButton3");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(f.cell(0, 0), QString());
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>(3, "Удалить запись ?"));
    // On the empty list neither command does anything.
    click(f.dialog.get(), "SpeedButton3");
    click(f.dialog.get(), "SpeedButton2");
    EXPECT_EQ(f.ui.texts().size(), 3u);

    click(f.dialog.get(), "BitBtn1");
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    // Deleting all fittings saves an empty list, which is not the same as a list that is not set.
    ASSERT_TRUE(section.fittings);
    EXPECT_TRUE(section.fittings->empty());
}

// Tab from `order[0]` visits the controls in the order given, and goes round to the first again.
void expectTabOrder(QWidget* window, const std::vector<const char*>& order) {
    // `order` must not be empty. The focus is set explicitly, so the check does not depend on
    // where the dialog opened.
    child<QWidget>(window, order[0])->setFocus();
    // The loop runs one step past the last name, and the remainder wraps it. With four names, i =
    // 4 gives 4 % 4 = 0, so the last Tab must come back to the first control.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        // Sent to the control that has the focus now, because Tab moves on from there.
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QWidget* focused = window->focusWidget();
        QWidget* expected = child<QWidget>(window, order[i % order.size()]);
        // An editable list takes the focus in its text part.
        EXPECT_TRUE(focused == expected || focused->parentWidget() == expected) << order[i % order.size()];
    }
}

// The fitting dialog is checked twice, since its tab round depends on the chosen type.
TEST(NetworkDialogs, TabGoesFromTopToBottom) {
    AppState state = factoryState();
    RecordingUi ui;
    const std::vector<ZoneRecord> zones = oneZone();
    std::vector<FitingUse> fitings;
    FitingDialogModel fitingModel(fitings, std::nullopt, zones, state, ui);
    TAddFiting fiting(fitingModel);
    fiting.show();
    // The dialog opens on the type; the zone strip is in the round while it is shown.
    EXPECT_EQ(fiting.focusWidget(), child<QWidget>(&fiting, "ComboBox1"));
    expectTabOrder(&fiting, {"ComboBox1", "Edit1", "ComboBox2", "BitBtn1", "BitBtn2"});
    // The first round ended on the type list. One Down leaves the nozzle and hides the zone strip,
    // and a hidden list drops out of the tab round.
    QTest::keyClick(child<QComboBox>(&fiting, "ComboBox1"), Qt::Key_Down);
    expectTabOrder(&fiting, {"ComboBox1", "Edit1", "BitBtn1", "BitBtn2"});

    BatareyRecord battery;
    BatareyDialogModel batareyModel(battery, "", "", state, ui);
    TEdBatarey batarey(batareyModel);
    batarey.show();
    EXPECT_EQ(batarey.focusWidget(), child<QWidget>(&batarey, "ComboBox1"));
    // The type and count boxes are read-only but still in the round, so their text can be reached
    // with the keyboard. The dialog nevertheless opens on the hose list, the one thing to choose.
    expectTabOrder(&batarey, {"Edit1", "Edit2", "ComboBox1", "BitBtn1", "BitBtn2"});
}

TEST(TEdLine, TabGoesThroughTheBoxesTheGridAndTheButtons) {
    SectionDialogFixture f;
    EXPECT_EQ(f.dialog->focusWidget(), f.name()); // the dialog opens on the name
    expectTabOrder(f.dialog.get(), {"Edit1", "Edit2", "Edit3", "ComboBox1", "StringGrid1", "SpeedButton1",
                                    "SpeedButton2", "SpeedButton3", "BitBtn1", "BitBtn2"});
    // Enter on a command reached with Tab runs that command, not "Сохранить".
    auto* add = child<QPushButton>(f.dialog.get(), "SpeedButton1");
    add->setFocus();
    // Queued before Enter, which opens the fitting dialog and blocks until it closes. Had Enter
    // saved instead, the section dialog would be gone and the cell still blank.
    whenFitingDialogOpens(1);
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("Угольник 90 град."));
}

// --- Accessibility -----------------------------------------------------------------------------------

TEST(NetworkDialogs, EveryControlIsNamedForAccessibility) {
    AppState state = factoryState();
    RecordingUi ui;
    const std::vector<ZoneRecord> zones = oneZone();
    SectionRecord section;
    section.number = 2;
    section.fittings = std::vector<FitingUse>{FitingUse{1, 2, -1, {}, 0}};
    // The section is an existing one, so its own number counts and 0 is passed for the number of a
    // new one. Its single fitting gives the grid a row to read below.
    SectionDialogModel sectionModel(&section, 0, zones, state, ui);
    ASSERT_TRUE(sectionModel.prepare());
    TEdLine line(sectionModel, ui);
    std::vector<FitingUse> fitings;
    FitingDialogModel fitingModel(fitings, std::nullopt, zones, state, ui);
    TAddFiting fiting(fitingModel);
    BatareyRecord battery;
    BatareyDialogModel batareyModel(battery, "", "", state, ui);
    TEdBatarey batarey(batareyModel);

    struct Expected {
        QWidget* window;
        const char* control;
        const char* name;
    };
    const Expected expected[] = {
        {&line, "Edit1", "Наименование"},      {&line, "Edit2", "Длина"},
        {&line, "Edit3", "Разница высот"},     {&line, "ComboBox1", "Диаметр"},
        {&line, "StringGrid1", "Фитинги"},     {&line, "SpeedButton1", "Добавить"},
        {&line, "SpeedButton2", "Изменить"},   {&line, "SpeedButton3", "Удалить"},
        {&line, "BitBtn1", "Сохранить"},       {&line, "BitBtn2", "Выход"},
        {&fiting, "ComboBox1", "Тип фитинга"}, {&fiting, "Edit1", "Кол-во"},
        {&fiting, "ComboBox2", "Зона"},        {&fiting, "BitBtn1", "Сохранить"},
        {&fiting, "BitBtn2", "Выход"},         {&batarey, "Edit1", "Тип балона"},
        {&batarey, "Edit2", "Кол-во"},         {&batarey, "ComboBox1", "Рукав высокого давления"},
        {&batarey, "BitBtn1", "Сохранить"},    {&batarey, "BitBtn2", "Выход"},
    };
    for (const Expected& e : expected) {
        // Found as a plain QWidget because the table mixes boxes, lists, grids and buttons; the
        // casts below then pick the checks that fit each kind.
        QWidget* control = child<QWidget>(e.window, e.control);
        const QString name = QString::fromUtf8(e.name);
        // A list is announced by its label and its chosen item; everything else by its name.
        if (qobject_cast<QComboBox*>(control) == nullptr)
            EXPECT_EQ(accessibleName(control), name) << e.control;
        // A box carries its label's text as its name and has the label as its buddy.
        if (qobject_cast<QLineEdit*>(control) != nullptr || qobject_cast<QComboBox*>(control) != nullptr) {
            EXPECT_EQ(control->accessibleName(), name) << e.control;
            // The name has no colon but the visible label does: "Длина" against "Длина:".
            // Comparing the whole list also proves that there is exactly one label.
            EXPECT_EQ(accessibleLabels(control), QStringList{name + QLatin1Char(':')}) << e.control;
        }
    }
    // Every box, list, grid and button of the three dialogs has a name (the text part of an editable
    // list belongs to its list).
    for (QWidget* window :
         {static_cast<QWidget*>(&line), static_cast<QWidget*>(&fiting), static_cast<QWidget*>(&batarey)})
        for (QWidget* control : window->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(control) && !qobject_cast<QComboBox*>(control->parentWidget())) ||
                qobject_cast<QComboBox*>(control) || qobject_cast<QPushButton*>(control) ||
                qobject_cast<QTableWidget*>(control))
                EXPECT_FALSE(control->accessibleName().isEmpty() && accessibleName(control).isEmpty())
                    << control->objectName().toStdString();

    // The grid's cells and headers reach accessibility clients.
    QAccessibleInterface* grid =
        QAccessible::queryAccessibleInterface(child<QTableWidget>(&line, "StringGrid1"));
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The header is not counted as a row. The single row is the one fitting, with its type in
    // column 0 and its count in column 1.
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->columnCount(), 2);
    ASSERT_NE(table->cellAt(0, 0), nullptr);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Угольник 90 град."));
    EXPECT_EQ(table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("2"));
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("Кол-во"));
}

// --- The network tab through the real dialogs -------------------------------------------------------

// An object calculated with the 25 l module: three modules, so its network starts with the collector.
struct EditorFixture {
    // The editor refers to the state and the messages, and the runner refers to the messages, so
    // both must be declared after them.
    AppState state = factoryState();
    RecordingUi ui;
    ObjectEditorModel editor{state, ui};
    QtNetworkDialogRunner dialogs{ui, nullptr};

    EditorFixture() {
        // The steps depend on each other: the object's data is typed first, then the module is
        // chosen, then the mass calculation creates the network that collector() reads. Whatever
        // this setup reported is cleared, so a test starts with no events.
        EXPECT_TRUE(editor.open(nullptr, test::kToday));
        test::typeNewObject(editor);
        editor.chooseModule(0);
        EXPECT_TRUE(editor.calculateMass());
        ui.clear();
    }
    NetworkTabModel& tab() { return editor.networkTab(); }
    // Looked up in the working copy on each call. It needs the calculated network; `at(0)` throws
    // if there is no section.
    SectionRecord& collector() { return *editor.workingCopy().network->sections->at(0); }
};

// Builds the tree from top to bottom, one dialog at a time. Node 0 is the battery, node 1 the
// collector, and the added section becomes node 2; editClick and addClick act on the selected
// node, hence the select() before each.
TEST(QtNetworkDialogRunner, BuildsTheNetworkThroughTheDialogs) {
    EditorFixture f;
    ASSERT_EQ(f.collector().number, kCollectorNumber);

    // The battery: the second hose.
    f.tab().select(0);
    whenModalOpens([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Батарея"));
        EXPECT_EQ(child<QLineEdit>(w, "Edit2")->text(), QStringLiteral("3"));
        auto* hose = child<QComboBox>(w, "ComboBox1");
        QTest::keyClick(hose, Qt::Key_Down);
        QTest::keyClick(hose, Qt::Key_Down);
        click(w, "BitBtn1");
    });
    f.tab().editClick(f.dialogs);
    EXPECT_EQ(f.editor.workingCopy().network->rukavIndex, 1);
    // The stored index must also show up in the tree, so the node's text has to be rebuilt after
    // the dialog closes.
    EXPECT_NE(f.tab().nodes()[0].text.find(", рукав: " + fieldText(f.state.rukavList[1].name)),
              std::string::npos);

    // The collector: its length and a pipe size typed.
    f.tab().select(1);
    whenModalOpens([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Коллектор"));
        retype(child<QLineEdit>(w, "Edit2"), QStringLiteral("1.5"));
        // Typed into the text part of the list, since a pipe size may be entered as well as
        // picked.
        retype(child<QComboBox>(w, "ComboBox1")->lineEdit(), QStringLiteral("32"));
        click(w, "BitBtn1");
    });
    f.tab().editClick(f.dialogs);
    EXPECT_EQ(f.collector().length, 1.5);
    EXPECT_EQ(f.collector().diameter, 32.0);

    // "Выход" on a new section adds nothing and keeps its number for the next one.
    f.tab().select(1);
    whenModalOpens([](QWidget* w) {
        retype(child<QLineEdit>(w, "Edit2"), QStringLiteral("8"));
        click(w, "BitBtn2");
    });
    f.tab().addClick(f.dialogs);
    // A list that is not set and an empty list are both accepted; what counts is that no section
    // was added.
    EXPECT_FALSE(f.collector().children && !f.collector().children->empty());
    EXPECT_EQ(f.editor.nextSectionNumber(), 1);

    // Section No. 1 below the collector with a through tee and the zone's nozzle.
    f.tab().select(1);
    whenModalOpens([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Участок"));
        EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Участок №1"));
        retype(child<QLineEdit>(w, "Edit2"), QStringLiteral("4.5"));
        retype(child<QComboBox>(w, "ComboBox1")->lineEdit(), QStringLiteral("20"));
        // Each fitting handler is queued from inside the section dialog's handler, right before
        // the click that needs it. Queuing both at once would not tie them to their clicks.
        whenFitingDialogOpens(2);
        click(w, "SpeedButton1");
        whenFitingDialogOpens(0);
        click(w, "SpeedButton1");
        click(w, "BitBtn1");
    });
    f.tab().addClick(f.dialogs);
    EXPECT_TRUE(f.ui.events.empty()) << f.ui.texts().front();
    ASSERT_TRUE(f.collector().children);
    ASSERT_EQ(f.collector().children->size(), 1u);
    // Refers to the section inside the network, so it is valid as long as the network is not
    // rebuilt.
    const SectionRecord& added = *f.collector().children->at(0);
    EXPECT_EQ(added.number, 1);
    ASSERT_TRUE(added.fittings);
    ASSERT_EQ(added.fittings->size(), 2u);
    EXPECT_EQ(added.fittings->at(0).fitingIndex, kThroughTeeFiting);
    EXPECT_EQ(added.fittings->at(1).fitingIndex, kNozzleFiting);
    EXPECT_EQ(added.fittings->at(1).zoneIndex, 0);
    ASSERT_EQ(f.tab().nodes().size(), 3u);
    EXPECT_EQ(f.tab().nodes()[2].text, "Участок №1  -  длина: 4.5 м,  диаметр: 20 мм,  фитинги: bn - Зона 1");
    // The new node becomes the selected one, although the collector was selected before the
    // command. The counter moves from 1 to 2 only now, after a section was really added.
    EXPECT_EQ(f.tab().selected(), 2u);
    EXPECT_EQ(f.editor.nextSectionNumber(), 2);
    EXPECT_TRUE(f.editor.modified());
}

TEST(QtNetworkDialogRunner, ASectionDialogThatCannotBePreparedDoesNotOpen) {
    AppState state = factoryState();
    RecordingUi ui;
    const std::vector<ZoneRecord> zones = oneZone();
    SectionRecord section;
    section.number = 2;
    section.fittings = std::vector<FitingUse>{FitingUse{42, 1, -1, {}, 0}}; // no such fitting type
    SectionDialogModel model(&section, 0, zones, state, ui);
    QtNetworkDialogRunner runner(ui, nullptr);
    // A dialog that opened would run its event loop and meet this check at once.
    bool opened = false;
    // The timer is tied to this object, so it cannot fire after the test has ended and write to a
    // local variable that no longer exists.
    QObject guard;
    QTimer::singleShot(0, &guard, [&opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Closing the dialog as well lets a wrong opening end in a failed check and not in a
            // test that hangs in the dialog's event loop.
            opened = true;
            dialog->accept();
        }
    });
    EXPECT_FALSE(runner.runSectionDialog(model));
    // Runs the pending timer now. Without this step `opened` would be false simply because the
    // timer had not fired yet.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    // The refusal gives two messages, the reason and then the form's own error. The record keeps
    // its unknown type 42 and is not repaired silently.
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts()[1], "Ошибка открытия формы \"Участок\" !");
    EXPECT_EQ(section.fittings->at(0).fitingIndex, 42);
}

TEST(QtNetworkDialogRunner, PipeSizesComeFromTheReferenceList) {
    EditorFixture f;
    // Opens the collector's dialog, copies the offered sizes and leaves with the exit button.
    // `sizes` can be filled by reference because editClick() returns after the dialog has closed.
    auto offered = [&f] {
        QStringList sizes;
        f.tab().select(1);
        whenModalOpens([&sizes](QWidget* w) {
            auto* combo = child<QComboBox>(w, "ComboBox1");
            for (int i = 0; i < combo->count(); ++i)
                sizes << combo->itemText(i);
            click(w, "BitBtn2");
        });
        f.tab().editClick(f.dialogs);
        return sizes;
    };
    const QStringList before = offered();
    EXPECT_EQ(before.size(), static_cast<int>(f.state.diametrList.size()));
    EXPECT_FALSE(before.contains(QStringLiteral("42.5")));

    // A pipe size added to the reference list is offered the next time the dialog opens, in list order.
    f.state.diametrList.push_back(DiametrRecord{42.5});
    const QStringList after = offered();
    ASSERT_EQ(after.size(), before.size() + 1);
    // The old sizes keep their order and 42.5 comes last, so the list is offered as stored and is
    // not sorted.
    EXPECT_EQ(after.mid(0, before.size()), before);
    EXPECT_EQ(after.back(), QStringLiteral("42.5"));

    // Chosen from the list, it becomes the collector's diameter.
    f.tab().select(1);
    whenModalOpens([](QWidget* w) {
        auto* combo = child<QComboBox>(w, "ComboBox1");
        combo->setFocus();
        // As many steps as there are sizes are enough from any start, because Down stops at the
        // last row. From no choice, three sizes would give rows 0, 1 and 2.
        for (int i = 0; i < combo->count(); ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        // Gives the collector a length too, because a missing one would stop the save.
        retype(child<QLineEdit>(w, "Edit2"), QStringLiteral("2"));
        click(w, "BitBtn1");
    });
    f.tab().editClick(f.dialogs);
    EXPECT_EQ(f.collector().diameter, 42.5);
}

} // namespace
} // namespace velkor
