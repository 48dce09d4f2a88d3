// Before any Qt header: Qt defines "slots" as a keyword, a name the password block uses.
#include "refdata/Passwords.h"

#include "ui/Mainmenu.h"

#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "core/UserSettings.h"
#include "editor/EditorTestSupport.h"
#include "editor/LoginModel.h"
#include "editor/ObjectEditorModel.h"
#include "objects/ObjectFile.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velkor::test::answerLogin;
using velkor::test::waitFor;

// A fresh folder holds no changed password, so the tests log in with the factory ones. The
// password also picks the access level: kUser gives kAccessUser and kAdmin gives kAccessAdmin, so
// a test needing an item shown to administrators alone must use kAdmin.
const std::string kUser = velkor::settings::kFactoryUserPassword;
const std::string kAdmin = velkor::settings::kFactoryAdminPassword;

// A menu text as it is shown and spoken: the "&" that marks its underlined letter taken out.
QString withoutMnemonic(QString text) {
    // The text is taken by value, so stripping it leaves the action's own text alone: "&Расчет"
    // gives "Расчет" here, while the action keeps its mnemonic.
    return text.remove(QLatin1Char('&'));
}

// Looks through the whole object tree below the form by object name and gives null when no action
// has that name. Hidden actions are found as well, which lets EachLevelShowsItsMenu ask for their
// visibility.
QAction* item(TForm1& form, const char* name) {
    return form.findChild<QAction*>(QString::fromUtf8(name));
}

// Shows the window and waits until the login has run and its dialog is gone.
bool showAndLogin(TForm1& form) {
    form.show();
    // True means that the login has ended, not that it succeeded: a refused or cancelled login
    // ends here too, so callers check the access level and the window themselves. The answer to
    // the login dialog must be set up before the call. Waiting for the dialog to go as well keeps
    // a later whenModalOpens from meeting the login instead of its own dialog.
    return waitFor([&] { return form.loginDone() && QApplication::activeModalWidget() == nullptr; });
}

// The order of the members matters: the folder must exist before cwd is built from its path, and
// the members are destroyed in reverse, so cwd goes before the folder. The window takes a
// reference to the user interface, so each test makes its window later and lets it go earlier than
// this fixture.
struct MainWindow : ::testing::Test {
    velkor::test::TempDir dir; // the start-up writes the reference books here
    velkor::test::CurrentDir cwd{dir.path()};
    velkor::RecordingUi ui;
};

TEST_F(MainWindow, ShowsMaximisedWithItsCaption) {
    TForm1 form(ui);
    // Set up before show(), because the login dialog opens only once the window is shown.
    answerLogin({kUser});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(),
              QStringLiteral("Программа  гидравлического расчета установок газового пажаротушения"));
    // The state is a set of flags that can hold others beside the maximised one, such as the
    // active flag, so the single bit is tested instead of comparing the whole value.
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(form.isMaximized());
    // Waits for the login to take effect, so that the window is not destroyed at the end of the
    // test with its login still to be answered.
    ASSERT_TRUE(waitFor([&] { return form.state().accessLevel == velkor::kAccessUser; }));
}

TEST_F(MainWindow, CreationRunsTheStartUpInTheCurrentFolder) {
    TForm1 form(ui);
    // Both paths are resolved first, because a temporary folder can be reached through a symbolic
    // link and the same folder would then compare as two different strings.
    EXPECT_EQ(fs::canonical(form.state().workDir), fs::canonical(dir.path()));
    EXPECT_EQ(form.state().objectFilePath, "objects.vlk");
    EXPECT_EQ(form.state().accessLevel, velkor::kAccessNone);
    EXPECT_TRUE(ui.texts().empty()); // nothing failed, nothing was shown
    EXPECT_FALSE(form.loginDone());  // the login waits for the window to be shown
}

