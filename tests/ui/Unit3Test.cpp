#include "ui/Unit3.h"

#include "CliSupport.h"
#include "EditorUiSupport.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "objects/ObjectFile.h"
#include "reports/DocxReader.h"
#include "reports/HydraulicReport.h"
#include "ui/Add_fiting.h"
#include "ui/Controls.h"
#include "ui/Ed_batarey.h"
#include "ui/Ed_line.h"
#include "ui/SchematicView.h"
#include "ui/Unit10.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace velkor {
namespace {

using test::child;
using test::retype;

// The tabs of the editor in the tab control.
constexpr int kContractTab = 0;
constexpr int kObjectTab = 1;
// Hiding a tab in a QTabWidget does not renumber the others, so this index holds whether the tab
// is visible or not. The accessibility test also uses it as the child number of the tab in the tab
// bar.
constexpr int kSectionsTab = 2;

// An object saved with valid results: the editor must open it stale.
ObjectEntry storedObject() {
    ObjectEntry e;
    setFieldText(e.header.contractNo, "17/24");
    setFieldText(e.header.contractDate, "05.03.2024");
    setFieldText(e.header.customer, "ООО \"Заказчик\"");
    setFieldText(e.header.objectName, "Склад");
    // The index counts from 0, so 2 is the third agent, the one the drop-down box must show.
    e.header.agentIndex = 2;
    e.header.t0 = 20;
    // Both done flags are set and the result fields below are filled, so that a test can tell
    // results dropped on opening from results that were never there.
    e.header.massDone = 1;
    e.header.hydraulicsDone = 1;
    e.header.totalMass = 123.456;
    e.header.moduleCount = 3;
    e.header.pipeResidue = 1.75;
    e.header.fillRatio = 0.68;
    e.header.dischargeTimeNorm = 30;
    e.header.massConcentrationNorm = 6;
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.length = z.width = z.height = 2;
    z.nozzleCount = 1;
    z.mass = 50;
    e.zones.push_back(z);
    return e;
}

// The editor window on a model opened on `source` (a new object for nullptr), shown and active.
struct Editor {
    // The model is opened before the window is built on it. The checks are EXPECT ones because
    // googletest's ASSERT macros return from the function and cannot be used in a constructor.
    explicit Editor(int accessLevel = kAccessUser, const ObjectEntry* source = nullptr)
        : state(test::factoryState(accessLevel)) {
        EXPECT_TRUE(model.open(source, test::kToday));
        form = std::make_unique<TForm3>(model, ui, dialogs);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QLineEdit* box(const char* name) { return child<QLineEdit>(*form, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(*form, name); }
    QTabWidget* tabs() { return child<QTabWidget>(*form, "PageControl1"); }
    QTableWidget* grid() { return child<QTableWidget>(*form, "StringGrid1"); }
    QTreeWidget* tree() { return child<QTreeWidget>(*form, "TreeView1"); }
    // The visibility of this tab is how the tests tell valid mass results from stale ones.
    bool sectionsShown() { return tabs()->isTabVisible(kSectionsTab); }

    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Clicks the middle of the tab on the tab bar instead of setting the index, so that the window
    // goes through the same change of tab as for a user.
    void goToTab(int tab) {
        QTabBar* bar = tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

    // The contract data and a 1 x 1 x 1 m zone with `nozzles` nozzles, typed into the boxes.
    void typeObject(const QString& nozzles = QStringLiteral("2")) {
        // Fills boxes on two tabs and ends on the object tab, where callers click "Расчет"
        // straight away. The address box Edit4 is left alone, which the paste test relies on when
        // it checks the saved address.
        goToTab(kContractTab);
        retype(box("Edit1"), QStringLiteral("17/24"));
        retype(box("Edit2"), QStringLiteral("ООО \"Заказчик\""));
        retype(box("Edit3"), QStringLiteral("Склад"));
        goToTab(kObjectTab);
        retype(box("Edit12"), QStringLiteral("Зона 1"));
        for (const char* side : {"Edit14", "Edit16", "Edit17"})
            retype(box(side), QStringLiteral("1"));
        retype(box("Edit18"), nozzles);
    }

    // Types the object, takes the 100 l module (one module) and calculates the mass.
    void calculateOneModule() {
        // The module type is chosen after typing and before "Расчет", because a change of either
        // after the calculation would make its results stale.
        typeObject(QStringLiteral("1"));
        child<QComboBox>(*form, "ComboBox2")->setCurrentIndex(4);
        click("SpeedButton8");
        // A failing ASSERT leaves just this helper and the calling test runs on, so later failures
        // in a test may only follow from this one.
        ASSERT_TRUE(sectionsShown());
        ASSERT_EQ(box("Edit10")->text(), QStringLiteral("1"));
    }

    // Takes the position of a node in depth-first order, with the battery root as 0 and section
    // No. 1 as 1, the same order as the model's nodes(). The click goes to the item's rectangle in
    // the viewport, so the sections tab should be in front and the node's parents expanded.
    void selectNode(int position) {
        QTreeWidgetItemIterator it(tree());
        for (int i = 0; i < position && *it; ++i)
            ++it;
        // The iterator yields null past the last node, so a position beyond the tree stops here
        // before the item is used.
        ASSERT_TRUE(*it);
        const QRect rect = tree()->visualItemRect(*it);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The hose and the nozzle of section No. 1 through the network buttons.
    void buildOneModuleNetwork() {
        // Needs a finished mass calculation, since the sections tab is hidden without one.
        // "Изменить" on the root opens the battery dialog; on section No. 1 it opens the section
        // dialog and then the fitting dialog. The recorder `dialogs` answers them, and the model
        // is marked as modified afterwards.
        goToTab(kSectionsTab);
        selectNode(0);
        click("SpeedButton2"); // the battery
        selectNode(1);
        click("SpeedButton2"); // section No. 1
    }

    // Lists the texts depth first, collapsed branches included, so that an index here matches the
    // one in the model's nodes() and in selectNode.
    QStringList treeTexts() {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }

    // The model is built from `state` and `ui`, and the window from the model, `ui` and `dialogs`.
    // Declared in this order, the window is destroyed first and nothing it was given goes before
    // it.
    AppState state;
    RecordingUi ui;
    ObjectEditorModel model{state, ui};
    test::RecordingDialogs dialogs;
    std::unique_ptr<TForm3> form;
};

// Asks the accessibility interface rather than the widget's own accessibleName property. Qt's
// interface can also take the name from a buddy label, so this is what a screen reader gets. An
// object without an interface gives an empty string.
QString accessibleName(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

TEST(TForm3, StoredResultsOpenStale) {
    const ObjectEntry stored = storedObject();
    Editor e(kAccessUser, &stored);
    EXPECT_EQ(e.form->windowTitle(), QStringLiteral("Объект"));
    EXPECT_EQ(e.tabs()->currentIndex(), kContractTab);
    EXPECT_EQ(e.box("Edit1")->text(), QStringLiteral("17/24"));
    auto* picker = child<QDateEdit>(*e.form, "DateTimePicker1");
    // The stored text "05.03.2024" is read as day, month, year: 5 March 2024.
    EXPECT_EQ(picker->date(), QDate(2024, 3, 5));
    EXPECT_EQ(picker->text(), QStringLiteral("5 марта 2024 г."));
    EXPECT_TRUE(picker->calendarPopup());
    EXPECT_FALSE(e.sectionsShown());
    // The record carried a mass of 123.456 and three modules, yet the result boxes must be empty
    // and disabled until a new calculation.
    for (const char* result : {"Edit9", "Edit10", "Edit13", "Edit11"}) {
        EXPECT_TRUE(e.box(result)->text().isEmpty()) << result;
        EXPECT_FALSE(e.box(result)->isEnabled()) << result;
    }
    EXPECT_FALSE(e.button("SpeedButton9")->isEnabled());
    e.goToTab(kObjectTab);
    // A widget on a tab that is not in front counts as invisible in Qt, so the tab is switched
    // before this check.
    EXPECT_TRUE(e.button("SpeedButton8")->isVisible());
    // The agent is fixed to the third one.
    auto* agent = child<QComboBox>(*e.form, "ComboBox1");
    EXPECT_FALSE(agent->isEnabled());
    EXPECT_EQ(agent->currentIndex(), 2);
    EXPECT_EQ(e.box("Edit14")->text(), QStringLiteral("2"));
}

TEST(TForm3, OpeningGuardRefusesAFailedOpening) {
    ObjectEntry broken = storedObject();
    // February has no 31st, so the date cannot be read and the opening fails.
    setFieldText(broken.header.contractDate, "31.02.2024");
    AppState state = test::factoryState();
    RecordingUi ui;
    ObjectEditorModel model(state, ui);
    EXPECT_FALSE(model.open(&broken, test::kToday));
    // The failed open and the guard leave two messages between them, and the last one names the
    // form that could not be opened.
    EXPECT_FALSE(model.openingGuard());
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts().back(), "Ошибка открытия формы \"Объект\" !");
}

TEST(TForm3, MassCalculationShowsTheSectionsTab) {
    Editor e;
    EXPECT_FALSE(e.sectionsShown());
    e.typeObject();
    e.click("SpeedButton8");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    EXPECT_TRUE(e.sectionsShown());
    EXPECT_FALSE(e.button("SpeedButton8")->isVisible());
    EXPECT_TRUE(e.button("SpeedButton9")->isEnabled());
    EXPECT_EQ(e.box("Edit9")->text(), QString::fromStdString(e.model.text(EditorBox::TotalMass)));
    EXPECT_FALSE(e.box("Edit9")->text().isEmpty());
    EXPECT_TRUE(e.box("Edit9")->font().bold());
    // The initial network in the tree, and the normative time of every calculation.
    EXPECT_GE(e.tree()->topLevelItemCount(), 1);
    // The tree must hold one item for each node of the model, since the other tests use one index
    // for both.
    EXPECT_EQ(e.treeTexts().size(), static_cast<qsizetype>(e.model.networkTab().nodes().size()));
    EXPECT_EQ(e.box("Edit19")->text(), QStringLiteral("30"));
    e.goToTab(kSectionsTab);
    EXPECT_EQ(e.tabs()->currentIndex(), kSectionsTab);
    EXPECT_EQ(e.grid()->item(0, 0)->text(), QStringLiteral("Зона 1"));
    // In this grid column 0 is the zone's name, 1 its group, 2 the area of one nozzle, 3 the
    // nozzle count and 4 the discharge time.
    EXPECT_EQ(e.grid()->item(0, 3)->text(), QStringLiteral("2"));
}

TEST(TForm3, ZoneInputCheckFocusesTheBox) {
    Editor e;
    e.typeObject();
    // A width of zero is refused with a single message, and the focus moves from the button to the
    // box to correct.
    retype(e.box("Edit16"), QStringLiteral("0"));
    e.click("SpeedButton8");
    EXPECT_EQ(e.ui.texts().size(), 1u);
    EXPECT_FALSE(e.sectionsShown());
    EXPECT_TRUE(e.box("Edit16")->hasFocus());
}

TEST(TForm3, EveryInputChangeMakesTheResultsStale) {
    struct Case {
        const char* box;
        const char* typed;
    };
    const Case cases[] = {{"Edit7", "-5"},   {"Edit8", "25"}, {"Edit6", "100"},
                          {"Edit5", "0.5"},  {"Edit15", "7"}, {"Edit14", "2"},
                          {"Edit16", "1.5"}, {"Edit17", "3"}, {"Edit18", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // Each case needs an editor with fresh results, because results that are already stale
        // could not show whether this box makes them so.
        Editor e;
        e.typeObject();
        e.click("SpeedButton8");
        ASSERT_TRUE(e.sectionsShown());
        // The typed value has to differ from the one in the box. The sides were typed as 1 and the
        // nozzle count as 2, so 2, 1.5, 3 and 3 are real changes.
        retype(e.box(c.box), QString::fromLatin1(c.typed));
        EXPECT_FALSE(e.sectionsShown());
        EXPECT_TRUE(e.button("SpeedButton8")->isVisible());
        EXPECT_TRUE(e.box("Edit9")->text().isEmpty());
        EXPECT_FALSE(e.box("Edit9")->isEnabled());
        EXPECT_FALSE(e.button("SpeedButton9")->isEnabled());
    }
    // The module type too; the zone name and the contract data do not.
    Editor e;
    e.typeObject();
    e.click("SpeedButton8");
    retype(e.box("Edit12"), QStringLiteral("Другая"));
    e.goToTab(kContractTab);
    retype(e.box("Edit4"), QStringLiteral("ул. Лесная"));
    // The zone name and the address were both changed by now, and the results still stand. The
    // module type below is then the only thing that can hide the tab.
    EXPECT_TRUE(e.sectionsShown());
    e.goToTab(kObjectTab);
    child<QComboBox>(*e.form, "ComboBox2")->setCurrentIndex(1);
    EXPECT_FALSE(e.sectionsShown());
    EXPECT_TRUE(e.button("SpeedButton8")->isVisible());
}

TEST(TForm3, NormativeTimeMakesTheHydraulicResultsStale) {
    Editor e;
    e.calculateOneModule();
    e.buildOneModuleNetwork();
    e.click("SpeedButton7");
    // Without this the later check for 0 would also pass if the calculation had never succeeded.
    ASSERT_EQ(e.model.workingCopy().header.hydraulicsDone, 1);
    retype(e.box("Edit19"), QStringLiteral("25"));
    // Only the hydraulic flag falls. Changing the time from 30 to 25 leaves the mass results
    // valid, so the tab stays and the network can be calculated again at once.
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 0);
    EXPECT_TRUE(e.sectionsShown()); // the mass results stay
}

TEST(TForm3, BoxesFilterAndBeep) {
    Editor e;
    e.goToTab(kObjectTab);
    retype(e.box("Edit5"), QStringLiteral("12,5"));
    // The comma is dropped and the keys after it still arrive, so "12,5" ends as 125, with one
    // message and one beep.
    EXPECT_EQ(e.box("Edit5")->text(), QStringLiteral("125"));
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{kDecimalMessage});
    EXPECT_EQ(e.ui.beeps(), 1);
    e.ui.clear();
    retype(e.box("Edit18"), QStringLiteral("x4"));
    EXPECT_EQ(e.box("Edit18")->text(), QStringLiteral("4"));
    // A letter in a count box is dropped without a message or a beep, so the recorder must hold no
    // event at all.
    EXPECT_TRUE(e.ui.events.empty());
    // A character the object file cannot store: refused with the beep, the caret where it stood.
    e.goToTab(kContractTab);
    retype(e.box("Edit1"), QStringLiteral("17"));
    // Typed behind the existing "17" instead of replacing it. Only the first character is refused,
    // and "/24" lands where the caret stayed.
    test::typeText(e.box("Edit1"), QStringLiteral("日/24"));
    EXPECT_EQ(e.box("Edit1")->text(), QStringLiteral("17/24"));
    EXPECT_EQ(e.ui.beeps(), 1);
    EXPECT_TRUE(e.ui.texts().empty());
    // The limits of the boxes.
    EXPECT_EQ(e.box("Edit1")->maxLength(), 15);
    EXPECT_EQ(e.box("Edit15")->maxLength(), 6);
    EXPECT_EQ(e.box("Edit19")->maxLength(), 7);
    EXPECT_TRUE(e.box("Edit9")->isReadOnly());
}

TEST(TForm3, DecimalPointWhateverTheLocale) {
    // A default-constructed QLocale takes the current default, which is kept here and set back
    // after the inner block, once the window is gone. The German locale writes decimals with a
    // comma, so a number formatted by locale would show up at once.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        Editor e;
        e.typeObject();
        retype(e.box("Edit15"), QStringLiteral("6.5"));
        e.click("SpeedButton8");
        ASSERT_TRUE(e.sectionsShown());
        EXPECT_FALSE(e.box("Edit9")->text().contains(QLatin1Char(',')));
        EXPECT_EQ(e.box("Edit9")->text(), QString::fromStdString(e.model.text(EditorBox::TotalMass)));
        e.goToTab(kSectionsTab);
        EXPECT_FALSE(e.grid()->item(0, 2)->text().contains(QLatin1Char(',')));
        // The grid cell must also contain a point, since a whole number would pass the check for a
        // missing comma without proving anything.
        EXPECT_TRUE(e.grid()->item(0, 2)->text().contains(QLatin1Char('.')));
    }
    QLocale::setDefault(before);
}

TEST(TForm3, ModuleCountUpDown) {
    Editor e;
    e.calculateOneModule();
    QToolButton* up = child<QToolButton>(*e.form, "UpDown1Up");
    QToolButton* down = child<QToolButton>(*e.form, "UpDown1Down");
    const QString ratio = e.box("Edit13")->text();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(e.box("Edit10")->text(), QStringLiteral("2"));
    // The fill ratio depends on the number of modules, so a step of the count must recompute it as
    // well.
    EXPECT_NE(e.box("Edit13")->text(), ratio);
    EXPECT_EQ(e.model.workingCopy().header.moduleCount, 2);
    // The Down key in the count box does the same as the lower button.
    QTest::keyClick(e.box("Edit10"), Qt::Key_Down);
    EXPECT_EQ(e.box("Edit10")->text(), QStringLiteral("1"));
    QTest::mouseClick(down, Qt::LeftButton);
    // The first click takes the count from 1 to 0 and the second must leave it there, as the count
    // does not go below zero.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(e.box("Edit10")->text(), QStringLiteral("0"));
}

TEST(TForm3, SaveChecksSwitchTheTabAndFocusTheBox) {
    // One bad input and what the refusal must do: `tab` is where the text is typed, `shownTab` and
    // `focused` where the user must end up. The two boxes can differ: a wrong T0 in Edit8 sends
    // the focus to Edit7, the box of Tmin.
    struct Case {
        int tab;
        const char* box;
        const char* typed;
        const char* message;
        int shownTab;
        const char* focused;
    };
    const Case cases[] = {
        {kContractTab, "Edit1", "   ", "Необходимо указать № договора", kContractTab, "Edit1"},
        {kContractTab, "Edit2", "", "Необходимо указать заказчика", kContractTab, "Edit2"},
        {kContractTab, "Edit3", " ", "Необходимо указать наименование объекта", kContractTab, "Edit3"},
        {kObjectTab, "Edit8", "-5", "Диапазон температур указан неправильно !", kObjectTab, "Edit7"},
        {kObjectTab, "Edit5", "-0.5", "Объем трубопровода не может быть отрицательным!", kObjectTab, "Edit5"},
        {kObjectTab, "Edit15", "-6",
         "Нормативная массовая огнетушащая концентрация не может быть отрицательной!", kObjectTab, "Edit15"},
        {kObjectTab, "Edit17", "-3", "Высота помещения не может быть отрицательной!", kObjectTab, "Edit17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Editor e;
        e.typeObject();
        e.goToTab(c.tab);
        // Input of blanks alone counts as empty, which is why the contract number is tried with
        // three blanks and not with nothing.
        retype(e.box(c.box), QString::fromUtf8(c.typed));
        // The check runs from the other tab: it must switch back.
        e.goToTab(c.tab == kContractTab ? kObjectTab : kContractTab);
        e.ui.clear();
        e.click("BitBtn1");
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(e.form->isVisible());
        EXPECT_EQ(e.tabs()->currentIndex(), c.shownTab);
        EXPECT_TRUE(e.box(c.focused)->hasFocus());
        // A refused save must leave no result, or the caller would take over an object that failed
        // its check.
        EXPECT_FALSE(e.model.hasResult());
    }
}

TEST(TForm3, SaveTakesTheBoxesAndTheDate) {
    Editor e;
    e.typeObject();
    e.goToTab(kContractTab);
    child<QDateEdit>(*e.form, "DateTimePicker1")->setDate(QDate(2025, 7, 9));
    // The blanks around the number are trimmed on saving, so "  17/24 " is stored as "17/24".
    retype(e.box("Edit1"), QStringLiteral("  17/24 "));
    QTest::keyClick(e.box("Edit3"), Qt::Key_Return); // Enter is "Сохранить"
    EXPECT_FALSE(e.form->isVisible());
    EXPECT_EQ(e.form->result(), QDialog::Accepted);
    const auto result = e.model.takeResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(fieldText(result->header.contractNo), "17/24");
    // The date is written as day, month, year with leading zeros, the form in which stored dates
    // are read on opening.
    EXPECT_EQ(fieldText(result->header.contractDate), "09.07.2025");
    // The zone's data was typed too, but zones reach the result only after a mass calculation.
    EXPECT_TRUE(result->zones.empty()); // not calculated
}

TEST(TForm3, ClosingAsksOnlyWhenModified) {
    // Unmodified: "Выход" closes at once, without a result.
    {
        Editor e;
        // Text typed into the boxes does not set the modified mark, so leaving here asks nothing
        // and the typed data is dropped.
        e.typeObject();
        e.click("BitBtn2");
        EXPECT_FALSE(e.form->isVisible());
        EXPECT_EQ(e.form->result(), QDialog::Rejected);
        EXPECT_TRUE(e.ui.events.empty());
    }
    // What each answer must lead to: Yes closes with a result, No closes without one, and Cancel
    // keeps the window open.
    struct Case {
        Answer answer;
        bool closes;
        bool result;
    };
    const Case cases[] = {
        {Answer::Yes, true, true}, {Answer::No, true, false}, {Answer::Cancel, false, false}};
    for (const Case& c : cases) {
        for (const int way : {0, 1, 2}) {
            // The last digit of the traced number is the way of closing and the digits before it
            // are the answer, so a failure ending in 1 came from Escape.
            SCOPED_TRACE(static_cast<int>(c.answer) * 10 + way);
            Editor e;
            e.calculateOneModule();
            e.buildOneModuleNetwork(); // the network commands set the modified mark
            ASSERT_TRUE(e.model.modified());
            e.ui.clear();
            // The answer has to be queued before the window is closed, because the question is
            // asked and answered within that one call.
            e.ui.answers.push_back(c.answer);
            if (way == 0)
                e.click("BitBtn2");
            else if (way == 1)
                QTest::keyClick(e.form.get(), Qt::Key_Escape);
            else
                e.form->close(); // the close box
            EXPECT_EQ(e.ui.texts(), std::vector<std::string>{"Сохранить изменения ?"});
            EXPECT_EQ(e.form->isVisible(), !c.closes);
            EXPECT_EQ(e.model.hasResult(), c.result);
            if (c.closes) {
                // Closing after No must report Rejected even though the user confirmed something,
                // since no object was handed over.
                EXPECT_EQ(e.form->result(), c.result ? QDialog::Accepted : QDialog::Rejected);
            }
        }
    }
    // Yes with a failing check stays open on the box.
    Editor e;
    e.calculateOneModule();
    e.buildOneModuleNetwork();
    e.goToTab(kContractTab);
    retype(e.box("Edit2"), QString());
    // Leaves the contract tab on purpose: only from another tab can the failed check be seen
    // switching back.
    e.goToTab(kSectionsTab);
    e.ui.clear();
    e.ui.answers.push_back(Answer::Yes);
    e.click("BitBtn2");
    // Both texts count, in this order: the question comes first, and the save it starts then stops
    // at the missing customer.
    EXPECT_EQ(e.ui.texts(),
              (std::vector<std::string>{"Сохранить изменения ?", "Необходимо указать заказчика"}));
    EXPECT_TRUE(e.form->isVisible());
    EXPECT_EQ(e.tabs()->currentIndex(), kContractTab);
    EXPECT_TRUE(e.box("Edit2")->hasFocus());
}

TEST(TForm3, NetworkButtons) {
    Editor e;
    e.calculateOneModule();
    e.goToTab(kSectionsTab);
    const QStringList initial = e.treeTexts();
    // A calculated object starts with two nodes, the battery root and section No. 1 below it.
    ASSERT_EQ(initial.size(), 2);
    EXPECT_EQ(initial[1], QString::fromStdString(e.model.networkTab().nodes()[1].text));

    // "Добавить" on the root does nothing; below section No. 1 it opens the section dialog.
    e.selectNode(0);
    e.click("SpeedButton1");
    EXPECT_TRUE(e.dialogs.opened.empty());
    e.selectNode(1);
    e.click("SpeedButton1");
    // Adding a section runs two dialogs, the section's own and then the one for its fitting.
    EXPECT_EQ(e.dialogs.opened, (std::vector<std::string>{"Участок", "Фитинг"}));
    QStringList texts = e.treeTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[2], QString::fromStdString(e.model.networkTab().nodes()[2].text));
    EXPECT_EQ(e.tree()->currentItem()->text(0), texts[2]); // the new section is selected
    // The new node is a child of section No. 1, so it sits two levels below the battery and comes
    // third in depth-first order.
    EXPECT_EQ(e.tree()->topLevelItem(0)->child(0)->child(0)->text(0), texts[2]);
    EXPECT_TRUE(e.model.modified());

    // "Изменить" on the root: the battery dialog, and the root's text rebuilt.
    e.dialogs.opened.clear();
    e.selectNode(0);
    e.click("SpeedButton2");
    EXPECT_EQ(e.dialogs.opened, std::vector<std::string>{"Батарея"});
    // The expected text comes from the model, so this checks that the tree was refreshed after the
    // dialog and not how the text is worded.
    EXPECT_EQ(e.treeTexts()[0], QString::fromStdString(e.model.networkTab().nodes()[0].text));

    // "Удалить" asks, then removes the section; section No. 1 is never removed.
    e.selectNode(2);
    e.ui.clear();
    e.ui.answers.push_back(Answer::Yes);
    e.click("SpeedButton3");
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{"Удалить запись ?"});
    ASSERT_EQ(e.treeTexts().size(), 2);
    EXPECT_EQ(e.treeTexts()[1], initial[1]);
    e.ui.clear();
    e.selectNode(1);
    e.click("SpeedButton3");
    // On section No. 1 "Удалить" does not even ask, so no question is recorded and no queued
    // answer is needed.
    EXPECT_TRUE(e.ui.events.empty());
    EXPECT_EQ(e.treeTexts().size(), 2);
}

// What the picture shows highlighted: the texts drawn in the highlight colour.
QStringList highlightedTexts(const SchematicView& view) {
    QStringList texts;
    for (const SchematicText& t : view.scene().texts)
        if (t.highlighted && !t.warned)
            texts << QString::fromStdString(t.text);
    return texts;
}

// What the picture shows as named by the design checks: the texts drawn in the fault's red always.
QStringList warnedTexts(const SchematicView& view) {
    QStringList texts;
    for (const SchematicText& t : view.scene().texts)
        if (t.warned)
            texts << QString::fromStdString(t.text);
    return texts;
}

// The pixels of a grabbed picture within a small distance of `colour`.
int pixelsNear(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 40;
        }
    return n;
}

// Looks for a part of a text, since a label can carry more than the number or unit searched for.
bool sceneHas(const SchematicView& view, const QString& part) {
    for (const SchematicText& t : view.scene().texts)
        if (QString::fromStdString(t.text).contains(part))
            return true;
    return false;
}

// The schematic beside the tree: the check that names the battery highlights it, tree and picture select
// each other, and the calculation's figures appear once it has run.
TEST(TForm3, TheSchematicFollowsTheTreeAndTheCalculation) {
    Editor e;
    e.calculateOneModule();
    e.goToTab(kSectionsTab);
    auto* view = child<SchematicView>(*e.form, "Schematic1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), child<QSplitter>(*e.form, "Splitter1"));
    EXPECT_TRUE(sceneHas(*view, QStringLiteral("№1")));

    // Without a hose the check names the battery, and the picture shows where.
    e.ui.clear();
    // The network has not been completed yet, so the check must fail, keep its message in the
    // model and highlight the place in the picture.
    e.click("SpeedButton7");
    ASSERT_FALSE(e.ui.texts().empty());
    EXPECT_EQ(e.model.hydraulicsMessage(), e.ui.texts().front());
    EXPECT_FALSE(highlightedTexts(*view).isEmpty());

    e.buildOneModuleNetwork();
    // No mass may be shown before the calculation. Without this the last check, which looks for
    // the same unit, would prove nothing.
    EXPECT_FALSE(sceneHas(*view, QStringLiteral("кг")));
    e.selectNode(1);
    const QStringList selected = highlightedTexts(*view);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.join(QLatin1Char(' ')).contains(QStringLiteral("№1")))
        << selected.join(' ').toStdString();

    // A click on the battery block selects the tree's root; a click on section No. 1 selects it again.
    auto* canvas = view->findChild<QWidget*>(QStringLiteral("SchematicImage"));
    ASSERT_NE(canvas, nullptr);
    // A null section stands for the battery in positionOf, and the position it gives is used
    // directly as a point on the canvas.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, view->positionOf(nullptr));
    EXPECT_EQ(e.tree()->currentItem(), e.tree()->topLevelItem(0));
    EXPECT_EQ(e.model.networkTab().selected(), 0u);
    // The picture finds a section by its record, so the pointer is taken from the model's current
    // nodes just before the click.
    const SectionRecord* first = e.model.networkTab().nodes()[1].section;
    QTest::mouseClick(canvas, Qt::LeftButton, {}, view->positionOf(first));
    EXPECT_EQ(e.model.networkTab().selected(), 1u);

    // After a successful calculation the nozzle shows its agent mass.
    e.ui.clear();
    e.click("SpeedButton7");
    EXPECT_TRUE(e.model.hydraulicsMessage().empty()) << e.model.hydraulicsMessage();
    EXPECT_TRUE(sceneHas(*view, QStringLiteral("кг")));
}

TEST(TForm3, HydraulicCalculationFromTheTab) {
    Editor e;
    e.calculateOneModule();
    // Without the hose and the nozzle the network check refuses, and nothing is done.
    e.goToTab(kSectionsTab);
    e.ui.clear();
    e.click("SpeedButton7");
    EXPECT_FALSE(e.ui.texts().empty());
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 0);
    EXPECT_EQ(e.tabs()->currentIndex(), kSectionsTab);
    e.buildOneModuleNetwork();
    // The first dialog comes from "Изменить" on the root, the other two from the same button on
    // section No. 1.
    EXPECT_EQ(e.dialogs.opened, (std::vector<std::string>{"Батарея", "Участок", "Фитинг"}));
    e.ui.clear();
    EXPECT_TRUE(child<QCheckBox>(*e.form, "CheckBox1")->isChecked());
    e.click("SpeedButton7");
    EXPECT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 1);
    // The grid row shows the fitted area of one nozzle and the discharge time.
    const ZoneRecord& zone = e.model.workingCopy().zones.front();
    // The expected cell texts are formatted from the stored zone, so the grid is compared with the
    // model's current figures and not with fixed numbers.
    const ZoneGridRow row = zoneGridRow(zone);
    EXPECT_EQ(e.grid()->item(0, 2)->text(), QString::fromStdString(row.nozzleArea));
    EXPECT_EQ(e.grid()->item(0, 4)->text(), QString::fromStdString(row.dischargeTime));
    EXPECT_GT(zone.dischargeTime, 0.0);
    // In automatic mode the time must come out above zero and within the normative 30 shown in
    // Edit19.
    EXPECT_LE(zone.dischargeTime, 30.0);

    // Manual mode: the discharge time of the current area.
    auto* automatic = child<QCheckBox>(*e.form, "CheckBox1");
    // The space bar toggles the check box that has the focus, and the model's mode must follow the
    // box.
    automatic->setFocus();
    QTest::keyClick(automatic, Qt::Key_Space);
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(e.model.automaticMode());
}

