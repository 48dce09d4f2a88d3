/*
 * Drives the zone parameters dialog by keyboard and mouse and checks what it shows, refuses and
 * writes back. ZoneDialog sets up two zone records, a model editing the first and the form over
 * that model; model and form share one recording interface, so messages and beeps can be read in
 * one place. Typed text is filtered key by key, and the records change only when a save passes its
 * checks. A refused save leaves the form open with the focus on the box at fault. The record holds
 * the area of all nozzles together, while the box shows that of one.
 */
#include "ui/Unit10.h"

#include "EditorUiSupport.h"
#include "core/File1.h"
#include "editor/ObjectEditorModel.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace velkor {
namespace {

using test::child;
using test::retype;

// Two zones; the dialog edits the first: 3 nozzles of 0.0001 m2 each, group 0; the other is in group 2.
struct ZoneDialog {
    // Fills the records before the model is built, since the form opens on their values. The wait
    // for an active window is needed because the tests check keyboard focus, which an inactive
    // window does not have.
    explicit ZoneDialog(int accessLevel) {
        zones[0].nozzleCount = 3;
        // The total for three nozzles, so the area box shows 0.0003 / 3 = 0.0001.
        zones[0].nozzleArea = 0.0003;
        // The highest group in use decides how many the list offers: with 2 here it offers three.
        zones[1].group = 2;
        model = std::make_unique<ZoneParamsDialogModel>(zones, 0, accessLevel, ui);
        form = std::make_unique<TForm10>(*model, ui);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QLineEdit* count() { return child<QLineEdit>(*form, "Edit1"); }
    QLineEdit* area() { return child<QLineEdit>(*form, "Edit2"); }
    QComboBox* group() { return child<QComboBox>(*form, "ComboBox1"); }
    QLineEdit* pressureLimit() { return child<QLineEdit>(*form, "Edit3"); }
    QLineEdit* openArea() { return child<QLineEdit>(*form, "Edit4"); }
    void save() { QTest::mouseClick(child<QPushButton>(*form, "BitBtn1"), Qt::LeftButton); }

    std::vector<ZoneRecord> zones = std::vector<ZoneRecord>(2);
    RecordingUi ui;
    // The form works on this model by reference; being declared after it, the form is destroyed
    // first.
    std::unique_ptr<ZoneParamsDialogModel> model;
    std::unique_ptr<TForm10> form;
};

TEST(TForm10, OpensOnTheZone) {
    ZoneDialog d(kAccessUser);
    EXPECT_EQ(d.form->windowTitle(), QStringLiteral("Параметры зоны"));
    EXPECT_EQ(d.count()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.area()->text(), QStringLiteral("0.0001"));
    ASSERT_EQ(d.group()->count(), 3); // groups 1..k+1 with k = 2
    EXPECT_EQ(d.group()->itemText(2), QStringLiteral("Группа 3"));
    // Group 0 means that none is chosen. Otherwise the index is one below the group number, so
    // index 1 stands for group 2.
    EXPECT_EQ(d.group()->currentIndex(), -1);
    EXPECT_EQ(d.form->minimumSize(), d.form->maximumSize()); // not resizable
}

TEST(TForm10, UserLevelKeepsTheAreaOfOneNozzle) {
    ZoneDialog d(kAccessUser);
    EXPECT_FALSE(d.area()->isEnabled());
    // The disabled area box is drawn in the information colour.
    EXPECT_EQ(d.area()->palette().color(QPalette::Disabled, QPalette::Base),
              d.area()->palette().color(QPalette::Active, QPalette::ToolTipBase));
    // Only the count is changed; the area of one nozzle stays at 0.0001, so the total has to be
    // worked out again on saving.
    retype(d.count(), QStringLiteral("5"));
    d.group()->setCurrentIndex(1);
    d.save();
    EXPECT_FALSE(d.form->isVisible());
    EXPECT_EQ(d.form->result(), QDialog::Accepted);
    EXPECT_EQ(d.zones[0].nozzleCount, 5);
    EXPECT_EQ(d.zones[0].group, 2);
    // 5 nozzles of 0.0001 each. The tolerance allows for rounding in the division and
    // multiplication.
    EXPECT_NEAR(d.zones[0].nozzleArea, 0.0005, 1e-15);
}

TEST(TForm10, AdministratorSetsTheArea) {
    ZoneDialog d(kAccessAdmin);
    ASSERT_TRUE(d.area()->isEnabled());
    // Only the refused key is lost and the typing goes on, so the digits on both sides of the
    // comma run together.
    retype(d.area(), QStringLiteral("0,00025"));
    EXPECT_EQ(d.area()->text(), QStringLiteral("000025")); // the comma refused with the message
    EXPECT_EQ(d.ui.texts(), std::vector<std::string>{kDecimalMessage});
    EXPECT_EQ(d.ui.beeps(), 1);
    retype(d.area(), QStringLiteral("0.00025"));
    retype(d.count(), QStringLiteral("2x"));
    EXPECT_EQ(d.count()->text(), QStringLiteral("2")); // silently
    // Still the one message from the comma: the count box drops a letter without a message, unlike
    // the area box.
    EXPECT_EQ(d.ui.texts().size(), 1u);
    QTest::keyClick(d.count(), Qt::Key_Return); // Enter is "Сохранить"
    EXPECT_EQ(d.form->result(), QDialog::Accepted);
    EXPECT_EQ(d.zones[0].nozzleCount, 2);
    // 2 nozzles of 0.00025 each, both values taken from the boxes as they were last typed.
    EXPECT_NEAR(d.zones[0].nozzleArea, 0.0005, 1e-15);
}

TEST(TForm10, ZeroCountIsRefusedAndEscapeLeavesTheZone) {
    ZoneDialog d(kAccessAdmin);
    // An emptied box counts as zero and is refused with the same message.
    retype(d.count(), QString());
    d.save();
    EXPECT_EQ(d.ui.texts(), std::vector<std::string>{"Кол-во насадок должно быть больше 0!"});
    EXPECT_TRUE(d.form->isVisible());
    EXPECT_TRUE(d.count()->hasFocus());
    QTest::keyClick(d.form.get(), Qt::Key_Escape);
    EXPECT_FALSE(d.form->isVisible());
    EXPECT_EQ(d.form->result(), QDialog::Rejected);
    // The box was left empty, yet the record keeps its 3: typing alone does not reach the zone,
    // and Escape discards it.
    EXPECT_EQ(d.zones[0].nozzleCount, 3);
    EXPECT_NEAR(d.zones[0].nozzleArea, 0.0003, 1e-15);
}

TEST(TForm10, AccessibleNames) {
    ZoneDialog d(kAccessUser);
    const struct {
        const char* name;
        const char* accessible;
    } controls[] = {{"Edit1", "Кол-во насадков"},
                    {"ComboBox1", "Группа"},
                    {"Edit2", "Площадь насадков"},
                    {"Edit3", "Допустимое избыточное давление, Па"},
                    {"Edit4", "Площадь открытых проемов, кв.м"},
                    {"BitBtn1", "Сохранить"},
                    {"BitBtn2", "Выход"}};
    for (const auto& c : controls) {
        // Looked up as a plain widget, because the table mixes edits, a combo box and buttons.
        QWidget* w = d.form->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.accessible)) << c.name;
    }
}