TEST_F(MainWindow, TheMenuHoldsEveryCommand) {
    TForm1 form(ui);
    const std::vector<std::pair<const char*, const char*>> items = {
        {"N2", "Загрузить/Создать"},
        {"N3", "Изменить пароль"},
        {"NStamp", "Основная надпись…"},
        {"N4", "Выход"},
        {"N6", "Расчет"},
        {"N8", "Справочник ГОТВ"},
        {"N9", "Справочник модулей"},
        {"N10", "Рукава высокого давления"},
        {"N11", "Типоразмеры труб"},
        {"N12", "Фитинги"},
        {"NSortament", "Сортамент"},
        {"N14", "О программе"},
        {"N15", "Документация"},
    };
    for (const auto& [name, text] : items) {
        QAction* a = item(form, name);
        // An assertion that stops the test, since the next line reads through the pointer; the
        // streamed name tells which entry of the table is missing.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(withoutMnemonic(a->text()), QString::fromUtf8(text)) << name;
    }
    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << withoutMnemonic(a->text());
    // Screen readers reach the menus and their items by their texts.
    QStringList spoken;
    // Goes through the accessibility interface instead of the widgets, so it checks what a screen
    // reader is given. The names must match the visible titles in the same order, without the "&".
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form.menuBar());
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->childCount(); ++i)
        spoken << bar->child(i)->text(QAccessible::Name);
    EXPECT_EQ(spoken, menus);
    QAccessibleInterface* books =
        QAccessible::queryAccessibleInterface(form.findChild<QMenu*>(QStringLiteral("N7")));
    ASSERT_NE(books, nullptr);
    // The six entries are the reference books. Their order counts for the keyboard test too, which
    // steps up from the last entry, index 5, to "Фитинги" at index 4.
    ASSERT_EQ(books->childCount(), 6);
    EXPECT_EQ(books->child(4)->text(QAccessible::Name), QStringLiteral("Фитинги"));
    EXPECT_EQ(books->child(5)->text(QAccessible::Name), QStringLiteral("Сортамент"));
    EXPECT_EQ(menus, (QStringList{QStringLiteral("Файл"), QStringLiteral("Расчет"),
                                  QStringLiteral("Справочники"), QStringLiteral("Информация")}));
}

// Every title and item has its underlined letter, a different one in each menu and on the bar, so that
// Alt+Ф, Alt+Р ... and the letters in an open menu reach every command.
TEST_F(MainWindow, EveryTitleAndItemHasItsOwnMnemonic) {
    TForm1 form(ui);
    // mnemonic() gives the shortcut made from the letter after "&", so "&Расчет" becomes Alt+Р; a
    // text without a marked letter gives an empty sequence, which the assertions below refuse.
    const auto letter = [](const QAction* a) { return QKeySequence::mnemonic(a->text()); };
    QStringList titles;
    for (QAction* title : form.menuBar()->actions()) {
        ASSERT_FALSE(letter(title).isEmpty()) << title->text().toStdString();
        titles << letter(title).toString();
        // A new list for each menu: two menus may use the same letter, because only the open menu
        // answers it.
        QStringList items;
        for (QAction* a : title->menu()->actions()) {
            if (a->isSeparator())
                continue;
            ASSERT_FALSE(letter(a).isEmpty()) << a->text().toStdString();
            EXPECT_FALSE(items.contains(letter(a).toString())) << a->text().toStdString();
            items << letter(a).toString();
        }
    }
    // Comparing the whole list also shows that the four titles have different letters, which the
    // loop checks only for the items inside a menu.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Alt+Ф"), QStringLiteral("Alt+Р"), QStringLiteral("Alt+С"),
                                   QStringLiteral("Alt+И")}));
    EXPECT_EQ(item(form, "N6")->text(), QStringLiteral("&Расчет"));
    EXPECT_EQ(item(form, "N11")->text(), QStringLiteral("&Типоразмеры труб"));
}

// A Cyrillic key as a Russian keyboard layout gives it.
void pressLetter(QWidget* w, QChar c, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The key code is the code point of the capital letter while the text stays as typed: "т"
    // (U+0442) is sent as key U+0422 with the text "т". The two are passed separately because Qt
    // names letter keys by their capitals.
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), modifiers);
}