TEST(TForm3, PrintButtonsWriteTheReports) {
    // A folder of its own: another run of the tests at the same time writes reports too.
    const test::TempDir folder;
    const std::filesystem::path& dir = folder.path();
    Editor e;
    e.calculateOneModule();
    e.buildOneModuleNetwork();
    // Both calculations have to be done first: the mass report is printed from the object tab, the
    // hydraulic one from the sections tab.
    e.click("SpeedButton7");

    // The mass report as a Word document.
    e.ui.fileChoices.push_back(FileChoice{(dir / "mass.docx").string(), 1});
    e.goToTab(kObjectTab);
    e.click("SpeedButton9");
    ASSERT_TRUE(std::filesystem::exists(dir / "mass.docx"));
    std::string massText;
    // Gathers the text of the document's paragraphs, so that the module type can be searched for
    // without depending on its place in the report.
    const nlohmann::json mass = test::readDocx(dir / "mass.docx");
    for (const auto& block : test::bodyOf(mass))
        if (block.value("type", "") == "p")
            massText += block.value("text", "") + "\n";
    EXPECT_NE(massText.find("Тип модуля: " + e.model.moduleText()), std::string::npos) << massText;

    // The hydraulic results: Word, then the text file type.
    e.goToTab(kSectionsTab);
    e.ui.fileChoices.push_back(FileChoice{(dir / "hydraulics.docx").string(), 1});
    e.click("SpeedButton10");
    ASSERT_TRUE(std::filesystem::exists(dir / "hydraulics.docx"));
    const nlohmann::json hydraulics = test::readDocx(dir / "hydraulics.docx");
    EXPECT_FALSE(test::bodyOf(hydraulics).empty());
    // The chosen name has no extension. The text file type adds ".txt", and the message below must
    // name the file with it.
    e.ui.fileChoices.push_back(FileChoice{(dir / "hydraulics").string(), kTextFileType});
    e.click("SpeedButton10");
    std::filesystem::path text = dir / "hydraulics.txt";
    if (!std::filesystem::exists(text))
        text = dir / "hydraulics";
    ASSERT_TRUE(std::filesystem::exists(text));
    EXPECT_GT(std::filesystem::file_size(text), 100u);
    EXPECT_EQ(e.ui.dialogRequests.size(), 3u);
    // Each print says where its document went, once it is written.
    EXPECT_EQ(e.ui.texts(),
              (std::vector<std::string>{"Документ сохранен: «" + (dir / "mass.docx").string() + "».",
                                        "Документ сохранен: «" + (dir / "hydraulics.docx").string() + "».",
                                        "Документ сохранен: «" + (dir / "hydraulics.txt").string() + "»."}));

    // A cancelled save dialog writes nothing and says nothing.
    const auto before = std::distance(std::filesystem::directory_iterator(dir), {});
    e.ui.clear();
    // No file choice is queued any more, so the save dialog counts as cancelled.
    e.click("SpeedButton10");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), before);
    EXPECT_TRUE(e.ui.texts().empty());
    // A document that cannot be written is told as a failure, not as written.
    e.ui.fileChoices.push_back(FileChoice{(dir / "none" / "hydraulics.docx").string(), 1});
    e.click("SpeedButton10");
    ASSERT_EQ(e.ui.texts().size(), 1u);
    EXPECT_EQ(e.ui.texts()[0].find("Документ сохранен"), std::string::npos) << e.ui.texts()[0];
}

