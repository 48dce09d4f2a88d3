// The worked example of the user guide on the real windows: the bundled sample object opened, calculated
// and looked at window by window, as the guide tells it. With VELKOR_SHOTS naming a folder it leaves the
// pictures of these windows there (guide-*.png), which the guide's build puts into DOC/ГАЗ.docx; as a
// test it checks that the walk the guide describes still works.
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WindowDriving.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velkor::test {
namespace {

// The next modal window, which must be `objectName`: pictured as `shot` (when given), then answered.
void expectModal(const char* objectName, const char* shot, std::function<void(QWidget*)> act) {
    whenModalOpens([objectName, shot, act = std::move(act)](QWidget* w) {
        if (w->objectName() != QLatin1String(objectName)) {
            ADD_FAILURE() << "expected " << objectName << ", got " << w->objectName().toStdString();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        if (shot != nullptr)
            saveShot(w, QString::fromLatin1(shot));
        act(w);
    });
}

constexpr int kContractTab = 0;
constexpr int kObjectTab = 1;
constexpr int kSectionsTab = 2;

TEST(GuideShots, TheSampleObjectWindowByWindow) {
    const ProgramTranslations translations;
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "objects.vlk", readWholeFile(VELKOR_SAMPLE).value_or("")));
    CurrentDir here(dir.path());
    QtUserInterface ui;
    TForm1 form(ui);
    ui.setParentWindow(&form);
    expectModal("EdPassword", "guide-EdPassword", [](QWidget* w) {
        QTest::keyClicks(child<QLineEdit>(w, "Edit1"), QString::fromLatin1(settings::kFactoryUserPassword));
        click(w, "BitBtn1");
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.loginDone(); }, 5000));
    ASSERT_EQ(form.state().accessLevel, kAccessUser);
    // The main window is an empty frame under its menu: pictured at a size that shows the menu.
    form.showNormal();
    form.resize(560, 150);
    QApplication::processEvents();
    saveShot(&form, QStringLiteral("guide-Form1"));

    int walked = 0;
    expectModal("Form2", nullptr, [&](QWidget* list) {
        auto* grid = child<QTableView>(list, "StringGrid1");
        ASSERT_EQ(grid->model()->rowCount(), 1);
        saveShot(list, QStringLiteral("guide-Form2"));
        expectModal("Form3", nullptr, [&](QWidget* editor) {
            chooseTab(editor, kContractTab);
            saveShot(editor, QStringLiteral("guide-Form3-contract"));
            chooseTab(editor, kObjectTab);
            saveShot(editor, QStringLiteral("guide-Form3-object-stale"));
            click(editor, "SpeedButton8"); // "Расчет": the mass
            EXPECT_EQ(child<QLineEdit>(editor, "Edit10")->text(), q("4"));
            saveShot(editor, QStringLiteral("guide-Form3-object"));

            chooseTab(editor, kSectionsTab);
            click(editor, "SpeedButton7"); // "Расчет": the hydraulics, a success shows no box
            auto* zones = child<QTableWidget>(editor, "StringGrid1");
            ASSERT_NE(zones->item(0, 4), nullptr);
            EXPECT_FALSE(zones->item(0, 4)->text().isEmpty());
            saveShot(editor, QStringLiteral("guide-Form3-sections"));

            // The dialogs of the network, each opened with "Изменить" on its node and closed with Esc.
            selectNode(editor, q("Батарея"));
            expectModal("EdBatarey", "guide-EdBatarey", closeWithEsc);
            click(editor, "SpeedButton2");
            selectNode(editor, q("Коллектор"));
            expectModal("EdLine", "guide-EdLine-collector", closeWithEsc);
            click(editor, "SpeedButton2");
            selectNode(editor, q("Магистраль"));
            expectModal("EdLine", "guide-EdLine", [](QWidget* section) {
                expectModal("AddFiting", "guide-AddFiting", closeWithEsc);
                click(section, "SpeedButton1"); // a new fitting
                closeWithEsc(section);
            });
            click(editor, "SpeedButton2");

            // The zone parameters, from the zone grid.
            expectModal("Form10", "guide-Form10", closeWithEsc);
            doubleClickRow(zones, 0);

            // The warning box: no normative time.
            auto* time = child<QLineEdit>(editor, "Edit19");
            time->setFocus();
            time->selectAll();
            QTest::keyClick(time, Qt::Key_Delete);
            expectModal("Form11", "guide-Form11", [](QWidget* box) { click(box, "BitBtn1"); });
            click(editor, "SpeedButton7");

            // "Выход": only the network's dialogs and the zone's change the object, and each was left
            // with Esc, so the editor closes without a question.
            click(editor, "BitBtn2");
            EXPECT_FALSE(editor->isVisible());
            ++walked;
        });
        doubleClickRow(grid, 0);
        click(list, "BitBtn2");
    });
    chooseMenu(form, "Расчет", "Расчет");
    EXPECT_EQ(walked, 1);
    // Only looked at: the object file is as it was.
    EXPECT_EQ(readWholeFile(dir / "objects.vlk"), readWholeFile(VELKOR_SAMPLE));
}

} // namespace
} // namespace velkor::test