// The menu that is open now, or none.
QMenu* openMenu() {
    // The cast gives null both when no popup is open and when the open popup is not a menu, so
    // callers can wait for either change by comparing with null.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// After the login the menu answers the keyboard alone: Alt with a title's letter, F10, Alt alone with
// the arrows, the letters and Enter in an open menu; Esc closes it.
TEST_F(MainWindow, TheKeyboardAloneReachesEveryMenu) {
    TForm1 form(ui);
    // The administrator's level is needed because the last route below ends on "Фитинги", an item
    // that an ordinary user's menu hides.
    answerLogin({kAdmin}, true);
    ASSERT_TRUE(showAndLogin(form));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    std::vector<velkor::RefBook> opened;
    // Replaces the opening of a book by a note of which one was asked for. No dialog then
    // interrupts the key presses, and the list grows through the whole test, so the last check
    // holds both choices.
    form.setReferenceBookOpener([&](velkor::RefBook m, QWidget*) { opened.push_back(m); });
    // Keys go to the focused control as from a real keyboard, or to the window itself when no
    // control has the focus. The window must be active first, since an inactive application has no
    // focus widget.
    QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &form;

    // Alt+С opens "Справочники"; "т" there opens "Типоразмеры труб".
    pressLetter(keys, QChar(u'с'), Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
    EXPECT_EQ(openMenu()->objectName(), QStringLiteral("N7"));
    velkor::test::saveShot(form.menuBar(), QStringLiteral("Form1-menubar"));
    velkor::test::saveShot(openMenu(), QStringLiteral("Form1-N7"));
    pressLetter(openMenu(), QChar(u'т'));
    ASSERT_TRUE(waitFor([] { return openMenu() == nullptr; }));
    EXPECT_EQ(opened, std::vector<velkor::RefBook>{velkor::RefBook::PipeSizes});

    // F10 opens "Файл"; the right arrow goes on to "Расчет"; Esc closes the menu.
    QTest::keyClick(keys, Qt::Key_F10);
    ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
    EXPECT_EQ(openMenu()->objectName(), QStringLiteral("N1"));
    QTest::keyClick(openMenu(), Qt::Key_Right);
    ASSERT_TRUE(
        waitFor([] { return openMenu() != nullptr && openMenu()->objectName() == QStringLiteral("N5"); }));
    QTest::keyClick(openMenu(), Qt::Key_Escape);
    // The bar can keep the keyboard after its menu has closed, so it gets an Escape of its own;
    // the Alt press below must begin with the bar at rest.
    QTest::keyClick(form.menuBar(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return openMenu() == nullptr; }));

    // Alt alone puts the keyboard on the bar; the arrows go to "Справочники", Enter opens it, the arrows
    // choose "Фитинги" and Enter starts it.
    QTest::sendKeyEvent(QTest::Press, keys, Qt::Key_Alt, QString(), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, keys, Qt::Key_Alt, QString(), Qt::NoModifier);
    ASSERT_TRUE(waitFor([&] { return form.menuBar()->activeAction() != nullptr; }));
    EXPECT_EQ(withoutMnemonic(form.menuBar()->activeAction()->text()), QStringLiteral("Файл"));
    QTest::keyClick(form.menuBar(), Qt::Key_Right);
    // The second step to the right: from "Файл" to "Расчет", then to "Справочники". No menu is
    // open yet, so the arrows move only along the bar.
    QTest::keyClick(form.menuBar(), Qt::Key_Right);
    QTest::keyClick(form.menuBar(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return openMenu() != nullptr; }));
    EXPECT_EQ(openMenu()->objectName(), QStringLiteral("N7"));
    QTest::keyClick(openMenu(), Qt::Key_Up); // from the top round to the last item, "Сортамент"
    QTest::keyClick(openMenu(), Qt::Key_Up);
    QTest::keyClick(openMenu(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return openMenu() == nullptr; }));
    EXPECT_EQ(opened, (std::vector<velkor::RefBook>{velkor::RefBook::PipeSizes, velkor::RefBook::Fittings}));
}