TEST(TForm3, ZoneGridOpensTheZoneParameters) {
    for (const int level : {kAccessUser, kAccessAdmin}) {
        SCOPED_TRACE(level);
        Editor e(level);
        e.calculateOneModule();
        e.goToTab(kSectionsTab);
        // Read before the dialog changes it. The object has one nozzle, so the zone's total area
        // is also the area of that nozzle.
        const double perNozzle = e.model.workingCopy().zones.front().nozzleArea;
        bool areaEnabled = !(level == kAccessUser);
        // Raised only inside the callback, so it is what reports a dialog that did not open or was
        // of another type.
        bool seen = false;
        // Has to be set up before the double click, which does not return while the modal dialog
        // is open. The callback runs from a timer inside the dialog's own event loop and closes it
        // through its save button.
        test::whenModalOpens([&](QWidget* w) {
            seen = w->findChild<QWidget*>() != nullptr && qobject_cast<TForm10*>(w) != nullptr;
            auto* area = w->findChild<QLineEdit*>(QStringLiteral("Edit2"));
            areaEnabled = area->isEnabled();
            retype(w->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("3"));
            w->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(0);
            if (area->isEnabled())
                retype(area, QStringLiteral("0.0001"));
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        });
        QTableWidget* grid = e.grid();
        test::doubleClick(grid->viewport(), grid->visualItemRect(grid->item(0, 0)).center());
        EXPECT_TRUE(seen);
        EXPECT_EQ(areaEnabled, level == kAccessAdmin);
        const ZoneRecord& zone = e.model.workingCopy().zones.front();
        EXPECT_EQ(zone.nozzleCount, 3);
        EXPECT_EQ(zone.group, 1);
        // The administrator's 0.0001 for three nozzles gives 0.0003. A user cannot change the
        // area, so the value the dialog shows, rounded by roundHalf, is multiplied by the new
        // count of 3.
        EXPECT_NEAR(zone.nozzleArea, level == kAccessAdmin ? 0.0003 : roundHalf(perNozzle, 6) * 3, 1e-12);
        EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("3"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("1"));
        EXPECT_TRUE(e.model.modified());
    }
}

