// Every window and standard dialog the program opens, as a Russian user meets them: no English word in
// any text, title, tooltip or accessible name, and every box (combo boxes too) named by its label for
// accessibility clients. The windows are opened as the administrator opens them, from the menu, with
// Qt's Russian translations loaded as the program loads them.
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WindowDriving.h"

#include "core/InstallSettings.h"
#include "ui/AccessibleCombo.h"
#include "ui/Controls.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"
#include "ui/Translations.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace velkor::test {
namespace {

// What a screen reader or a sighted user reads in the window: titles, texts, items, cells, tooltips,
// accessible names and descriptions, the window's actions (menus, context menus).
QStringList textsOf(QWidget* window) {
    QStringList texts{window->windowTitle()};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) && w != window)
            continue;
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription() << w->whatsThis();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            texts << edit->text() << edit->placeholderText();
        if (auto* text = qobject_cast<QTextEdit*>(w))
            texts << text->toPlainText();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        // The names of files and folders on the disk are the user's, not the program's: the file
        // dialogs' folder box, side and name column are left out.
        const bool diskNames =
            qobject_cast<QFileDialog*>(w->window()) != nullptr &&
            (w->objectName() == QLatin1String("lookInCombo") || w->objectName() == QLatin1String("sidebar"));
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && !diskNames)
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (auto* view = qobject_cast<QAbstractItemView*>(w);
            view != nullptr && view->model() != nullptr && !diskNames) {
            const bool files = qobject_cast<QFileDialog*>(w->window()) != nullptr;
            QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int c = 0; c < model->columnCount(root); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < std::min(50, model->rowCount(root)); ++r)
                for (int c = files ? 1 : 0; c < model->columnCount(root); ++c) {
                    const QModelIndex cell = model->index(r, c, root);
                    texts << cell.data().toString() << cell.data(Qt::ToolTipRole).toString();
                }
        }
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w); a != nullptr && !diskNames)
            texts << a->text(QAccessible::Name) << a->text(QAccessible::Description);
        for (QAction* action : w->actions())
            texts << action->text() << action->toolTip();
    }
    for (QAction* action : window->findChildren<QAction*>())
        texts << action->text() << action->toolTip() << action->statusTip();
    for (QMenu* menu : window->findChildren<QMenu*>())
        texts << menu->title();
    texts.removeAll(QString());
    return texts;
}