TEST_F(MainWindow, EachLevelShowsItsMenu) {
    struct Case {
        std::string password;
        int level;
        bool adminItems;
    };
    for (const Case& c :
         std::vector<Case>{{kUser, velkor::kAccessUser, false}, {kAdmin, velkor::kAccessAdmin, true}}) {
        TForm1 form(ui);
        answerLogin({c.password}, c.level == velkor::kAccessAdmin); // Enter confirms as well
        ASSERT_TRUE(showAndLogin(form));
        EXPECT_EQ(form.state().accessLevel, c.level);
        EXPECT_TRUE(form.isVisible());
        // This is the action's own visibility flag, so it can be read without opening the menu.
        // "Фитинги" and "Изменить пароль" depend on the level, while "Типоразмеры труб" is there
        // for both.
        EXPECT_EQ(item(form, "N12")->isVisible(), c.adminItems) << c.level;
        EXPECT_EQ(item(form, "N3")->isVisible(), c.adminItems) << c.level;
        EXPECT_TRUE(item(form, "N11")->isVisible());
    }
}

TEST_F(MainWindow, TwoWrongPasswordsThenTheRightOne) {
    TForm1 form(ui);
    answerLogin({"wrong1", "wrong2", kAdmin});
    ASSERT_TRUE(showAndLogin(form));
    EXPECT_EQ(form.state().accessLevel, velkor::kAccessAdmin);
    // One message for each wrong password and none for the right one; the third attempt is still
    // accepted.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{velkor::kWrongPasswordText, velkor::kWrongPasswordText}));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(MainWindow, TheThirdFailureEndsTheProgram) {
    TForm1 form(ui);
    // The fourth answer would be right. If the login allowed one attempt too many, the level would
    // become kAccessAdmin and the checks below would fail.
    answerLogin({"a", "b", "c", kAdmin});
    ASSERT_TRUE(showAndLogin(form));
    EXPECT_EQ(form.state().accessLevel, velkor::kAccessNone);
    EXPECT_EQ(ui.texts().size(), 3u);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindow, ACancelledLoginEndsTheProgram) {
    for (bool escape : {false, true}) {
        TForm1 form(ui);
        // The dialog runs its own event loop inside showAndLogin, so what happens in it is set up
        // beforehand, here and in the other dialog tests. The handler must also close the dialog,
        // or the waiting code would not get on.
        velkor::test::whenModalOpens([escape](QWidget* w) {
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        });
        ASSERT_TRUE(showAndLogin(form));
        EXPECT_FALSE(form.isVisible()) << escape;
        EXPECT_EQ(form.state().accessLevel, velkor::kAccessNone);
    }
}

TEST_F(MainWindow, AnUnreadablePasswordFileIsSaidBeforeTheProgramEnds) {
    TForm1 form(ui);
    // Removed after the window is created, because the start-up has run by then, and before the
    // login reads the file. The password given is the right one, so the refusal can come only from
    // the missing file, and one message is enough to end the program.
    fs::remove(dir / "Diametr.gaz");
    answerLogin({kAdmin});
    ASSERT_TRUE(showAndLogin(form));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{velkor::kPasswordFileUnreadableText});
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindow, TheLoginRunsOnceAndNamesItsBox) {
    TForm1 form(ui);
    QString boxName, caption;
    bool boxIsPassword = false;
    int maxLength = 0;
    // The values are copied out because the dialog is gone by the time they are checked.
    velkor::test::whenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        boxName = velkor::test::accessibleName(edit);
        boxIsPassword = edit->echoMode() == QLineEdit::Password;
        maxLength = edit->maxLength();
        // The refused character must leave the box empty: the password typed after it is accepted
        // only if nothing stands before it. The one beep is counted below.
        edit->insert(QStringLiteral("✓")); // Windows-1251 cannot store it: refused with the beep
        QTest::keyClicks(edit, kUser.c_str());
        // Key_Enter is the key of the numeric keypad; the other tests use Key_Return, the main
        // one.
        QTest::keyClick(edit, Qt::Key_Enter);
    });
    ASSERT_TRUE(showAndLogin(form));
    EXPECT_EQ(caption, QStringLiteral("Пароль"));
    EXPECT_EQ(boxName, QStringLiteral("Ввведите пароль:"));
    EXPECT_TRUE(boxIsPassword);
    EXPECT_EQ(maxLength, 10);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.texts().empty());
    // Activating the window again asks nothing more.
    form.activateWindow();
    // Lets pending events run, so that a second login dialog would have time to appear before the
    // check.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form.state().accessLevel, velkor::kAccessUser);
}