// Under the zone grid: the zone's two inputs of the pressure-relief opening and, after a successful
// hydraulic calculation, the area the room needs.
TEST(TForm3, ReliefOpeningBesideTheZoneGrid) {
    Editor e;
    e.calculateOneModule();
    e.buildOneModuleNetwork();
    auto* inputs = child<QLabel>(*e.form, "Label17");
    auto* result = child<QLabel>(*e.form, "Label18");
    EXPECT_EQ(result->text(),
              QStringLiteral("Площадь проема сброса давления, кв.м: не задано допустимое давление"));
    test::whenModalOpens([&](QWidget* w) {
        retype(w->findChild<QLineEdit*>(QStringLiteral("Edit3")), QStringLiteral("500"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    QTableWidget* grid = e.grid();
    test::doubleClick(grid->viewport(), grid->visualItemRect(grid->item(0, 0)).center());
    EXPECT_EQ(inputs->text(),
              QStringLiteral("Допустимое избыточное давление, Па: 500    Площадь открытых проемов, кв.м: 0"));
    EXPECT_EQ(result->text(), QStringLiteral("Площадь проема сброса давления, кв.м:"));
    e.ui.clear();
    e.click("SpeedButton7");
    ASSERT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    const auto f = e.model.ventFigures();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->needed);
    EXPECT_EQ(result->text(),
              QStringLiteral("Площадь проема сброса давления, кв.м: ") + velkor::qtText(ventAreaText(*f)));
    EXPECT_TRUE(result->isVisible());
    // A change of the normative time makes the results stale: the figure goes.
    retype(e.box("Edit19"), QStringLiteral("45"));
    EXPECT_EQ(result->text(), QStringLiteral("Площадь проема сброса давления, кв.м:"));
}

// The check room in the window: the bundled sample (its network kept) at 5.915 kg/m3 of CO2, 248.5 kg,
// with Tmin −20 °C and the zone's 500 Pa: the line shows F = 0.216 m2 (±0.002).
TEST(TForm3, TheCheckRoomShowsItsOpening) {
    ObjectList list = readObjects(readWholeFile(VELKOR_SAMPLE).value_or(""));
    ASSERT_EQ(list.size(), 1u);
    list[0].header.tMin = -20;
    list[0].header.massConcentrationNorm = 5.915;
    list[0].zones[0].pressureLimit = 500;
    Editor e(kAccessUser, &list[0]);
    e.goToTab(kObjectTab);
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    e.goToTab(kSectionsTab);
    e.ui.clear();
    e.click("SpeedButton7");
    ASSERT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    EXPECT_EQ(e.model.workingCopy().zones[0].mass, 248.5);
    const QString shown = child<QLabel>(*e.form, "Label18")->text();
    const QString prefix = QStringLiteral("Площадь проема сброса давления, кв.м: ");
    ASSERT_TRUE(shown.startsWith(prefix)) << shown.toStdString();
    EXPECT_NEAR(shown.mid(prefix.size()).toDouble(), 0.216, 0.002) << shown.toStdString();
}

TEST(TForm3, LayoutSizesAndGridDrawing) {
    Editor e;
    // The default size gives the tree and the schematic room, within the screen's free area.
    const QSize free = e.form->screen()->availableGeometry().size();
    // On a screen smaller than 1200 x 700 each dimension is cut to the free area on its own, so
    // the test also holds on small displays.
    EXPECT_EQ(e.form->size(), QSize(1200, 700).boundedTo(free));
    QTableWidget* grid = e.grid();
    ASSERT_EQ(grid->columnCount(), 5);
    // Every caption fits its column in the bold header font; a column keeps its width where it fits.
    const int widths[] = {165, 54, 127, 111, 101};
    QFontMetrics header(grid->horizontalHeader()->font());
    for (int c = 0; c < 5; ++c) {
        const QString caption = grid->horizontalHeaderItem(c)->text();
        const int needed = grid->horizontalHeader()->sectionSizeHint(c);
        EXPECT_GE(grid->columnWidth(c), header.horizontalAdvance(caption)) << c;
        // A column is as wide as the larger of its set width and what its header needs. If the
        // header of column 1 needed 60 pixels, the column would be 60 wide instead of 54.
        EXPECT_EQ(grid->columnWidth(c), std::max(widths[c], needed)) << c;
    }
    EXPECT_EQ(grid->columnWidth(0), 165); // "Зона" fits
    EXPECT_EQ(grid->horizontalHeader()->font().pointSizeF(), grid->font().pointSizeF());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->rowHeight(0), 20);
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Площадь 1 насадка"));
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(e.tree()->indentation(), 19);
    EXPECT_EQ(e.tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The tree is the first widget of Splitter1.
    auto* splitter = child<QSplitter>(*e.form, "Splitter1");
    ASSERT_GE(splitter->count(), 1);
    EXPECT_EQ(splitter->widget(0), e.tree());
    // Being the default button is what makes Enter in a box save the object.
    EXPECT_TRUE(e.button("BitBtn1")->isDefault());
}

TEST(TForm3, AccessibleNames) {
    Editor e;
    // The calculation fills the grid and the tree, whose cells are read at the end of the test.
    e.calculateOneModule();
    const struct {
        const char* name;
        const char* accessible;
    } controls[] = {
        {"Edit1", "№ договора"},
        {"DateTimePicker1", "Дата договора"},
        {"Edit2", "Заказчик"},
        {"Edit3", "Наименование объекта"},
        {"Edit4", "Адрес объекта"},
        {"Edit7", "Tmin"},
        {"Edit8", "T0"},
        {"Edit6", "Высота над уровнем моря, м."},
        {"Edit5", "Объем трубопровода, куб.м."},
        {"Edit15", "Нормативная массовая огнетушащая концентрация, кг/м3"},
        {"Edit12", "Наименование"},
        {"Edit14", "Длина, м."},
        {"Edit18", "Кол-во насадков"},
        {"Edit9", "Общая масса ГОТВ, кг"},
        {"Edit10", "Количество модулей"},
        {"Edit13", "Коэффициент заполнения"},
        {"Edit11", "Остаток ГОТВ в трубопроводе, кг"},
        {"Edit19", "Нормативное время выпуска ГОТВ"},
        {"CheckBox1", "Режим автоматического расчета"},
        {"SpeedButton1", "Добавить"},
        {"SpeedButton2", "Изменить"},
        {"SpeedButton3", "Удалить"},
        {"SpeedButton8", "Расчет"},
        {"BitBtn1", "Сохранить"},
        {"BitBtn2", "Выход"},
        {"UpDown1Up", "Количество модулей: больше"},
    };
    for (const auto& c : controls) {
        QWidget* w = e.form->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(accessibleName(w), QString::fromUtf8(c.accessible)) << c.name;
    }
    // The drop-down boxes speak their label as their name and their current item as their value.
    for (const auto& [name, label] : {std::pair{"ComboBox1", "ГОТВ"}, std::pair{"ComboBox2", "Тип модуля"}}) {
        auto* combo = child<QComboBox>(*e.form, name);
        EXPECT_EQ(combo->accessibleName(), QString::fromUtf8(label)) << name;
        EXPECT_EQ(accessibleName(combo), QString::fromUtf8(label)) << name;
        // The name and the value are separate texts of the interface: the label must not replace
        // the chosen item, nor the item the label.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(combo)->text(QAccessible::Value),
                  combo->currentText())
            << name;
        bool labelled = false;
        for (QLabel* l : e.form->findChildren<QLabel*>())
            labelled = labelled || l->buddy() == combo;
        EXPECT_TRUE(labelled) << name;
    }
    // Every box has its label as buddy.
    for (QLineEdit* edit : e.form->findChildren<QLineEdit*>()) {
        // The date box and editable drop-down boxes contain a line edit of their own. The label
        // belongs to the outer widget, so these inner ones are skipped.
        if (edit->parent() != nullptr && qobject_cast<QDateEdit*>(edit->parentWidget()) != nullptr)
            continue;
        if (edit->parentWidget() != nullptr && qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr)
            continue;
        bool labelled = false;
        for (QLabel* label : e.form->findChildren<QLabel*>())
            labelled = labelled || label->buddy() == edit;
        EXPECT_TRUE(labelled) << edit->objectName().toStdString();
    }
    // The grid and the tree expose their cells.
    e.goToTab(kSectionsTab);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(e.grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("Зона 1"));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(e.tree());
    ASSERT_NE(tree, nullptr);
    QStringList names;
    // Collects the names of all the children the tree exposes and then only asks that each node's
    // text is among them, so extra children such as a header do no harm.
    for (int i = 0; i < tree->childCount(); ++i)
        names << tree->child(i)->text(QAccessible::Name);
    for (const QString& text : e.treeTexts())
        EXPECT_TRUE(names.contains(text)) << text.toStdString();
}

// "Расчет" refuses a negative input, names the box and focuses it; nothing is computed.
TEST(TForm3, MassCalculationRefusesNegativeInputs) {
    const struct {
        const char* box;
        const char* typed;
        const char* message;
    } cases[] = {
        {"Edit5", "-1", "Объем трубопровода не может быть отрицательным!"},
        {"Edit15", "-6", "Нормативная массовая огнетушащая концентрация не может быть отрицательной!"},
        {"Edit14", "-2", "Длина помещения не может быть отрицательной!"},
        {"Edit16", "-1.5", "Ширина помещения не может быть отрицательной!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        Editor e;
        e.typeObject();
        retype(e.box(c.box), QString::fromUtf8(c.typed));
        // Cleared after typing, so that the single message expected below can only come from the
        // calculation.
        e.ui.clear();
        e.click("SpeedButton8");
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.tabs()->currentIndex(), kObjectTab);
        EXPECT_TRUE(e.box(c.box)->hasFocus());
        EXPECT_FALSE(e.sectionsShown());
        EXPECT_EQ(e.box("Edit9")->text(), QString());
    }
}

TEST(TForm3, HydraulicCalculationRefusesANegativeNormativeTime) {
    Editor e;
    e.calculateOneModule();
    e.buildOneModuleNetwork();
    retype(e.box("Edit19"), QStringLiteral("-30"));
    // The focus is moved away first; otherwise the box would still have it from typing and the
    // check below would prove nothing.
    e.tree()->setFocus();
    ASSERT_FALSE(e.box("Edit19")->hasFocus());
    e.ui.clear();
    e.click("SpeedButton7");
    EXPECT_EQ(e.ui.texts(),
              std::vector<std::string>{"Нормативное время выпуска ГОТВ не может быть отрицательным!"});
    EXPECT_EQ(e.tabs()->currentIndex(), kSectionsTab);
    EXPECT_TRUE(e.box("Edit19")->hasFocus());
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 0);
}

// The network tree shows whole texts: one column as wide as the longest text, a horizontal scroll bar
// when the tree is narrower, the full text as each node's tooltip.
TEST(TForm3, TreeShowsWholeTexts) {
    Editor e;
    e.calculateOneModule();
    e.buildOneModuleNetwork();
    QTreeWidget* tree = e.tree();
    EXPECT_EQ(tree->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        EXPECT_EQ((*it)->toolTip(0), (*it)->text(0));
        const QRect rect = tree->visualItemRect(*it);
        const int textWidth = tree->fontMetrics().horizontalAdvance((*it)->text(0));
        // The rectangle is relative to the visible part, so the scroll position is added to get
        // the place in the whole column. An item at -40 with the bar at 40 starts at 0, and a text
        // of 200 pixels then ends at 200.
        widest = std::max(widest, rect.left() + tree->horizontalScrollBar()->value() + textWidth);
        // The item's cell holds its whole text.
        EXPECT_GE(tree->columnWidth(0), textWidth) << (*it)->text(0).toStdString();
    }
    // A narrow tree scrolls sideways to the end of its longest text.
    auto* splitter = child<QSplitter>(*e.form, "Splitter1");
    // Leaves the tree 120 pixels, narrower than its texts. The events are processed next so that
    // the new layout and the scroll bar are in place before they are checked.
    splitter->setSizes({120, splitter->width() - 120});
    QApplication::processEvents();
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
    // The bar's maximum plus the visible width is the farthest point that can be scrolled into
    // view, and it must reach the end of the longest text.
    EXPECT_GE(tree->horizontalScrollBar()->maximum() + tree->viewport()->width(), widest);
    test::saveShot(e.form.get(), QStringLiteral("Form3-narrow-tree"));
}

// A network of 512 nozzles, nine levels deep: every node's text, the deepest with their fittings
// summaries, fits the tree's one column.
void addBranches(SectionRecord& parent, int levels, std::int32_t& number) {
    // Adds two sections and goes on below each until `levels` reaches 0. Called with 8 it makes
    // nine levels: 2 + 4 + ... + 512 = 1022 sections, of which the last 512 carry the nozzles.
    for (int side = 0; side < 2; ++side) {
        // The counter is shared by reference through the whole recursion, so the numbers are
        // unique and run depth first.
        const std::int32_t n = number++;
        std::vector<FitingUse> fittings;
        if (levels == 0)
            fittings = {test::fiting(1, 2), test::fiting(4, 1), test::fiting(0, 1, 0)};
        else
            fittings = {test::fiting(side == 0 ? 2 : 3, 1), test::fiting(1, 3)};
        // The reference is used only while the branch below it is built. The parent receives its
        // next child after that, so growing its list cannot upset a branch still in work.
        SectionRecord& child = test::addChild(
            parent, test::makeSection(n, "Участок №" + std::to_string(n), 12.75, 32.5, std::move(fittings)));
        if (levels > 0)
            addBranches(child, levels - 1, number);
    }
}

TEST(TForm3, TreeOfABigNetworkShowsWholeTexts) {
    ObjectEntry big = storedObject();
    big.network = std::make_unique<BatareyRecord>();
    big.network->rukavIndex = 1;
    big.network->sections.emplace();
    big.network->sections->push_back(test::makeSection(1, "Участок №1", 3, 50, {test::fiting(2, 1)}));
    // Section No. 1 is made by hand above, so the branches are numbered from 2.
    std::int32_t number = 2;
    addBranches(*big.network->sections->front(), 8, number);
    Editor e(kAccessUser, &big);
    e.goToTab(kObjectTab);
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    e.goToTab(kSectionsTab);
    QApplication::processEvents();
    QTreeWidget* tree = e.tree();
    // The battery and section No. 1 make 2, and the nine levels of branches add 1022.
    ASSERT_EQ(e.treeTexts().size(), 2 + 1022);
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Counts the ancestors to find where the text starts. A deepest section has ten of them,
        // so with an indentation of 19 its text begins at 11 * 19 = 209 pixels.
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent())
            ++depth;
        widest = std::max(widest, (depth + 1) * tree->indentation() +
                                      tree->fontMetrics().horizontalAdvance((*it)->text(0)));
        ASSERT_EQ((*it)->toolTip(0), (*it)->text(0));
    }
    EXPECT_TRUE(e.treeTexts().last().endsWith(QStringLiteral(",  фитинги: 2adn - Зона 1")))
        << e.treeTexts().last().toStdString();
    EXPECT_GE(tree->columnWidth(0), widest);
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
}