// The Latin words a text holds once what may stand in Latin letters is taken out: file names and
// patterns, paths, single letters (coefficients "A:", abbreviations, the exponent of "5E-5"), and the
// program's own Latin words.
QStringList latinWords(QString text, const QStringList& allowed) {
    // The key of a menu item ("Копировать\tCtrl+C") is named as every keyboard has it.
    text = text.section(QLatin1Char('\t'), 0, 0);
    static const QRegularExpression files(
        QStringLiteral("(\\S*\\.(vlk|gaz|docx|txt)\\b|\\*\\.\\*|\\*\\.\\w+|(^|\\s)/\\S*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(files, QStringLiteral(" "));
    for (const QString& word : allowed)
        text.replace(word, QStringLiteral(" "));
    QStringList words;
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = latin.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}

// The program's own Latin words and names of this machine: the filter label of the object file and the
// warning box's button as the program has always named them, the factory agents "CO2" and "Хладон 227ea", the
// temperatures "Tmin" and "T0", Microsoft Word, the program's name and the systems of the about box, the
// guide's folder "DOC", the keys a tooltip names as the keyboard has them, the user's home folder and the
// test's working folder.
QStringList allowedWords() {
    return {q("Object files"),
            q("OK"),
            q("CO2"),
            q("Tmin"),
            q("Word"),
            q("Velkor"),
            q("Linux"),
            q("Debian"),
            q("Ubuntu"),
            q("Qt"),
            q("Wayland"),
            q("DOC"),
            q("227ea"),
            q("Insert"),
            q("Enter"),
            q("Delete"),
            QDir::home().dirName()};
}

// A box that accessibility clients must find by its label.
bool isBox(QWidget* w) {
    if (qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr)
        return true;
    // The text part of a combo or spin box belongs to its box.
    return qobject_cast<QLineEdit*>(w) != nullptr && qobject_cast<QComboBox*>(w->parentWidget()) == nullptr &&
           qobject_cast<QAbstractSpinBox*>(w->parentWidget()) == nullptr;
}

std::set<std::string>& checkedWindows() {
    static std::set<std::string> names;
    return names;
}

// Both checks on an open window, and its picture.
void checkWindow(QWidget* window, const QString& shot) {
    SCOPED_TRACE(shot.toStdString());
    checkedWindows().insert(shot.toStdString());
    QTest::qWait(30); // file dialogs fill their views as the folder loads
    saveShot(window, QStringLiteral("texts-") + shot);
    QStringList allowed = allowedWords();
    allowed << QDir::current().dirName();
    for (const QString& text : textsOf(window))
        EXPECT_TRUE(latinWords(text, allowed).isEmpty())
            << shot.toStdString() << ": \"" << text.toStdString() << "\" has "
            << latinWords(text, allowed).join(QLatin1Char(' ')).toStdString();
    QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QWidget* box : window->findChildren<QWidget*>()) {
        if (!isBox(box) || !box->isVisibleTo(window))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(a, nullptr);
        const QString name = a->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << box->objectName().toStdString();
        for (QLabel* label : labels)
            if (label->buddy() == box)
                EXPECT_TRUE(name.startsWith(spokenName(QString(label->text()).remove(QLatin1Char('&')))))
                    << box->objectName().toStdString() << " speaks \"" << name.toStdString() << "\" by \""
                    << label->text().toStdString() << "\"";
    }
}

// The next modal window, checked, then answered by `act`.
void expectModal(const char* objectName, std::function<void(QWidget*)> act, QString shot = {}) {
    whenModalOpens([objectName, shot, act = std::move(act)](QWidget* w) {
        EXPECT_EQ(w->objectName().toStdString(), objectName) << w->windowTitle().toStdString();
        checkWindow(w, shot.isEmpty() ? QString::fromLatin1(objectName) : shot);
        act(w);
    });
}

void chooseMenu(TForm1& form, const char* item) {
    auto* action = form.findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
}

class WindowTexts : public ::testing::Test {
protected:
    TempDir dir;
    CurrentDir here{dir.path()};
    QtUserInterface ui;
    // As the program starts: Qt's Russian texts, its name.
    ProgramTranslations translations;
    std::unique_ptr<TForm1> form;

    QString programName = QCoreApplication::applicationName();

    void SetUp() override { QCoreApplication::setApplicationName(QStringLiteral("Velkor")); }
    void TearDown() override {
        form.reset();
        QCoreApplication::setApplicationName(programName);
    }
};

TEST_F(WindowTexts, TheTranslationsAreThoseOfQt) {
    ASSERT_NE(translations.translator(), nullptr) << "qtbase_ru.qm of the translations package";
    EXPECT_EQ(translations.translator()->language(), QStringLiteral("ru_RU"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Открыть"));
}

// A combo box speaks its label as its name, its item as its value; its list and its actions stay.
TEST_F(WindowTexts, AComboBoxSpeaksItsLabel) {
    installAccessibleCombos();
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->addItems({q("50"), q("65")});
    QLabel* label = boxLabel(q("Диаметр:"), combo, &window);
    auto* editable = new QComboBox(&window);
    editable->setEditable(true);
    editable->setEditText(q("32"));
    auto* bare = new QComboBox(&window);
    bare->addItem(q("Зона 1"));
    auto* buddied = new QComboBox(&window);
    buddied->addItem(q("РВД"));
    auto* plain = new QLabel(q("&Рукав:"), &window);
    plain->setBuddy(buddied);
    labelBox(new QLabel(q("Диаметр трубы:"), &window), editable);
    window.show();

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    EXPECT_EQ(a->text(QAccessible::Name), q("Диаметр"));
    EXPECT_EQ(a->text(QAccessible::Value), q("50"));
    combo->setCurrentIndex(1);
    EXPECT_EQ(a->text(QAccessible::Value), q("65"));
    bool labelled = false;
    for (const auto& [other, relation] : a->relations(QAccessible::Label))
        labelled = labelled || other->object() == label;
    EXPECT_TRUE(labelled);
    ASSERT_EQ(a->childCount(), 1);
    EXPECT_EQ(a->child(0)->object(), combo->view());
    EXPECT_EQ(a->indexOfChild(a->child(0)), 0);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_TRUE(a->state().expanded);
    a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(combo->view()->isVisible());

    QAccessibleInterface* e = QAccessible::queryAccessibleInterface(editable);
    EXPECT_EQ(e->text(QAccessible::Name), q("Диаметр трубы"));
    EXPECT_EQ(e->text(QAccessible::Value), q("32"));
    EXPECT_TRUE(e->state().editable);
    ASSERT_EQ(e->childCount(), 2);
    EXPECT_EQ(e->child(1)->object(), editable->lineEdit());
    // Without a name of its own: the buddy label, else the item.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(buddied)->text(QAccessible::Name), q("Рукав:"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bare)->text(QAccessible::Name), q("Зона 1"));
}

// The administrator's road through every window: the login, the main window with its menus, the file
// dialog, the password change, the about box, the message of a missing guide, the ten reference-book
// windows with a question, the object list, the object editor on its three tabs with the zone
// parameters, the three network dialogs, the warning box and the save dialog of a report.
TEST_F(WindowTexts, NoEnglishInAnyWindowAndEveryBoxNamedByItsLabel) {
    std::ofstream(dir.path() / "Склад.docx") << "PK";
    form = std::make_unique<TForm1>(ui);
    ui.setParentWindow(form.get());
    expectModal("EdPassword", [](QWidget* w) {
        retype(child<QLineEdit>(w, "Edit1"), q(settings::kFactoryAdminPassword));
        click(w, "BitBtn1");
    });
    form->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->loginDone() && QApplication::activeModalWidget() == nullptr; }, 5000));
    checkWindow(form.get(), q("Form1"));
    for (QMenu* menu : form->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            EXPECT_TRUE(latinWords(a->text(), {}).isEmpty()) << a->text().toStdString();

    // The object file's dialog, a line edit's context menu in it, and the side's entry for the whole
    // computer: Qt's own word, not a folder of the user's.
    expectModal("OpenDialog", [](QWidget* w) {
        auto* side = child<QListView>(w, "sidebar");
        ASSERT_NE(side, nullptr);
        ASSERT_GT(side->model()->rowCount(), 0);
        const QString computer = side->model()->index(0, 0).data().toString();
        EXPECT_TRUE(latinWords(computer, {}).isEmpty()) << computer.toStdString();
        auto* name = child<QLineEdit>(w, "fileNameEdit");
        std::unique_ptr<QMenu> menu(name->createStandardContextMenu());
        for (QAction* a : menu->actions())
            EXPECT_TRUE(latinWords(a->text(), {}).isEmpty()) << a->text().toStdString();
        closeWithEsc(w);
    });
    chooseMenu(*form, "N2");
    expectModal("EdChPassword", closeWithEsc);
    chooseMenu(*form, "N3");
    expectModal("Form9", [](QWidget* w) { click(w, "BitBtn1"); });
    chooseMenu(*form, "N14");
    expectModal(
        "MessageBox", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, q("MessageBox-guide"));
    chooseMenu(*form, "N15");

    // The reference books: each list, the editor of its first record; the question of "Удалить".
    const struct {
        const char* item;
        const char* list;
        const char* editor;
    } books[] = {{"N8", "Form5", "Form6"},
                 {"N9", "Form7", "Form8"},
                 {"N10", "ListRukav", "EdRukav"},
                 {"N11", "ListDiametr", "EdDiametr"},
                 {"N12", "ListFiting", "EdFiting"}};
    for (const auto& b : books) {
        expectModal(b.list, [&](QWidget* list) {
            auto* grid = child<QTableWidget>(list, "StringGrid1");
            expectModal(b.editor, closeWithEsc);
            const QPoint at = grid->visualItemRect(grid->item(0, 0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            if (QString::fromLatin1(b.list) == QStringLiteral("ListRukav")) {
                expectModal("QuestionBox", [](QWidget* box) { closeWithEsc(box); });
                click(list, "SpeedButton3");
            }
            closeWithEsc(list);
        });
        chooseMenu(*form, b.item);
    }

    // The object list and the editor of a new object, calculated; its network's dialogs; the zone
    // parameters; the hydraulic calculation's warning box; the report's save dialog.
    expectModal("Form2", [&](QWidget* list) {
        expectModal("Form3", [&](QWidget* editor) {
            auto* tabs = child<QTabWidget>(editor, "PageControl1");
            tabs->setCurrentIndex(1);
            retype(child<QLineEdit>(editor, "Edit12"), q("Zone"));
            retype(child<QLineEdit>(editor, "Edit12"), q("Зона 1"));
            for (const char* box : {"Edit14", "Edit16", "Edit17"})
                retype(child<QLineEdit>(editor, box), q("3"));
            retype(child<QLineEdit>(editor, "Edit18"), q("2"));
            click(editor, "SpeedButton8");
            for (int tab = 0; tab < 3; ++tab) {
                tabs->setCurrentIndex(tab);
                checkWindow(editor, QStringLiteral("Form3-tab%1").arg(tab));
            }
            auto* tree = child<QTreeWidget>(editor, "TreeView1");
            const auto select = [&](const QString& start) {
                for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                    if ((*it)->text(0).startsWith(start)) {
                        tree->setCurrentItem(*it);
                        return;
                    }
                ADD_FAILURE() << "no node " << start.toStdString();
            };
            select(q("Батарея"));
            expectModal("EdBatarey", closeWithEsc);
            click(editor, "SpeedButton2");
            select(tree->topLevelItemCount() > 0 && tree->topLevelItem(0)->childCount() > 0
                       ? tree->topLevelItem(0)->child(0)->text(0)
                       : q("-"));
            expectModal("EdLine", [](QWidget* line) {
                expectModal("AddFiting", closeWithEsc);
                click(line, "SpeedButton1");
                closeWithEsc(line);
            });
            click(editor, "SpeedButton2");
            expectModal("Form10", closeWithEsc);
            auto* zones = child<QTableWidget>(editor, "StringGrid1");
            const QPoint at = zones->visualItemRect(zones->item(0, 0)).center();
            QTest::mouseClick(zones->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(zones->viewport(), Qt::LeftButton, {}, at);
            tabs->setCurrentIndex(1);
            // The save dialog; a name that exists brings Qt's own question, in Russian too.
            expectModal("SaveDialog", [](QWidget* dialog) {
                whenModalOpens([](QWidget* question) {
                    checkWindow(question, q("SaveDialog-replace"));
                    auto* box = qobject_cast<QMessageBox*>(question);
                    ASSERT_NE(box, nullptr);
                    EXPECT_EQ(box->button(QMessageBox::No)->text(), q("&Нет"));
                    box->button(QMessageBox::No)->click();
                });
                retype(child<QLineEdit>(dialog, "fileNameEdit"), q("Склад.docx"));
                QTest::keyClick(child<QLineEdit>(dialog, "fileNameEdit"), Qt::Key_Return);
                EXPECT_TRUE(dialog->isVisible()); // "Нет": the dialog stays for another name
                closeWithEsc(dialog);
            });
            click(editor, "SpeedButton9");
            click(editor, "BitBtn2");
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        click(list, "SpeedButton1");
        closeWithEsc(list);
    });
    chooseMenu(*form, "N6");

    // The warning box of the hydraulic calculation.
    expectModal("Form11", [](QWidget* w) { click(w, "BitBtn1"); });
    ui.warning("Площадь насадков подобрана.");

    const std::set<std::string> expected = {"EdPassword",  "Form1",
                                            "OpenDialog",  "EdChPassword",
                                            "Form9",       "MessageBox-guide",
                                            "Form5",       "Form6",
                                            "Form7",       "Form8",
                                            "ListRukav",   "EdRukav",
                                            "QuestionBox", "ListDiametr",
                                            "EdDiametr",   "ListFiting",
                                            "EdFiting",    "Form2",
                                            "Form3",       "Form3-tab0",
                                            "Form3-tab1",  "Form3-tab2",
                                            "EdBatarey",   "EdLine",
                                            "AddFiting",   "Form10",
                                            "SaveDialog",  "SaveDialog-replace",
                                            "Form11"};
    EXPECT_EQ(checkedWindows(), expected);
}

} // namespace
} // namespace velkor::test