// A logged-in main window at the given level.
struct LoggedIn : MainWindow {
    // Made by login() and not with the fixture, so that each test chooses its level. As a member
    // of the derived class it is destroyed before the folder and the user interface it works with.
    std::unique_ptr<TForm1> form;
    void login(const std::string& password) {
        form = std::make_unique<TForm1>(ui);
        answerLogin({password});
        ASSERT_TRUE(showAndLogin(*form));
        // Forgets what the start-up and the login have recorded, so that the tests can count
        // messages and dialogs from zero.
        ui.clear();
    }
};

TEST_F(LoggedIn, EachReferenceItemOpensItsBook) {
    login(kAdmin);
    std::vector<velkor::RefBook> opened;
    QWidget* owner = nullptr;
    form->setReferenceBookOpener([&](velkor::RefBook m, QWidget* parent) {
        opened.push_back(m);
        owner = parent;
    });
    // trigger() starts the command directly, without opening the menu, and the names are in the
    // order of the books expected below.
    for (const char* name : {"N8", "N9", "N10", "N11", "N12", "NSortament"})
        item(*form, name)->trigger();
    EXPECT_EQ(opened, (std::vector<velkor::RefBook>{velkor::RefBook::Agents, velkor::RefBook::Modules,
                                                    velkor::RefBook::Hoses, velkor::RefBook::PipeSizes,
                                                    velkor::RefBook::Fittings, velkor::RefBook::Sortament}));
    EXPECT_EQ(owner, form.get());
}