// After a reopen the tree is built while the count box is empty; the mass calculation keeps the network
// and the battery node shows the count at once, and follows the up-down.
TEST(TForm3, BatteryNodeShowsTheModuleCount) {
    // Declared outside the block because it has to outlive the first editor: the second one opens
    // on it.
    ObjectEntry saved;
    {
        Editor e;
        e.calculateOneModule();
        e.buildOneModuleNetwork();
        e.click("BitBtn1");
        ASSERT_TRUE(e.model.hasResult());
        // takeResult hands the object over, so its content can be moved out before the returned
        // pointer is gone at the end of the statement.
        saved = std::move(*e.model.takeResult());
    }
    Editor e(kAccessUser, &saved);
    e.goToTab(kObjectTab);
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    e.goToTab(kSectionsTab);
    // The network built in the first editor came through the save, the reopening and the new mass
    // calculation; the count in the root's text is then the fresh one.
    ASSERT_EQ(e.treeTexts().size(), 2);
    EXPECT_TRUE(e.treeTexts()[0].contains(QStringLiteral(",  кол-во: 1, рукав: ")))
        << e.treeTexts()[0].toStdString();
    QTest::mouseClick(child<QToolButton>(*e.form, "UpDown1Up"), Qt::LeftButton);
    EXPECT_TRUE(e.treeTexts()[0].contains(QStringLiteral(",  кол-во: 2, рукав: ")))
        << e.treeTexts()[0].toStdString();
    // The tooltip repeats the text, so a change of the count has to renew both.
    EXPECT_EQ(e.tree()->topLevelItem(0)->toolTip(0), e.treeTexts()[0]);
}

// Huge inputs: the result boxes show the fronts of their numbers, the zone grid the exponent form.
TEST(TForm3, LongNumbersShowTheirFront) {
    Editor e;
    e.typeObject(QStringLiteral("1"));
    for (const char* side : {"Edit14", "Edit16", "Edit17"})
        retype(e.box(side), QStringLiteral("999999"));
    // Three sides and a concentration near a million each give a product of about 1e24, which
    // forces the total mass into the exponent form.
    retype(e.box("Edit15"), QStringLiteral("999999"));
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    QLineEdit* total = e.box("Edit9");
    EXPECT_EQ(total->text(), QStringLiteral("1.04999895E24"));
    // With the caret at 0 the box shows the beginning of the number. Scrolled to its end it could
    // show the exponent without the leading digits.
    EXPECT_EQ(total->cursorPosition(), 0);
    EXPECT_EQ(total->toolTip(), total->text());
    // What the box draws starts with the number's first digit: its text fits, or the front is shown.
    EXPECT_GE(total->width(), total->fontMetrics().horizontalAdvance(total->text()));
    test::saveShot(e.form.get(), QStringLiteral("Form3-long-numbers"));
    e.goToTab(kSectionsTab);
    const QString area = e.grid()->item(0, 2)->text();
    EXPECT_TRUE(area.contains(QLatin1Char('E'))) << area.toStdString();
    EXPECT_EQ(area.toStdString(), zoneGridNumber(roundHalf(e.model.workingCopy().zones[0].nozzleArea, 6)));
    EXPECT_EQ(e.grid()->item(0, 2)->toolTip(), area);
    // The exponent form must fit its column with 6 pixels to spare; a number cut off in the cell
    // could be read as a smaller one.
    EXPECT_LE(QFontMetrics(e.grid()->font()).horizontalAdvance(area), e.grid()->columnWidth(2) - 6);
    test::saveShot(e.form.get(), QStringLiteral("Form3-long-area"));
}

