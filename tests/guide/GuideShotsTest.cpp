// The worked example of the user guide on the real windows: the bundled sample object opened, calculated
// and looked at window by window, as the guide tells it. With VELKOR_SHOTS naming a folder it leaves the
// pictures of these windows there (guide-*.png), which the guide's build puts into DOC/ГАЗ.docx; as a
// test it checks that the walk the guide describes still works.
#include "CliSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WindowDriving.h"
#include "core/File1.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "editor/ObjectEditorModel.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"
#include "samples/BranchedExample.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The editor wide enough for the pictures of the tab "Участки" to show the tree's lines whole.
void showWholeTree(QWidget* editor) {
    editor->resize(1180, 760);
    QApplication::processEvents();
    // The splitter between the tree and the schematic moved right, as the user drags it.
    auto* splitter = child<QSplitter>(editor, "Splitter1");
    const int width = splitter->width();
    splitter->setSizes({width * 3 / 5, width - width * 3 / 5});
    QApplication::processEvents();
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
            showWholeTree(editor);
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

// The shared folder's chapter: the sample's list while another engineer's copy on another computer has it
// open to change. The second copy opens it to read only, and is offered to change it once the other closes.
TEST(GuideShots, AListOpenInAnotherCopy) {
    const ProgramTranslations translations;
    TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "objects.vlk", readWholeFile(VELKOR_SAMPLE).value_or("")));
    const std::filesystem::path lock = dir / ".~lock.objects.vlk#";
    ASSERT_TRUE(writeFileAtomically(lock, "Velkor\nuser=ivanov\nhost=pc-ivanov\npid=4242\nsince=" +
                                              std::to_string(std::time(nullptr)) + "\n"));
    CurrentDir here(dir.path());
    QtUserInterface ui;
    TForm1 form(ui);
    ui.setParentWindow(&form);
    expectModal("EdPassword", nullptr, [](QWidget* w) {
        QTest::keyClicks(child<QLineEdit>(w, "Edit1"), QString::fromLatin1(settings::kFactoryUserPassword));
        click(w, "BitBtn1");
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.loginDone(); }, 5000));

    int walked = 0;
    const auto readOnlyList = [&](QWidget* list) {
        EXPECT_TRUE(list->windowTitle().endsWith(q("только чтение"))) << list->windowTitle().toStdString();
        EXPECT_FALSE(child<QPushButton>(list, "BitBtn1")->isEnabled());
        saveShot(list, QStringLiteral("guide-Form2-readonly"));
        // The other copy closes the list: its lock goes, and the offer comes within the watch's round.
        std::filesystem::remove(lock);
        auto* reopen = child<QPushButton>(list, "ReopenButton");
        EXPECT_TRUE(QTest::qWaitFor([&] { return reopen->isVisible(); }, 10000));
        saveShot(list, QStringLiteral("guide-Form2-freed"));
        click(list, "BitBtn2");
        ++walked;
    };
    // "Открыть его только для чтения ?": Enter answers "Да".
    expectModal("QuestionBox", nullptr, [&](QWidget* box) {
        expectModal("Form2", nullptr, readOnlyList);
        QTest::keyClick(box, Qt::Key_Return);
    });
    chooseMenu(form, "Расчет", "Расчет");
    EXPECT_EQ(walked, 1);
    EXPECT_EQ(readWholeFile(dir / "objects.vlk"), readWholeFile(VELKOR_SAMPLE));
}

// The working folder of the branched example: the guide's build names a fresh folder of its own in
// VELKOR_GUIDE_PROJECT (under a clean home folder, so that the file dialog pictured shows no build path);
// otherwise a temporary folder.
class ProjectFolder final {
public:
    ProjectFolder() {
        const QString given = qEnvironmentVariable("VELKOR_GUIDE_PROJECT");
        m_path = given.isEmpty() ? m_temp.path() : std::filesystem::path(given.toStdString());
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    TempDir m_temp;
    std::filesystem::path m_path;
};

// The fitting dialog: the fitting `type` of the book chosen as the keyboard chooses it (Home, then Down),
// saved. A nozzle goes to the first zone, the one the dialog offers.
void expectFiting(int type, const char* shot) {
    expectModal("AddFiting", nullptr, [type, shot](QWidget* w) {
        auto* box = child<QComboBox>(w, "ComboBox1");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < type; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), type);
        QApplication::processEvents();
        if (shot != nullptr)
            saveShot(w, QString::fromLatin1(shot)); // as the user is about to save it
        click(w, "BitBtn1");
    });
}

