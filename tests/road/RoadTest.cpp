// The whole road on the real windows, as an engineer goes it: log in, make an object in the object
// list, calculate its mass, build its piping through the network dialogs, run the hydraulic calculation,
// print the reports, save, reopen, and change a pipe size in its reference book. Only widgets are
// driven: every window is the program's own, every message a real message box.
#include "CliSupport.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WindowDriving.h"
#include "core/Cp1251.h"
#include "core/InstallSettings.h"
#include "reports/DocxReader.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace velkor::test {
namespace {

// The next modal window, which must be `objectName`: pictured, then answered by `act`. Any other window
// fails the test and is closed, so that the road does not hang.
void expectModal(const char* objectName, std::function<void(QWidget*)> act, const char* shot = nullptr) {
    whenModalOpens([objectName, shot, act = std::move(act)](QWidget* w) {
        if (w->objectName() != QLatin1String(objectName)) {
            ADD_FAILURE() << "expected " << objectName << ", got " << w->objectName().toStdString() << " \""
                          << w->windowTitle().toStdString() << "\"";
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            return;
        }
        saveShot(w, QString::fromLatin1(shot != nullptr ? shot : objectName));
        act(w);
    });
}

// A plain message box: its text kept, then OK.
void expectMessage(std::string* text) {
    expectModal("MessageBox", [text](QWidget* w) {
        *text = qobject_cast<QMessageBox*>(w)->text().toStdString();
        QTest::keyClick(w, Qt::Key_Return);
    });
}

// The save dialog of a report: the file type chosen by its label, the name typed, Enter; with `written`,
// then the message that the document is written, its text kept there.
void expectSaveDialog(const std::filesystem::path& file, const char* fileType,
                      std::string* written = nullptr) {
    expectModal("SaveDialog", [file, fileType, written](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        for (const QString& filter : dialog->nameFilters())
            if (filter.contains(q(fileType)))
                dialog->selectNameFilter(filter);
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The dialog opens on the working folder; the user types the name only.
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), file.parent_path().string());
        retype(name, QString::fromStdString(file.filename().string()));
        // The dialog's own "Save" button, as the mouse presses it.
        auto* buttons = w->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton* save = buttons->button(QDialogButtonBox::Save);
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible()) << file;
        if (written)
            expectMessage(written);
    });
}

// The fitting dialog opened from a section dialog: the type `typeSteps` places below the nozzle, saved.
void expectFiting(int typeSteps) {
    expectModal("AddFiting", [typeSteps](QWidget* w) {
        auto* type = child<QComboBox>(w, "ComboBox1");
        type->setFocus();
        for (int i = 0; i < typeSteps; ++i)
            QTest::keyClick(type, Qt::Key_Down);
        click(w, "BitBtn1");
    });
}

// A new section below the selected node: its length and pipe size typed, its nozzle added.
void addSectionWithNozzle(QWidget* editor, const char* length, const char* diameter, const char* shot) {
    expectModal(
        "EdLine",
        [length, diameter](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), q("Участок"));
            retype(child<QLineEdit>(w, "Edit2"), q(length));
            retype(child<QComboBox>(w, "ComboBox1")->lineEdit(), q(diameter));
            expectFiting(0);
            click(w, "SpeedButton1");
            click(w, "BitBtn1");
        },
        shot);
    click(editor, "SpeedButton1");
}

constexpr int kContractTab = 0;
constexpr int kObjectTab = 1;
constexpr int kSectionsTab = 2;

class Road : public ::testing::Test {
protected:
    ProgramTranslations translations;
    TempDir dir;
    CurrentDir here{dir.path()};
    QtUserInterface ui;
    std::unique_ptr<TForm1> form;
    QTimer rescue;