// Pasting into single-line boxes: line breaks and tabs become blanks; a paste with a character that
// Windows-1251 cannot store is refused whole with the beep, as typing the character is.
TEST(TForm3, PasteIntoTheBoxes) {
    Editor e;
    QLineEdit* address = e.box("Edit4");
    address->setFocus();
    // The line break is two characters but becomes one blank, and the tab becomes another.
    QApplication::clipboard()->setText(QStringLiteral("ул. Лесная,\r\nд. 5\tкв. 1"));
    QTest::keyClick(address, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(address->text(), QStringLiteral("ул. Лесная, д. 5 кв. 1"));
    EXPECT_EQ(address->cursorPosition(), address->text().size());
    EXPECT_TRUE(e.ui.events.empty());
    QApplication::clipboard()->setText(QStringLiteral(" Müller"));
    QTest::keyClick(address, Qt::Key_V, Qt::ControlModifier);
    // The blank and the other letters could be stored, yet none of them is inserted: a paste is
    // taken whole or not at all, and the caret stays at the end.
    EXPECT_EQ(address->text(), QStringLiteral("ул. Лесная, д. 5 кв. 1"));
    EXPECT_EQ(address->cursorPosition(), address->text().size());
    EXPECT_EQ(e.ui.beeps(), 1);
    EXPECT_TRUE(e.ui.texts().empty());
    // Typing the character: the same beep, the same refusal.
    test::typeText(address, QStringLiteral("ü"));
    EXPECT_EQ(address->text(), QStringLiteral("ул. Лесная, д. 5 кв. 1"));
    EXPECT_EQ(e.ui.beeps(), 2);
    EXPECT_TRUE(e.ui.texts().empty());
    // Saved as one line.
    e.typeObject();
    // The required boxes were filled just before, so the save succeeds and the pasted address can
    // be read from the result.
    e.click("BitBtn1");
    ASSERT_TRUE(e.model.hasResult());
    EXPECT_EQ(fieldText(e.model.takeResult()->header.objectAddress), "ул. Лесная, д. 5 кв. 1");
}

// The editor opens centred on its screen, at the size it had when it last closed in the run.
TEST(TForm3, CentredAndRememberedSize) {
    AppState state = test::factoryState();
    RecordingUi ui;
    test::RecordingDialogs dialogs;
    // A default QSize is invalid, which stands for "nothing remembered yet", so the first window
    // opens at its normal size.
    QSize remembered;
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    {
        ObjectEditorModel model(state, ui);
        ASSERT_TRUE(model.open(nullptr, test::kToday));
        TForm3 form(model, ui, dialogs);
        // The window takes its size from this variable and writes its last size back on closing,
        // so the variable has to outlive the window.
        form.rememberSizeIn(remembered);
        EXPECT_EQ(form.size(), QSize(1200, 700).boundedTo(free.size()));
        EXPECT_EQ(form.geometry().center(), free.center());
        form.show();
        form.resize(700, 560);
        QTest::mouseClick(child<QPushButton>(form, "BitBtn2"), Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(remembered, QSize(700, 560));
    }
    ObjectEditorModel model(state, ui);
    ASSERT_TRUE(model.open(nullptr, test::kToday));
    TForm3 form(model, ui, dialogs);
    form.rememberSizeIn(remembered);
    // Checked before the window is shown: the remembered size and the centring must already apply
    // by then.
    EXPECT_EQ(form.size(), QSize(700, 560));
    EXPECT_EQ(form.geometry().center(), free.center());
}

// Accessibility clients are told when the tab "Участки" appears and goes.
std::vector<std::pair<QAccessible::Event, int>>* g_tabBarEvents = nullptr;
// Qt takes the update handler as a plain function without any context, so the bar to watch and the
// list to fill are passed through globals.
QObject* g_tabBar = nullptr;

// Events of other objects are dropped here, since the handler is called for the whole application.
void recordTabBarEvent(QAccessibleEvent* event) {
    if (g_tabBarEvents != nullptr && event->object() == g_tabBar)
        g_tabBarEvents->emplace_back(event->type(), event->child());
}

TEST(TForm3, SectionsTabAnnouncedToAccessibilityClients) {
    Editor e;
    std::vector<std::pair<QAccessible::Event, int>> events;
    g_tabBarEvents = &events;
    g_tabBar = e.tabs()->tabBar();
    // A client is connected, as the platform's accessibility bridge says when a screen reader starts:
    // Qt passes events on only then.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    // The state is kept and set back at the end, as the platform's accessibility object is shared
    // by all the tests in the program.
    const bool wasActive = platform->isActive();
    platform->setActive(true);
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordTabBarEvent);
    e.typeObject();
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    const std::pair<QAccessible::Event, int> shown{QAccessible::ObjectShow, kSectionsTab};
    const std::pair<QAccessible::Event, int> changed{QAccessible::StateChanged, kSectionsTab};
    // Searches the list instead of comparing it whole, because the tab bar may report other events
    // in between.
    EXPECT_NE(std::find(events.begin(), events.end(), shown), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), changed), events.end());
    // The tab as a client then finds it: a visible child of the tab bar named "Участки".
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(e.tabs()->tabBar());
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* tab = bar->child(kSectionsTab);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("Участки"));
    EXPECT_FALSE(tab->state().invisible);
    // A change of an input hides it again, and says so.
    events.clear();
    // The earlier events were cleared before this, so the hide event found below can only come
    // from this change.
    retype(e.box("Edit15"), QStringLiteral("7"));
    ASSERT_FALSE(e.sectionsShown());
    const std::pair<QAccessible::Event, int> hidden{QAccessible::ObjectHide, kSectionsTab};
    EXPECT_NE(std::find(events.begin(), events.end(), hidden), events.end());
    // The old handler returns and the list pointer is reset before the test ends. `events` is
    // destroyed before the editor, so an event sent while the window closes must not reach the
    // list.
    QAccessible::installUpdateHandler(previous);
    platform->setActive(wasActive);
    g_tabBarEvents = nullptr;
}

// A stored object whose two nozzles sit on a short and a long branch: the calculation succeeds, and the
// design checks find the nozzles far apart.
ObjectEntry unevenObject() {
    ObjectEntry e = storedObject();
    e.zones[0].nozzleCount = 2;
    auto collector = test::makeSection(kCollectorNumber, "Коллектор", 1, 50);
    auto& top = test::addChild(
        *collector, test::makeSection(1, "Участок №1", 2, 50, {test::fiting(kThroughTeeFiting, 1)}));
    test::addChild(top,
                   test::makeSection(2, "Участок №2", 0.5, 32, {test::fiting(1, 1), test::fiting(0, 1, 0)}));
    test::addChild(top,
                   test::makeSection(3, "Участок №3", 60, 32, {test::fiting(1, 1), test::fiting(0, 1, 0)}));
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 0;
    e.network->sections.emplace();
    e.network->sections->push_back(std::move(collector));
    return e;
}

// After "Расчет" the doubts about a success come in one message, one line each, and the sections
// they name are drawn in the highlight colour; a print of results changed since asks first.
TEST(TForm3, DesignWarningsAfterTheCalculationAndOnTheSchematic) {
    const ObjectEntry stored = unevenObject();
    Editor e(kAccessUser, &stored);
    e.goToTab(kObjectTab);
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    e.goToTab(kSectionsTab);
    auto* view = child<SchematicView>(*e.form, "Schematic1");
    ASSERT_NE(view, nullptr);
    e.ui.clear();
    e.click("SpeedButton7");
    ASSERT_EQ(e.model.workingCopy().header.hydraulicsDone, 1) << testing::PrintToString(e.ui.texts());
    const std::vector<DesignWarning>& warnings = e.model.designWarnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().code, kUnevenFlow);
    // One message holding every warning, each on a line of its own.
    ASSERT_EQ(e.ui.events.size(), 1u);
    EXPECT_EQ(e.ui.events[0].kind, UiEvent::Kind::Message);
    EXPECT_EQ(e.ui.events[0].text, designWarningsMessage(warnings));
    EXPECT_EQ(std::count(e.ui.events[0].text.begin(), e.ui.events[0].text.end(), '\n'),
              static_cast<long>(warnings.size()));
    // Both nozzles the unevenness names are marked, the section feeding them is not.
    e.selectNode(0);
    const QString marked = warnedTexts(*view).join(QLatin1Char(' '));
    EXPECT_TRUE(marked.contains(QStringLiteral("№2"))) << marked.toStdString();
    EXPECT_TRUE(marked.contains(QStringLiteral("№3"))) << marked.toStdString();
    EXPECT_FALSE(marked.contains(QStringLiteral("№1"))) << marked.toStdString();
    // The user chooses section No. 1: it takes the selection colour, and the warned sections stay red,
    // both on the scene and in the painted pixels.
    e.selectNode(2);
    EXPECT_EQ(view->scene().highlightColour, view->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    const QString chosen = highlightedTexts(*view).join(QLatin1Char(' '));
    EXPECT_TRUE(chosen.contains(QStringLiteral("№1"))) << chosen.toStdString();
    EXPECT_FALSE(chosen.contains(QStringLiteral("№2"))) << chosen.toStdString();
    EXPECT_EQ(warnedTexts(*view).join(QLatin1Char(' ')), marked);
    const QImage painted = child<QWidget>(*e.form, "SchematicImage")->grab().toImage();
    EXPECT_GT(pixelsNear(painted, view->palette().color(QPalette::Highlight)), 20);
    EXPECT_GT(pixelsNear(painted, QColor::fromRgb(static_cast<QRgb>(kFaultColour))), 20);
    // A warned section chosen stays in the warning's red.
    e.selectNode(3);
    EXPECT_TRUE(warnedTexts(*view).join(QLatin1Char(' ')).contains(QStringLiteral("№2")));
    EXPECT_FALSE(highlightedTexts(*view).join(QLatin1Char(' ')).contains(QStringLiteral("№2")));

    // One module fewer since the run: "Печать" names it and writes nothing on No.
    e.ui.clear();
    e.goToTab(kObjectTab);
    const int modules = e.model.moduleCountPosition();
    QTest::mouseClick(child<QToolButton>(*e.form, "UpDown1Down"), Qt::LeftButton);
    e.goToTab(kSectionsTab);
    e.ui.answers.push_back(Answer::No);
    e.click("SpeedButton10");
    ASSERT_EQ(e.ui.events.size(), 1u);
    EXPECT_EQ(e.ui.events[0].kind, UiEvent::Kind::Question);
    EXPECT_NE(e.ui.events[0].text.find("изменено количество модулей (было " + std::to_string(modules) +
                                       ", стало " + std::to_string(modules - 1) + ")"),
              std::string::npos)
        << e.ui.events[0].text;
    EXPECT_TRUE(e.ui.dialogRequests.empty());

    // A change of the network clears the warnings and their marks.
    e.selectNode(3);
    e.click("SpeedButton3");
    EXPECT_TRUE(e.model.designWarnings().empty());
}