// "Файл → Основная надпись…" keeps the inscription's fields in the user's settings file: typed, saved,
// shown again the next time; every box is named by its label.
TEST_F(LoggedIn, TheMainInscriptionDialogKeepsTheUsersSettings) {
    login(kUser);
    velkor::test::TempDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Points the settings at a folder of the test's own before the dialog opens, so that the real
    // settings of whoever runs the tests are neither read nor changed; the former value is put
    // back at the end.
    qputenv("XDG_CONFIG_HOME", config.path().c_str());
    bool shown = false;
    velkor::test::whenModalOpens([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Основная надпись"));
        auto* organisation = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_NE(organisation, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(organisation);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Организация"));
        EXPECT_EQ(QApplication::focusWidget(), organisation);
        organisation->setText(QStringLiteral("ООО «Пожзащита»"));
        QTest::keyClick(organisation, Qt::Key_Tab);
        // Typed into whatever has the focus, not into a named box: the value arrives under
        // stamp.stage only if Tab goes from the organisation to the stage.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P")); // the stage box
        w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("Иванов"));
        w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        QTest::keyClick(organisation, Qt::Key_Return);
        // The checks in this handler run only if the dialog opens; without the flag a dialog that
        // never came would pass them unnoticed.
        shown = true;
    });
    item(*form, "NStamp")->trigger();
    EXPECT_TRUE(shown);
    const velkor::UserSettings settings = velkor::readUserSettings(config.path() / "velkor" / "velkor.conf");
    EXPECT_EQ(settings.value("stamp.organisation"), "ООО «Пожзащита»");
    EXPECT_EQ(settings.value("stamp.stage"), "P");
    EXPECT_EQ(settings.value("stamp.developer"), "Иванов");
    // The sheet size comes from the ticked check box, which is stored as the text "A4".
    EXPECT_EQ(settings.value("stamp.sheet"), "A4");
    // The next time the dialog shows what was saved; Esc leaves the file as it is.
    QString again;
    velkor::test::whenModalOpens([&](QWidget* w) {
        again = w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->text();
        w->findChild<QLineEdit*>(QStringLiteral("Edit3"))->setText(QStringLiteral("Петров"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    item(*form, "NStamp")->trigger();
    EXPECT_EQ(again, QStringLiteral("Иванов"));
    // The box held "Петров" when Escape was pressed, so finding "Иванов" in the file shows that
    // the edit was dropped.
    EXPECT_EQ(velkor::readUserSettings(config.path() / "velkor" / "velkor.conf").value("stamp.developer"),
              "Иванов");
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(ui.texts().empty());
}

TEST_F(LoggedIn, AFailingBookIsSaidAndTheWindowGoesOn) {
    login(kUser);
    // The exception must be caught between the command and trigger(): if it came through, the test
    // would fail at that call. Its text is what the user is shown, word for word.
    form->setReferenceBookOpener(
        [](velkor::RefBook, QWidget*) { throw velkor::VelkorError("Книга повреждена"); });
    item(*form, "N8")->trigger();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Книга повреждена"});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LoggedIn, ChoosingTheObjectFileForcesItsExtension) {
    login(kUser);
    // The extension is replaced, not added: "proj.old" becomes "proj.vlk", not "proj.old.vlk", and
    // the folder stays. The chosen file does not exist, so picking a path does not depend on
    // reading it.
    ui.fileChoices = {velkor::FileChoice{(dir / "proj.old").string(), 1}};
    item(*form, "N2")->trigger();
    EXPECT_EQ(form->state().objectFilePath, (dir / "proj.vlk").string());
    ASSERT_EQ(ui.dialogRequests.size(), 1u);
    EXPECT_EQ(ui.dialogRequests[0].title, "Загрузить объект");
    EXPECT_EQ(ui.dialogRequests[0].filter, "Object files (*.vlk)|*.vlk");
}

TEST_F(LoggedIn, TheGuideOpensOrAMissingOneIsSaid) {
    login(kUser);
    item(*form, "N15")->trigger();
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find("DOC/ГАЗ.docx"), std::string::npos) << ui.texts()[0];
    EXPECT_TRUE(form->isVisible());

    ui.clear();
    fs::create_directories(dir / "DOC");
    // Two bytes are enough as content, since the recording interface only notes the request to
    // open the document and the test needs no more than a file of that name.
    ASSERT_TRUE(velkor::writeFileAtomically(dir / "DOC" / fs::path(u8"ГАЗ.docx"), "PK"));
    item(*form, "N15")->trigger();
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, velkor::UiEvent::Kind::OpenDocument);
    EXPECT_EQ(fs::path(ui.events[0].text), fs::current_path() / "DOC" / fs::path(u8"ГАЗ.docx"));
}

TEST_F(LoggedIn, TheAboutBoxNamesTheSystemsItRunsOn) {
    login(kUser);
    QString caption, text, okName;
    bool fixed = false;
    velkor::test::whenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        // Equal smallest and largest sizes mean that the user cannot resize the box.
        fixed = w->minimumSize() == w->maximumSize();
        text = w->findChild<QTextEdit*>(QStringLiteral("RichEdit1"))->toPlainText();
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        okName = velkor::test::accessibleName(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    item(*form, "N14")->trigger();
    EXPECT_EQ(caption, QStringLiteral("О программе"));
    EXPECT_TRUE(fixed);
    EXPECT_EQ(okName, QStringLiteral("ОК"));
    EXPECT_TRUE(text.contains(QStringLiteral("хладон 227еа")));
    EXPECT_TRUE(text.contains(QStringLiteral("Linux")));
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LoggedIn, CalculationOpensTheObjectListWithTheEditorGiven) {
    login(kUser);
    QWidget* editorOwner = nullptr;
    // Stands in for the editor window and works on its model directly: fills in an object,
    // calculates its mass and saves. It runs while the click on SpeedButton1 is being handled, so
    // the object is in the list before BitBtn1 writes the file.
    form->setObjectEditorRunner([&](velkor::ObjectEditorModel& editor, QWidget* parent) {
        editorOwner = parent;
        velkor::test::typeNewObject(editor);
        EXPECT_TRUE(editor.calculateMass());
        EXPECT_TRUE(editor.save());
    });
    QString caption;
    velkor::test::whenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    item(*form, "N6")->trigger();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Список объектов — "))) << caption.toStdString();
    ASSERT_NE(editorOwner, nullptr);
    // The editor belongs to the list's window, not to the main window, so it opens above the list
    // that is already modal.
    EXPECT_EQ(editorOwner->objectName(), QStringLiteral("Form2"));
    const velkor::ObjectList objects = velkor::loadObjects(dir / "objects.vlk");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(velkor::fieldText(objects[0].header.objectName), "Склад");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
}

TEST_F(LoggedIn, ADamagedObjectFileKeepsTheListClosed) {
    login(kUser);
    // The length is given because the text contains zero bytes: without it the string would end at
    // the first of them and the file would hold one byte instead of four.
    ASSERT_TRUE(velkor::writeFileAtomically(dir / "objects.vlk", std::string("\x05\x00\x00\x00", 4)));
    item(*form, "N6")->trigger();
    // No handler was set up for a dialog, because none may open. Of the two messages only the last
    // is fixed here, the one about the list's window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts()[1], "Ошибка открытия формы \"Список объектов\" !");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LoggedIn, ExitEndsTheProgram) {
    login(kUser);
    item(*form, "N4")->trigger();
    EXPECT_FALSE(form->isVisible());
}

// The change-password dialog as a user fills it: each refusal puts the focus on its box.
TEST_F(LoggedIn, ChangingThePasswordRefusesThenStores) {
    login(kAdmin);
    QStringList focused;
    QStringList names;
    bool closedAtEnd = false;
    velkor::test::whenModalOpens([&](QWidget* w) {
        auto* old = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* neu = w->findChild<QLineEdit*>(QStringLiteral("Edit2"));
        auto* conf = w->findChild<QLineEdit*>(QStringLiteral("Edit3"));
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        for (QLineEdit* e : {old, neu, conf})
            names << velkor::test::accessibleName(e);
        // Asks the dialog for its own focus widget, which it remembers even while it is not the
        // active window, and so records the box each refusal points to.
        const auto press = [&] {
            QTest::mouseClick(ok, Qt::LeftButton);
            focused << (w->focusWidget() != nullptr ? w->focusWidget()->objectName() : QString());
        };
        QTest::keyClicks(old, kAdmin.c_str());
        // Each round has one mistake only, so the message and the focus belong to it. "12345" is
        // confirmed correctly but has five characters. Adding "6" and "7" gives "123456" against
        // "123457", long enough but different. Then both agree and the old password is wrong.
        QTest::keyClicks(neu, "12345");
        QTest::keyClicks(conf, "12345");
        press(); // too short
        QTest::keyClicks(neu, "6");
        QTest::keyClicks(conf, "7");
        press(); // confirmation differs
        conf->clear();
        QTest::keyClicks(conf, "123456");
        old->clear();
        QTest::keyClicks(old, "nonsense");
        press(); // old password wrong
        old->clear();
        QTest::keyClicks(old, kAdmin.c_str());
        QTest::keyClick(conf, Qt::Key_Return); // Enter confirms
        closedAtEnd = !w->isVisible();
    });
    item(*form, "N3")->trigger();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Старый пароль:"), QStringLiteral("Новый пароль:"),
                                  QStringLiteral("Подтверждение пароля:")}));
    EXPECT_EQ(focused,
              (QStringList{QStringLiteral("Edit2"), QStringLiteral("Edit3"), QStringLiteral("Edit1")}));
    EXPECT_EQ(ui.texts(),
              (std::vector<std::string>{velkor::kNewPasswordWrongText, velkor::kConfirmationWrongText,
                                        velkor::kOldPasswordWrongText}));
    EXPECT_TRUE(closedAtEnd);
    // Read again from the file, so the check covers what was stored and not what the dialog held.
    // The session keeps its level after the change.
    const auto block = velkor::readPasswordBlock(form->state());
    ASSERT_TRUE(block);
    EXPECT_TRUE(velkor::checkPassword(*block, 2, "123456"));
    EXPECT_EQ(form->state().accessLevel, velkor::kAccessAdmin);
}

TEST_F(LoggedIn, APasswordFileGoneMissingIsSaidAndTheDialogStays) {
    login(kAdmin);
    // Removed after the login, which needs the file. The three boxes are then filled correctly, so
    // the only thing left to refuse is the missing file.
    fs::remove(dir / "Diametr.gaz");
    bool stillOpen = false;
    velkor::test::whenModalOpens([&](QWidget* w) {
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("Edit1")), kAdmin.c_str());
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("Edit2")), "123456");
        QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("Edit3")), "123456");
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        // Read before Escape, which closes the dialog and lets trigger() return.
        stillOpen = w->isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    item(*form, "N3")->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{velkor::kPasswordChangeUnreadableText});
}

} // namespace