TEST(TForm10, CentredOnTheScreen) {
    std::vector<ZoneRecord> zones(1);
    zones[0].nozzleCount = 1;
    RecordingUi ui;
    ZoneParamsDialogModel model(zones, 0, kAccessAdmin, ui);
    TForm10 form(model, ui);
    // The form is not shown in this test, so its place and size must already be set once it is
    // constructed.
    EXPECT_EQ(form.geometry().center(), form.screen()->availableGeometry().center());
    EXPECT_EQ(form.size(), form.sizeHint());
}

TEST(TForm10, NegativeAreaIsRefusedOnItsBox) {
    ZoneDialog d(kAccessAdmin);
    retype(d.area(), QStringLiteral("-0.0002"));
    d.save();
    EXPECT_EQ(d.ui.texts(), std::vector<std::string>{"Площадь насадков не может быть отрицательной!"});
    EXPECT_TRUE(d.form->isVisible());
    EXPECT_TRUE(d.area()->hasFocus());
    // Compared exactly: a refused save must leave the stored number untouched, not work it out
    // again.
    EXPECT_EQ(d.zones[0].nozzleArea, 0.0003);
    // Zero passes, as before.
    d.ui.clear();
    retype(d.area(), QStringLiteral("0"));
    d.save();
    EXPECT_TRUE(d.ui.texts().empty());
    // Zero for one nozzle gives 3 * 0 = 0 for the zone, so the limit itself is accepted and only
    // values below it are refused.
    EXPECT_EQ(d.zones[0].nozzleArea, 0.0);
}