// The body of a Word document (word/document.xml) with every date in it ("dd.mm.yyyy") left out.
std::string documentBody(const std::filesystem::path& docx) {
    const std::string command = "/usr/bin/python3 -c 'import sys, zipfile; sys.stdout.buffer.write("
                                "zipfile.ZipFile(sys.argv[1]).read(\"word/document.xml\"))' '" +
                                docx.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string xml;
    if (pipe) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            xml.append(buffer, n);
        ::pclose(pipe);
    }
    static const std::regex date(R"(\d\d\.\d\d\.\d\d\d\d)");
    return std::regex_replace(xml, date, "<date>");
}

// Under a Russian locale, whose decimal separator is a comma, the window writes the equipment list and
// the hydraulic results of the bundled sample as velkor-cli writes them: every figure with the point.
TEST(TForm3, TheWindowWritesTheDocumentsOfTheCommandLine) {
    const test::TempDir folder;
    const std::filesystem::path& dir = folder.path();
    ASSERT_TRUE(writeFileAtomically(dir / "sample.vlk", readWholeFile(VELKOR_SAMPLE).value_or("")));
    const ObjectList list = loadObjects(dir / "sample.vlk");
    ASSERT_EQ(list.size(), 1u);

    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    const char* oldEnv = std::getenv("LC_ALL");
    const std::string oldLcAll = oldEnv ? oldEnv : "";
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "the ru_RU.UTF-8 locale is missing";
    ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
    {
        Editor e(kAccessUser, &list.front());
        e.goToTab(kObjectTab);
        e.click("SpeedButton8");
        e.goToTab(kSectionsTab);
        e.click("SpeedButton7");
        ASSERT_EQ(e.model.workingCopy().header.hydraulicsDone, 1);
        e.ui.fileChoices.push_back(FileChoice{(dir / "window-parts.docx").string(), 1});
        e.click("SpeedButton11");
        e.ui.fileChoices.push_back(FileChoice{(dir / "window-hydraulics.docx").string(), 1});
        e.click("SpeedButton10");
    }
    const test::CliRun run =
        test::runCli(dir, "calc sample.vlk 1 --parts-report cli-parts --docx-report cli-hydraulics");
    std::setlocale(LC_ALL, oldLocale.c_str());
    if (oldEnv)
        ::setenv("LC_ALL", oldLcAll.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    ASSERT_EQ(run.status, 0) << run.err;

    for (const char* document : {"parts", "hydraulics"}) {
        const std::string window = documentBody(dir / ("window-" + std::string(document) + ".docx"));
        const std::string cli = documentBody(dir / ("cli-" + std::string(document) + ".docx"));
        ASSERT_GT(window.size(), 1000u) << document;
        EXPECT_EQ(window, cli) << document;
    }
    EXPECT_NE(documentBody(dir / "window-parts.docx").find(" мм"), std::string::npos);
}

// --- The keyboard, undo and hints of the editor ------------------------------------------------------

// The widget with the keyboard focus, which gets the keys a user types.
QWidget* focused() {
    return QApplication::focusWidget();
}

void press(QKeyCombination keys) {
    QWidget* target = focused();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
}

TEST(TForm3, TabLeavesTheZoneGridAndTheTabKeysWorkFromAnyControl) {
    Editor e;
    // Without results the tab "Участки" is hidden: the keys pass over it.
    e.box("Edit1")->setFocus();
    press(Qt::CTRL | Qt::Key_Tab);
    EXPECT_EQ(e.tabs()->currentIndex(), kObjectTab);
    press(Qt::CTRL | Qt::Key_Tab);
    EXPECT_EQ(e.tabs()->currentIndex(), kContractTab);
    press(Qt::CTRL | Qt::Key_PageUp);
    EXPECT_EQ(e.tabs()->currentIndex(), kObjectTab);
    e.calculateOneModule();
    e.goToTab(kSectionsTab);
    e.grid()->setFocus();
    ASSERT_EQ(focused(), e.grid());
    press(Qt::Key_Tab);
    EXPECT_NE(focused(), e.grid());
    e.grid()->setFocus();
    press(Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_NE(focused(), e.grid());
    // From the grid and from the tree Ctrl+Tab, Ctrl+PgDn and Ctrl+PgUp change the tab.
    const struct {
        QWidget* from;
        QKeyCombination keys;
        int tab;
    } cases[] = {
        {e.grid(), Qt::CTRL | Qt::Key_Tab, kContractTab},
        {e.grid(), Qt::CTRL | Qt::Key_PageDown, kContractTab},
        {e.grid(), Qt::CTRL | Qt::Key_PageUp, kObjectTab},
        {e.tree(), Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, kObjectTab},
        {e.box("Edit19"), Qt::CTRL | Qt::Key_PageUp, kObjectTab},
    };
    for (const auto& c : cases) {
        e.goToTab(kSectionsTab);
        c.from->setFocus();
        press(c.keys);
        EXPECT_EQ(e.tabs()->currentIndex(), c.tab) << c.from->objectName().toStdString();
        EXPECT_TRUE(e.form->isVisible());
    }
}

TEST(TForm3, EnterOnTheZoneGridOpensTheZoneParameters) {
    Editor e;
    e.calculateOneModule();
    e.goToTab(kSectionsTab);
    e.grid()->setFocus();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TForm10*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    QTest::keyClick(e.grid(), Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(e.form->isVisible());
    EXPECT_TRUE(e.ui.texts().empty());
}

TEST(TForm3, EnterPressesTheFocusedButtonAndSavesFromABox) {
    Editor e;
    e.typeObject(QStringLiteral("1"));
    child<QComboBox>(*e.form, "ComboBox2")->setCurrentIndex(4);
    // Enter on "Расчет" calculates; the focus goes to the first result, not to the tab bar.
    e.button("SpeedButton8")->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(e.sectionsShown());
    EXPECT_TRUE(e.form->isVisible());
    EXPECT_EQ(focused(), e.box("Edit9"));
    // Enter on a command of the schematic works that command; the editor stays.
    e.goToTab(kSectionsTab);
    auto* fit = child<QToolButton>(*e.form, "SchematicFit");
    auto* view = child<SchematicView>(*e.form, "Schematic1");
    view->setZoom(8);
    fit->setFocus();
    press(Qt::Key_Enter);
    EXPECT_TRUE(e.form->isVisible());
    EXPECT_LT(view->zoom(), 8); // fitted to the window
    // The hydraulic calculation puts the focus on the zone row, which shows its result.
    e.buildOneModuleNetwork();
    e.button("SpeedButton7")->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 1);
    EXPECT_EQ(focused(), e.grid());
    // In a box Enter is "Сохранить".
    e.goToTab(kContractTab);
    e.box("Edit1")->setFocus();
    press(Qt::Key_Return);
    EXPECT_FALSE(e.form->isVisible());
    EXPECT_EQ(e.form->result(), QDialog::Accepted);
}

TEST(TForm3, CtrlSSavesAndEscLeaves) {
    Editor e;
    e.typeObject();
    e.box("Edit12")->setFocus();
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_FALSE(e.form->isVisible());
    EXPECT_EQ(e.form->result(), QDialog::Accepted);
    Editor other;
    other.box("Edit1")->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(other.form->isVisible());
    EXPECT_EQ(other.form->result(), QDialog::Rejected);
}

TEST(TForm3, CtrlPPrintsTheCalculationOfTheTabShown) {
    Editor e;
    e.calculateOneModule();
    e.ui.clear();
    e.ui.fileChoices.push_back(std::nullopt); // the save dialog cancelled
    e.box("Edit9")->setFocus();
    press(Qt::CTRL | Qt::Key_P);
    ASSERT_EQ(e.ui.dialogRequests.size(), 1u);
    const std::string massFilter = e.ui.dialogRequests[0].filter;
    e.buildOneModuleNetwork();
    e.ui.fileChoices.push_back(std::nullopt);
    e.tree()->setFocus();
    press(Qt::CTRL | Qt::Key_P);
    ASSERT_EQ(e.ui.dialogRequests.size(), 2u);
    // The hydraulic results offer the text report besides the Word document.
    EXPECT_NE(e.ui.dialogRequests[1].filter, massFilter);
}

// Everything the editor shows, read from its widgets: the boxes, the module, the tabs, the zone row,
// the tree and the schematic's texts.
std::string shownFigures(Editor& e) {
    QStringList boxes;
    for (QLineEdit* edit : e.form->findChildren<QLineEdit*>())
        if (!edit->objectName().isEmpty())
            boxes << edit->objectName() + QLatin1Char('=') + edit->text();
    boxes.sort();
    QStringList shown = boxes;
    shown << QStringLiteral("module=") + child<QComboBox>(*e.form, "ComboBox2")->currentText();
    shown << QStringLiteral("sections=") + QString::number(e.sectionsShown());
    for (int c = 0; c < e.grid()->columnCount(); ++c)
        shown << QStringLiteral("grid=") + e.grid()->item(0, c)->text();
    shown << e.treeTexts();
    for (const SchematicText& t : child<SchematicView>(*e.form, "Schematic1")->scene().texts)
        shown << QStringLiteral("picture=") + QString::fromStdString(t.text);
    return shown.join(QLatin1Char('\n')).toStdString();
}

TEST(TForm3, TwelveStepsAreUndoneAndRedoneByTheKeysWithTheFiguresOfEachStep) {
    Editor e;
    std::vector<std::string> figures{shownFigures(e)};
    const std::vector<std::function<void()>> steps = {
        [&] { retype(e.box("Edit1"), QStringLiteral("17/24")); },
        [&] { retype(e.box("Edit2"), QStringLiteral("ООО «Заказчик»")); },
        [&] { retype(e.box("Edit3"), QStringLiteral("Склад")); },
        [&] {
            e.goToTab(kObjectTab);
            retype(e.box("Edit12"), QStringLiteral("Зона 1"));
        },
        [&] { retype(e.box("Edit14"), QStringLiteral("1")); },
        [&] { retype(e.box("Edit16"), QStringLiteral("1")); },
        [&] { retype(e.box("Edit17"), QStringLiteral("1")); },
        [&] { child<QComboBox>(*e.form, "ComboBox2")->setCurrentIndex(4); },
        [&] { e.click("SpeedButton8"); },
        [&] {
            e.goToTab(kSectionsTab);
            e.selectNode(0);
            e.click("SpeedButton2"); // the battery's hose
        },
        [&] {
            e.selectNode(1);
            e.click("SpeedButton2"); // section No. 1 with its nozzle
        },
        [&] { e.click("SpeedButton7"); },
    };
    for (const auto& step : steps) {
        step();
        figures.push_back(shownFigures(e));
        EXPECT_NE(figures.back(), figures[figures.size() - 2]) << "step " << figures.size() - 1;
    }
    ASSERT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    ASSERT_EQ(e.model.workingCopy().header.hydraulicsDone, 1);
    for (std::size_t i = steps.size(); i-- > 0;) {
        press(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(shownFigures(e), figures[i]) << "undone to step " << i;
    }
    // Nothing more to undo: the beep, nothing changes.
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(e.ui.beeps(), 1);
    EXPECT_EQ(shownFigures(e), figures[0]);
    for (std::size_t i = 1; i <= steps.size(); ++i) {
        press(i % 2 ? QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)
                    : QKeyCombination(Qt::CTRL | Qt::Key_Y));
        EXPECT_EQ(shownFigures(e), figures[i]) << "redone to step " << i;
    }
    // "Выход" without saving still throws everything away.
    e.ui.answers.push_back(Answer::No);
    e.click("BitBtn2");
    EXPECT_FALSE(e.form->isVisible());
    EXPECT_FALSE(e.model.hasResult());
}

TEST(TForm3, CtrlZInABoxUndoesTheEditorsStep) {
    Editor e;
    retype(e.box("Edit1"), QStringLiteral("17/24"));
    retype(e.box("Edit2"), QStringLiteral("Заказчик"));
    ASSERT_EQ(focused(), e.box("Edit2"));
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(e.box("Edit2")->text(), QString());
    EXPECT_EQ(e.box("Edit1")->text(), QStringLiteral("17/24"));
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(e.box("Edit1")->text(), QString());
    EXPECT_EQ(focused(), e.box("Edit1")); // the box of the undone step
    press(Qt::CTRL | Qt::Key_Y);
    EXPECT_EQ(e.box("Edit1")->text(), QStringLiteral("17/24"));
}

// Every command and box of the editor's windows says in one line what it does or expects.
void expectToolTips(QWidget& window) {
    int checked = 0;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        // The parts Qt builds inside a control (a combo's text part and list, the tab bar's arrows).
        QWidget* parent = w->parentWidget();
        const bool part = qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent) ||
                          qobject_cast<QAbstractItemView*>(parent) || qobject_cast<QTabBar*>(parent) ||
                          w->inherits("QComboBoxPrivateContainer") ||
                          (parent && parent->inherits("QComboBoxPrivateContainer")) ||
                          (qobject_cast<QAbstractItemView*>(w) && w->window() != &window);
        if (!control || part)
            continue;
        ++checked;
        EXPECT_FALSE(w->toolTip().trimmed().isEmpty())
            << window.objectName().toStdString() << ": " << w->metaObject()->className() << " "
            << w->objectName().toStdString() << " " << w->accessibleName().toStdString();
        EXPECT_FALSE(w->toolTip().contains(QLatin1Char('\n'))) << w->objectName().toStdString();
    }
    EXPECT_GT(checked, 3) << window.objectName().toStdString();
}