    // A road that went wrong must end, not hang: after a while every modal window is closed, questions
    // answered No, so the test reports its failures.
    void SetUp() override {
        rescue.setInterval(200);
        QObject::connect(&rescue, &QTimer::timeout, [this] {
            if (++ticks < 600) // two minutes
                return;
            QWidget* w = QApplication::activeModalWidget();
            if (w == nullptr)
                return;
            ADD_FAILURE() << "left open: " << w->objectName().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        rescue.start();
    }
    int ticks = 0;

    // The program as main() starts it, logged in as the administrator.
    void startAndLogIn() {
        form = std::make_unique<TForm1>(ui);
        ui.setParentWindow(form.get());
        expectModal("EdPassword", [](QWidget* w) {
            typeText(child<QLineEdit>(w, "Edit1"), q(settings::kFactoryAdminPassword));
            click(w, "BitBtn1");
        });
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->loginDone(); }, 5000));
        ASSERT_EQ(form->state().accessLevel, kAccessAdmin);
        saveShot(form.get(), QStringLiteral("Form1"));
    }
};

TEST_F(Road, FromTheLoginToThePrintedReportsAndBack) {
    startAndLogIn();
    const std::filesystem::path textReport = dir / "Склад.txt";
    const std::filesystem::path wordReport = dir / "Склад.docx";
    const std::filesystem::path massReport = dir / "Склад-масса.docx";
    int editorSaved = 0;

    // "Расчет" → the object list, empty; "Добавить" → the editor on a new object.
    expectModal("Form2", [&](QWidget* list) {
        auto* grid = child<QTableView>(list, "StringGrid1");
        EXPECT_EQ(cellText(grid, 0, 0), QString());
        expectModal("Form3", [&](QWidget* editor) {
            // The contract.
            chooseTab(editor, kContractTab);
            retype(child<QLineEdit>(editor, "Edit1"), q("17/24"));
            retype(child<QLineEdit>(editor, "Edit2"), q("ООО \"Заказчик\""));
            retype(child<QLineEdit>(editor, "Edit3"), q("Склад"));
            retype(child<QLineEdit>(editor, "Edit4"), q("г. Москва, ул. Лесная, 5"));
            saveShot(editor, QStringLiteral("Form3-contract"));

            // The inputs: the zone and the module type, then the mass calculation.
            chooseTab(editor, kObjectTab);
            retype(child<QLineEdit>(editor, "Edit12"), q("Зона 1"));
            retype(child<QLineEdit>(editor, "Edit14"), q("3"));
            retype(child<QLineEdit>(editor, "Edit16"), q("2"));
            retype(child<QLineEdit>(editor, "Edit17"), q("2.5"));
            retype(child<QLineEdit>(editor, "Edit18"), q("2"));
            auto* module = child<QComboBox>(editor, "ComboBox2");
            module->setFocus();
            QTest::keyClick(module, Qt::Key_Home);
            for (int i = 0; i < 4; ++i) // the 100 l module
                QTest::keyClick(module, Qt::Key_Down);
            EXPECT_TRUE(module->currentText().contains(q("100"))) << module->currentText().toStdString();
            click(editor, "SpeedButton8");
            saveShot(editor, QStringLiteral("Form3-object"));
            const int modules = child<QLineEdit>(editor, "Edit10")->text().toInt();
            ASSERT_GE(modules, 2) << "a collector needs two modules or more";

            // The network: the battery's hose, the collector with its tee, two branches with a nozzle each.
            chooseTab(editor, kSectionsTab);
            selectNode(editor, q("Батарея"));
            expectModal("EdBatarey", [](QWidget* w) {
                auto* hose = child<QComboBox>(w, "ComboBox1");
                hose->setFocus();
                QTest::keyClick(hose, Qt::Key_Down);
                click(w, "BitBtn1");
            });
            click(editor, "SpeedButton2");
            selectNode(editor, q("Коллектор"));
            expectModal("EdLine", [](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), q("Коллектор"));
                retype(child<QLineEdit>(w, "Edit2"), q("1"));
                retype(child<QComboBox>(w, "ComboBox1")->lineEdit(), q("32"));
                expectFiting(2); // the tee that splits the collector's flow
                click(w, "SpeedButton1");
                click(w, "BitBtn1");
            });
            click(editor, "SpeedButton2");
            selectNode(editor, q("Коллектор"));
            addSectionWithNozzle(editor, "12", "32", "EdLine-1");
            selectNode(editor, q("Коллектор"));
            addSectionWithNozzle(editor, "10", "32", "EdLine-2");
            auto* tree = child<QTreeWidget>(editor, "TreeView1");
            QStringList nodes;
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                nodes << (*it)->text(0);
            ASSERT_EQ(nodes.size(), 4) << nodes.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(nodes[2].startsWith(q("Участок №1"))) << nodes[2].toStdString();
            EXPECT_TRUE(nodes[3].startsWith(q("Участок №2"))) << nodes[3].toStdString();

            // The hydraulic calculation: the nozzles fitted, the discharge time in the zone grid.
            click(editor, "SpeedButton7");
            auto* zones = child<QTableWidget>(editor, "StringGrid1");
            ASSERT_NE(zones->item(0, 4), nullptr);
            EXPECT_FALSE(zones->item(0, 4)->text().isEmpty());
            saveShot(editor, QStringLiteral("Form3-sections"));

            // The reports: the hydraulic results as Word and as text, the mass calculation as Word.
            // Each print says where its document went, once the dialog has closed and it is written.
            std::string written[3];
            expectSaveDialog(wordReport, "Документ Word", &written[0]);
            click(editor, "SpeedButton10");
            expectSaveDialog(dir / "Склад", "Текстовый файл", &written[1]); // the report adds ".txt"
            click(editor, "SpeedButton10");
            chooseTab(editor, kObjectTab);
            expectSaveDialog(massReport, "Документ Word", &written[2]);
            click(editor, "SpeedButton9");
            EXPECT_EQ(written[1], "Документ сохранен: «" + (dir / "Склад.txt").string() + "».");
            EXPECT_EQ(written[0], "Документ сохранен: «" + wordReport.string() + "».");
            EXPECT_EQ(written[2], "Документ сохранен: «" + massReport.string() + "».");

            click(editor, "BitBtn1"); // "Сохранить": the object goes to the list
            ++editorSaved;
        });
        click(list, "SpeedButton1");
        saveShot(list, QStringLiteral("Form2"));
        EXPECT_EQ(cellText(grid, 0, 0), q("17/24"));
        click(list, "BitBtn1"); // "Сохранить": the object file is written
    });
    chooseMenu(*form, "Расчет", "Расчет");
    EXPECT_EQ(editorSaved, 1);

    // The reports are on disk: the Word ones open in a reader, the text one names the object.
    std::string listing;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        listing += entry.path().filename().string() + " ";
    ASSERT_TRUE(std::filesystem::exists(wordReport))
        << "[" << listing << "] in " << dir.path() << " cwd " << std::filesystem::current_path()
        << " workDir " << form->state().workDir;
    ASSERT_TRUE(std::filesystem::exists(massReport));
    ASSERT_TRUE(std::filesystem::exists(textReport)) << listing;
    EXPECT_FALSE(bodyOf(readDocx(wordReport)).empty());
    EXPECT_FALSE(bodyOf(readDocx(massReport)).empty());
    EXPECT_GT(std::filesystem::file_size(textReport), 100u);
    ASSERT_TRUE(std::filesystem::exists(dir / "objects.vlk"));
    const std::string text = fromCp1251(readWholeFile(textReport).value_or(""));

    // Reopened, the list holds the object, and the editor shows it as it was saved, results included.
    int reopened = 0;
    expectModal(
        "Form2",
        [&](QWidget* list) {
            auto* grid = child<QTableView>(list, "StringGrid1");
            ASSERT_EQ(grid->model()->rowCount(), 1);
            EXPECT_EQ(cellText(grid, 0, 0), q("17/24"));
            expectModal(
                "Form3",
                [&](QWidget* editor) {
                    EXPECT_EQ(child<QLineEdit>(editor, "Edit3")->text(), q("Склад"));
                    chooseTab(editor, kObjectTab);
                    EXPECT_EQ(child<QLineEdit>(editor, "Edit18")->text(), q("2"));
                    // Stored results open stale: the mass calculation again shows the network.
                    click(editor, "SpeedButton8");
                    chooseTab(editor, kSectionsTab);
                    int nodes = 0;
                    for (QTreeWidgetItemIterator it(child<QTreeWidget>(editor, "TreeView1")); *it != nullptr;
                         ++it)
                        ++nodes;
                    EXPECT_EQ(nodes, 4); // the battery, the collector, the two branches
                    ++reopened;
                    click(editor, "BitBtn2"); // "Выход": nothing changed, no question
                },
                "Form3-reopened");
            doubleClickRow(grid, 0);
            click(list, "BitBtn2");
        },
        "Form2-reopened");
    chooseMenu(*form, "Расчет", "Расчет");
    EXPECT_EQ(reopened, 1);

    // A new pipe size in its reference book: the list, the editor on the first size, "Сохранить".
    expectModal("ListDiametr", [&](QWidget* list) {
        auto* grid = child<QTableWidget>(list, "StringGrid1");
        ASSERT_GT(grid->rowCount(), 0);
        expectModal("EdDiametr", [](QWidget* editor) {
            retype(child<QLineEdit>(editor, "Edit1"), q("33.3"));
            click(editor, "BitBtn1");
        });
        doubleClickRow(grid, 0);
        EXPECT_EQ(grid->item(0, 0)->text(), q("33.3"));
        click(list, "BitBtn1");
    });
    chooseMenu(*form, "Справочники", "Типоразмеры труб");
    ASSERT_FALSE(form->state().diametrList.empty());
    EXPECT_EQ(form->state().diametrList.front().diameter, 33.3);

    // The section dialog offers it.
    QStringList offered;
    expectModal("Form2", [&](QWidget* list) {
        expectModal("Form3", [&](QWidget* editor) {
            chooseTab(editor, kObjectTab);
            click(editor, "SpeedButton8");
            chooseTab(editor, kSectionsTab);
            selectNode(editor, q("Участок №1"));
            expectModal("EdLine", [&](QWidget* w) {
                auto* sizes = child<QComboBox>(w, "ComboBox1");
                for (int i = 0; i < sizes->count(); ++i)
                    offered << sizes->itemText(i);
                click(w, "BitBtn2");
            });
            click(editor, "SpeedButton2");
            click(editor, "BitBtn2");
        });
        doubleClickRow(child<QTableView>(list, "StringGrid1"), 0);
        click(list, "BitBtn2");
    });
    chooseMenu(*form, "Расчет", "Расчет");
    EXPECT_TRUE(offered.contains(q("33.3"))) << offered.join(QLatin1Char(' ')).toStdString();

    // What the program wrote, read by the command-line companion: the object as it was built.
    const CliRun objects = runCli(dir.path(), "objects");
    ASSERT_EQ(objects.status, 0) << objects.err;
    const auto& list = objects.json.at("objects");
    ASSERT_EQ(list.size(), 1u) << objects.out;
    const auto& header = list.at(0).at("header");
    EXPECT_EQ(header.at("contractNo"), "17/24");
    EXPECT_EQ(header.at("customer"), "ООО \"Заказчик\"");
    EXPECT_EQ(header.at("objectName"), "Склад");
    EXPECT_EQ(header.at("objectAddress"), "г. Москва, ул. Лесная, 5");
    EXPECT_EQ(header.at("moduleIndex"), 4);
    EXPECT_EQ(header.at("massDone"), 1);
    EXPECT_EQ(header.at("hydraulicsDone"), 1);
    const std::string dump = list.at(0).dump();
    for (const char* expected : {"Зона 1", "Участок №1", "Участок №2"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << " in " << dump;
    EXPECT_NE(text.find("Склад"), std::string::npos) << text.substr(0, 400);
}

// The rest of the program's windows as an administrator opens them from the menu: each shows, answers
// Esc (or its button) and leaves the files as they were.
TEST_F(Road, EveryOtherWindowOpensFromTheMenuAndClosesWithEsc) {
    startAndLogIn();
    auto closedWithEsc = [](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    };
    const std::string books = [&] {
        std::string all;
        for (const char* f : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz"})
            all += readWholeFile(dir / f).value_or("");
        return all;
    }();

    // Every reference book: its list, the editor of its first record, both closed with Esc.
    const struct {
        const char* item;
        const char* list;
        const char* editor;
    } windows[] = {{"Справочник ГОТВ", "Form5", "Form6"},
                   {"Справочник модулей", "Form7", "Form8"},
                   {"Рукава высокого давления", "ListRukav", "EdRukav"},
                   {"Типоразмеры труб", "ListDiametr", "EdDiametr"},
                   {"Фитинги", "ListFiting", "EdFiting"},
                   {"Сортамент", "ListSortament", "EdSortament"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.item);
        int editors = 0;
        expectModal(w.list, [&](QWidget* list) {
            auto* grid = child<QTableWidget>(list, "StringGrid1");
            ASSERT_GT(grid->rowCount(), 0);
            expectModal(w.editor, [&](QWidget* editor) {
                ++editors;
                closedWithEsc(editor);
            });
            doubleClickRow(grid, 0);
            closedWithEsc(list);
        });
        chooseMenu(*form, "Справочники", w.item);
        EXPECT_EQ(editors, 1);
    }

    // The main inscription of the equipment lists.
    expectModal("EdStamp", closedWithEsc);
    chooseMenu(*form, "Файл", "Основная надпись…");

    // The password change and the about box.
    expectModal("EdChPassword", [&](QWidget* w) {
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(w, "Edit1"));
        closedWithEsc(w);
    });
    chooseMenu(*form, "Файл", "Изменить пароль");
    expectModal("Form9", [&](QWidget* w) { click(w, "BitBtn1"); });
    chooseMenu(*form, "Информация", "О программе");

    // The zone parameters of a new object's zone, from the editor's grid.
    int zoneDialogs = 0;
    expectModal("Form2", [&](QWidget* list) {
        expectModal("Form3", [&](QWidget* editor) {
            chooseTab(editor, kObjectTab);
            retype(child<QLineEdit>(editor, "Edit12"), q("Зона 1"));
            for (const char* box : {"Edit14", "Edit16", "Edit17"})
                retype(child<QLineEdit>(editor, box), q("3"));
            retype(child<QLineEdit>(editor, "Edit18"), q("2"));
            click(editor, "SpeedButton8"); // the zone exists once the mass is calculated
            chooseTab(editor, kSectionsTab);
            expectModal("Form10", [&](QWidget* zone) {
                ++zoneDialogs;
                EXPECT_TRUE(child<QLineEdit>(zone, "Edit2")->isEnabled()); // the administrator sets the area
                closedWithEsc(zone);
            });
            doubleClickRow(child<QTableWidget>(editor, "StringGrid1"), 0);
            click(editor, "BitBtn2");
        });
        click(list, "SpeedButton1");
        closedWithEsc(list);
    });
    chooseMenu(*form, "Расчет", "Расчет");
    EXPECT_EQ(zoneDialogs, 1);

    std::string after;
    for (const char* f : {"GOTV.gaz", "Balon.gaz", "Rukav.gaz", "Fiting.gaz", "Diametr.gaz"})
        after += readWholeFile(dir / f).value_or("");
    EXPECT_EQ(after, books);
    EXPECT_FALSE(std::filesystem::exists(dir / "objects.vlk"));
}

} // namespace
} // namespace velkor::test