// The two inputs of the pressure-relief opening, typed as a user types them: the decimal filter with its
// message, a negative value refused on its box, Tab from the area to them, Enter to confirm.
TEST(TForm10, TheReliefOpeningsBoxes) {
    ZoneDialog d(kAccessAdmin);
    // The fixture sets neither field, so these are the values of a fresh record.
    EXPECT_EQ(d.pressureLimit()->text(), QStringLiteral("0"));
    EXPECT_EQ(d.openArea()->text(), QStringLiteral("0"));
    d.area()->setFocus();
    QTest::keyClick(d.area(), Qt::Key_Tab);
    EXPECT_TRUE(d.pressureLimit()->hasFocus());
    QTest::keyClick(d.pressureLimit(), Qt::Key_Tab);
    EXPECT_TRUE(d.openArea()->hasFocus());

    // The letter is dropped with a message and a beep, and the digits around it join into 500.
    retype(d.pressureLimit(), QStringLiteral("5x00"));
    EXPECT_EQ(d.pressureLimit()->text(), QStringLiteral("500"));
    EXPECT_EQ(d.ui.texts(), std::vector<std::string>{kDecimalMessage});
    EXPECT_EQ(d.ui.beeps(), 1);
    d.ui.clear();
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* message;
    } negatives[] = {
        {d.pressureLimit(), "-500", "Допустимое избыточное давление не может быть отрицательным!"},
        {d.openArea(), "-0.05", "Площадь открытых проемов не может быть отрицательной!"},
    };
    for (const auto& n : negatives) {
        d.ui.clear();
        // Each round puts the box back to its earlier text, so the next refusal can come only from
        // the box under test. For the pressure box that text is 500, typed above.
        const QString before = n.box->text();
        retype(n.box, QString::fromLatin1(n.typed));
        d.save();
        EXPECT_EQ(d.ui.texts(), std::vector<std::string>{n.message});
        EXPECT_TRUE(d.form->isVisible());
        EXPECT_TRUE(n.box->hasFocus()) << n.typed;
        retype(n.box, before);
    }
    // The box reads 500 again by now, but both saves were refused, so the record still holds its
    // initial 0.
    EXPECT_EQ(d.zones[0].pressureLimit, 0);
    retype(d.pressureLimit(), QStringLiteral("750.5"));
    retype(d.openArea(), QStringLiteral("0.125"));
    QTest::keyClick(d.openArea(), Qt::Key_Return);
    EXPECT_EQ(d.form->result(), QDialog::Accepted);
    EXPECT_EQ(d.zones[0].pressureLimit, 750.5);
    EXPECT_EQ(d.zones[0].openArea, 0.125);
    EXPECT_EQ(d.zones[0].nozzleArea, 0.0003); // the rest as it was
}

} // namespace
} // namespace velkor