TEST(TForm3, EveryCommandAndBoxOfTheEditorsWindowsHasATooltip) {
    Editor e;
    expectToolTips(*e.form);
    e.calculateOneModule();
    expectToolTips(*e.form);

    AppState state = test::factoryState();
    RecordingUi ui;
    std::vector<ZoneRecord> zones(1);
    setFieldText(zones[0].name, "Зона 1");
    zones[0].nozzleCount = 1;
    SectionDialogModel section(nullptr, 2, zones, state, ui);
    ASSERT_TRUE(section.prepare());
    TEdLine line(section, ui);
    expectToolTips(line);
    std::vector<FitingUse> fitings;
    FitingDialogModel fiting(fitings, std::nullopt, zones, state, ui);
    TAddFiting addFiting(fiting);
    expectToolTips(addFiting);
    BatareyRecord battery;
    BatareyDialogModel hose(battery, "МПХ", "1", state, ui);
    TEdBatarey batarey(hose);
    expectToolTips(batarey);
    ZoneParamsDialogModel zone(zones, 0, kAccessUser, ui);
    TForm10 params(zone, ui);
    expectToolTips(params);
}

TEST(TForm3, TheSectionNameTakesPastesAsTheEditorBoxesDo) {
    AppState state = test::factoryState();
    RecordingUi ui;
    std::vector<ZoneRecord> zones(1);
    SectionDialogModel model(nullptr, 2, zones, state, ui);
    ASSERT_TRUE(model.prepare());
    TEdLine dialog(model, ui);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* name = child<QLineEdit>(dialog, "Edit1");
    name->setFocus();
    name->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Стояк\tА\r\nБ"));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Стояк А Б"));
    EXPECT_EQ(model.nameText(), "Стояк А Б");
    // A character the object file cannot store: the paste is refused with the beep.
    QApplication::clipboard()->setText(QStringLiteral(" ☃"));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Стояк А Б"));
    EXPECT_EQ(model.nameText(), "Стояк А Б");
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.texts().empty());
}

TEST(TForm3, CombosExposeTheirShownValueAndKeepTheirLabelAsTheName) {
    Editor e;
    auto* module = child<QComboBox>(*e.form, "ComboBox2");
    for (int position : {0, 4}) {
        module->setCurrentIndex(position);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(module);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Тип модуля"));
        EXPECT_EQ(iface->text(QAccessible::Value), module->currentText());
        ASSERT_NE(iface->textInterface(), nullptr);
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
                  module->currentText());
        ASSERT_NE(iface->valueInterface(), nullptr);
        EXPECT_EQ(iface->valueInterface()->currentValue().toString(), module->currentText());
    }
}

// The battery block's line on the picture.
QString batteryLine(const SchematicView& view) {
    for (const SchematicText& t : view.scene().texts)
        if (QString::fromStdString(t.text).startsWith(QStringLiteral("Батарея")))
            return QString::fromStdString(t.text);
    return {};
}

TEST(TForm3, TheSchematicFollowsTheModuleCountAndDrawsTheChoiceInTheSelectionColour) {
    Editor e;
    e.calculateOneModule();
    e.goToTab(kSectionsTab);
    auto* view = child<SchematicView>(*e.form, "Schematic1");
    EXPECT_TRUE(batteryLine(*view).endsWith(QStringLiteral("× 1"))) << batteryLine(*view).toStdString();
    e.goToTab(kObjectTab);
    QTest::mouseClick(child<QToolButton>(*e.form, "UpDown1Up"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(*e.form, "UpDown1Up"), Qt::LeftButton);
    EXPECT_TRUE(batteryLine(*view).endsWith(QStringLiteral("× 3"))) << batteryLine(*view).toStdString();
    // A failed check shows its part in red; the section the user chooses afterwards takes the theme's
    // selection colour.
    e.goToTab(kSectionsTab);
    e.click("SpeedButton7");
    ASSERT_FALSE(e.ui.texts().empty());
    EXPECT_EQ(view->scene().highlightColour, kFaultColour);
    EXPECT_FALSE(highlightedTexts(*view).isEmpty());
    e.selectNode(1);
    EXPECT_EQ(view->scene().highlightColour, view->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF);
    EXPECT_NE(view->scene().highlightColour, kFaultColour);
    EXPECT_TRUE(highlightedTexts(*view).join(QLatin1Char(' ')).contains(QStringLiteral("№1")));
    // And the picture is painted so: pixels of the selection colour, none of the fault's red.
    const QImage painted = child<QWidget>(*e.form, "SchematicImage")->grab().toImage();
    const QColor selection = view->palette().color(QPalette::Highlight);
    const QColor fault = QColor::fromRgb(static_cast<QRgb>(kFaultColour));
    int selected = 0;
    int red = 0;
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               40;
    };
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QColor c = painted.pixelColor(x, y);
            selected += near(c, selection);
            red += near(c, fault);
        }
    EXPECT_GT(selected, 20);
    EXPECT_EQ(red, 0);
}

// A 30-level comb: every section below the one before it, as a stored object brings it.
ObjectEntry deepObject(int depth) {
    ObjectEntry e = storedObject();
    e.network = test::makeChain(depth);
    return e;
}

TEST(TForm3, DeepNodesAreScrolledToInTheTreeAndOnTheSchematic) {
    const ObjectEntry stored = deepObject(30);
    Editor e(kAccessUser, &stored);
    e.form->resize(900, 600);
    e.goToTab(kObjectTab);
    e.click("SpeedButton8");
    ASSERT_TRUE(e.sectionsShown());
    e.goToTab(kSectionsTab);
    QApplication::processEvents();
    auto* view = child<SchematicView>(*e.form, "Schematic1");
    auto* scroll = child<QScrollArea>(*e.form, "SchematicScroll");
    auto* canvas = child<QWidget>(*e.form, "SchematicImage");
    // Opened fitted: the whole picture in the window, not an empty corner of it.
    EXPECT_LE(canvas->width(), scroll->viewport()->width());
    EXPECT_LE(canvas->height(), scroll->viewport()->height());
    // Zoomed in, the section chosen in the tree is scrolled into view on the picture, and the tree
    // scrolls sideways to the deep node's text.
    view->setZoom(4);
    QTreeWidgetItemIterator it(e.tree());
    QTreeWidgetItem* deepest = nullptr;
    for (; *it; ++it)
        deepest = *it;
    ASSERT_NE(deepest, nullptr);
    e.tree()->setCurrentItem(deepest);
    QApplication::processEvents();
    const QRect text = e.tree()->visualItemRect(deepest);
    EXPECT_GE(text.left(), 0);
    EXPECT_LT(text.left(), e.tree()->viewport()->width());
    EXPECT_GT(e.tree()->horizontalScrollBar()->value(), 0);
    const SectionRecord* section = e.model.networkTab().nodes().back().section;
    const QPoint at = view->positionOf(section);
    const QRect visible(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
                        scroll->viewport()->width(), scroll->viewport()->height());
    EXPECT_TRUE(visible.contains(at)) << at.x() << "," << at.y();
    // A branch pasted below the deepest node: the tree shows the pasted node's text, still deeper.
    e.tree()->setFocus();
    press(Qt::CTRL | Qt::Key_C);
    e.tree()->horizontalScrollBar()->setValue(0);
    press(Qt::CTRL | Qt::Key_V);
    ASSERT_TRUE(e.ui.texts().empty()) << e.ui.texts().front();
    ASSERT_EQ(e.model.networkTab().nodes().size(), 32u);
    QTreeWidgetItem* pasted = e.tree()->selectedItems().value(0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->data(0, Qt::UserRole).toULongLong(), 31u);
    QApplication::processEvents();
    const QRect pastedText = e.tree()->visualItemRect(pasted);
    EXPECT_GE(pastedText.left(), 0);
    EXPECT_LT(pastedText.left(), e.tree()->viewport()->width());
    deepest = pasted;
    // The whole text of the deepest node fits the column: nothing cut.
    EXPECT_GE(e.tree()->columnWidth(0),
              e.tree()->indentation() * 31 + e.tree()->fontMetrics().horizontalAdvance(deepest->text(0)));
}

} // namespace
} // namespace velkor