// The section dialog of one step of the example: name, length, pipe size and fittings typed, saved.
void fillSection(QWidget* w, const branched::Section& section, const char* diameter, const char* shot,
                 const char* fitingShot) {
    if (section.name[0] != '\0')
        retype(child<QLineEdit>(w, "Edit1"), q(section.name));
    retype(child<QLineEdit>(w, "Edit2"), q(section.length));
    retype(child<QComboBox>(w, "ComboBox1")->lineEdit(), q(diameter));
    for (const branched::Fiting& f : section.fitings) {
        if (f.type < 0)
            break;
        expectFiting(f.type, f.type == branched::kThroughTee ? fitingShot : nullptr);
        click(w, "SpeedButton1"); // "Добавить" beside the fittings
    }
    if (shot != nullptr)
        saveShot(w, QString::fromLatin1(shot));
    click(w, "BitBtn1");
}

// The guide's second example, step by step in the windows from an empty object, as the guide tells it:
// the tee on a section before its second continuation, the calculation that fails, the main widened,
// the calculation that succeeds. The object saved from the windows is the one the CLI calculates in
// samples/branched.vlk: the guide's figures, taken from the CLI, are those of the windows.
TEST(GuideShots, TheBranchedExampleBuiltInTheWindows) {
    const ProgramTranslations translations;
    const ProjectFolder project;
    CurrentDir here(project.path());
    QtUserInterface ui;
    TForm1 form(ui);
    ui.setParentWindow(&form);
    expectModal("EdPassword", nullptr, [](QWidget* w) {
        QTest::keyClicks(child<QLineEdit>(w, "Edit1"), QString::fromLatin1(settings::kFactoryUserPassword));
        click(w, "BitBtn1");
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.loginDone(); }, 5000));

    std::string firstMessage;
    QString shownArea, shownTime;
    int walked = 0;
    expectModal("Form2", nullptr, [&](QWidget* list) {
        expectModal("Form3", nullptr, [&](QWidget* editor) {
            chooseTab(editor, kContractTab);
            retype(child<QLineEdit>(editor, "Edit1"), q(branched::kContractNo));
            retype(child<QLineEdit>(editor, "Edit2"), q(branched::kCustomer));
            retype(child<QLineEdit>(editor, "Edit3"), q(branched::kObjectName));
            retype(child<QLineEdit>(editor, "Edit4"), q(branched::kObjectAddress));
            chooseTab(editor, kObjectTab);
            retype(child<QLineEdit>(editor, "Edit12"), q(branched::kZoneName));
            retype(child<QLineEdit>(editor, "Edit14"), q(branched::kZoneLength));
            retype(child<QLineEdit>(editor, "Edit16"), q(branched::kZoneWidth));
            retype(child<QLineEdit>(editor, "Edit17"), q(branched::kZoneHeight));
            retype(child<QLineEdit>(editor, "Edit18"), q(branched::kNozzleCount));
            auto* module = child<QComboBox>(editor, "ComboBox2");
            module->setFocus();
            QTest::keyClick(module, Qt::Key_Home);
            for (int i = 0; i < branched::kModule; ++i)
                QTest::keyClick(module, Qt::Key_Down);
            click(editor, "SpeedButton8"); // "Расчет": the mass
            saveShot(editor, QStringLiteral("guide-branched-object"));

            chooseTab(editor, kSectionsTab);
            showWholeTree(editor);
            saveShot(editor, QStringLiteral("guide-branched-start"));
            selectNode(editor, q("Батарея"));
            expectModal("EdBatarey", nullptr, [](QWidget* w) {
                auto* hose = child<QComboBox>(w, "ComboBox1");
                hose->setFocus();
                QTest::keyClick(hose, Qt::Key_Home);
                for (int i = 0; i < branched::kHose; ++i)
                    QTest::keyClick(hose, Qt::Key_Down);
                click(w, "BitBtn1");
            });
            click(editor, "SpeedButton2");
            for (const branched::Section& section : branched::kSections) {
                selectNode(editor, q(section.below));
                const bool collector = section.name[0] == '\0';
                const bool main = std::string_view(section.name) == "Магистраль";
                expectModal("EdLine", nullptr, [&section, main](QWidget* w) {
                    fillSection(w, section, section.diameter, main ? "guide-branched-EdLine-main" : nullptr,
                                "guide-branched-AddFiting-tee");
                });
                click(editor, collector ? "SpeedButton2" : "SpeedButton1"); // "Изменить" or "Добавить"
            }
            saveShot(editor, QStringLiteral("guide-branched-tree"));

            // The first calculation fails: the warning names the reduced flow.
            expectModal("Form11", "guide-branched-Form11", [&](QWidget* box) {
                for (auto* label : box->findChildren<QLabel*>())
                    if (label->text().contains(q("расход")))
                        firstMessage = label->text().toStdString();
                click(box, "BitBtn1");
            });
            click(editor, "SpeedButton7");

            // The main widened: its section dialog again, the pipe size changed.
            selectNode(editor, q("Магистраль"));
            expectModal("EdLine", nullptr, [](QWidget* w) {
                for (const branched::Section& section : branched::kSections)
                    if (std::string_view(section.name) == "Магистраль")
                        retype(child<QComboBox>(w, "ComboBox1")->lineEdit(), q(section.mendedDiameter));
                click(w, "BitBtn1");
            });
            click(editor, "SpeedButton2");
            click(editor, "SpeedButton7"); // a success shows no box
            auto* zones = child<QTableWidget>(editor, "StringGrid1");
            ASSERT_NE(zones->item(0, 4), nullptr);
            shownArea = zones->item(0, 2)->text();
            shownTime = zones->item(0, 4)->text();
            saveShot(editor, QStringLiteral("guide-branched-sections"));

            // The text report into the working folder, through the file dialog.
            expectModal("SaveDialog", nullptr, [](QWidget* w) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                ASSERT_NE(dialog, nullptr);
                for (const QString& filter : dialog->nameFilters())
                    if (filter.contains(q("Текстовый файл")))
                        dialog->selectNameFilter(filter);
                retype(w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), q("серверная"));
                QApplication::processEvents();
                saveShot(w, QStringLiteral("guide-SaveDialog")); // the type chosen, the name typed
                QTest::mouseClick(w->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                                      ->button(QDialogButtonBox::Save),
                                  Qt::LeftButton);
                expectModal("MessageBox", nullptr,
                            [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
            });
            click(editor, "SpeedButton10");
            click(editor, "BitBtn1"); // "Сохранить": to the list
            ++walked;
        });
        click(list, "SpeedButton1"); // "Добавить"
        click(list, "BitBtn1");      // "Сохранить": the object file
    });
    chooseMenu(form, "Расчет", "Расчет");
    ASSERT_EQ(walked, 1);
    EXPECT_EQ(firstMessage,
              "Значение приведенного расхода вышло за ограничения!\nНеобходимо изменить параметры "
              "трубопроводной разводки!");
    EXPECT_TRUE(std::filesystem::exists(project.path() / "серверная.txt"));

    // The object the windows saved is the one the CLI calculates in samples/branched.vlk (object 2).
    const ObjectList saved = loadObjects(project.path() / "objects.vlk");
    ASSERT_EQ(saved.size(), 1u);
    TempDir cliDir;
    ASSERT_TRUE(writeFileAtomically(cliDir / "branched.vlk", readWholeFile(VELKOR_BRANCHED).value_or("")));
    const CliRun cli = runCli(cliDir.path(), "calc branched.vlk 2");
    ASSERT_EQ(cli.status, 0) << cli.err;
    const auto windows = objectJson(saved[0]);
    EXPECT_EQ(windows["zones"], cli.json["object"]["zones"]);
    EXPECT_EQ(windows["network"], cli.json["object"]["network"]);
    for (const char* member : {"moduleCount", "networkVolume", "hydraulicsDone"})
        EXPECT_EQ(windows["header"][member], cli.json["object"]["header"][member]) << member;
    // The save stores the total mass as its box shows it.
    EXPECT_EQ(windows["header"]["totalMass"],
              roundHalf(cli.json["object"]["header"]["totalMass"].get<double>(), 2));
    // And the zone grid showed the figures the guide quotes from the CLI: one nozzle's area as the
    // equipment list gives it, the discharge time to 0.1 s.
    std::optional<double> nozzleArea;
    for (const auto& row : cli.json["parts"])
        if (row["kind"] == "nozzle")
            nozzleArea = row["nozzleArea"].get<double>();
    ASSERT_TRUE(nozzleArea.has_value());
    EXPECT_EQ(shownArea.toStdString(), zoneGridNumber(*nozzleArea));
    EXPECT_EQ(shownTime.toStdString(),
              numberText(roundHalf(cli.json["object"]["zones"][0]["dischargeTime"].get<double>(), 1)));
}

} // namespace
} // namespace velkor::test
