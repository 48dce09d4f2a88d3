// Everyday desktop work driven through the windows: the reference books and the object list with the
// keyboard alone (also with the English layout active), the list open only for reading, F1 and the
// tooltips, the last object files in "Файл".
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "core/EditLock.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/EditorTestSupport.h"
#include "editor/LoginModel.h"
#include "editor/NetworkTabModel.h"
#include "editor/ObjectEditorModel.h"
#include "editor/RecentFiles.h"
#include "editor/RefBookTestSupport.h"
#include "editor/TitleBlock.h"
#include "model/NetworkRecords.h"
#include "objects/ObjectFile.h"
#include "refdata/RefBooks.h"
#include "refdata/Sortament.h"
#include "ui/Add_fiting.h"
#include "ui/DesktopKeys.h"
#include "ui/EdChPassword.h"
#include "ui/EdPassword.h"
#include "ui/Ed_batarey.h"
#include "ui/Ed_line.h"
#include "ui/Ed_stamp.h"
#include "ui/List_diametr.h"
#include "ui/List_fiting.h"
#include "ui/List_rukav.h"
#include "ui/List_sortament.h"
#include "ui/Mainmenu.h"
#include "ui/NetworkDialogs.h"
#include "ui/Unit10.h"
#include "ui/Unit11.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit5.h"
#include "ui/Unit7.h"
#include "ui/Unit9.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::waitFor;
using test::whenModalOpens;

template <class W = QWidget> W* child(QWidget* parent, const char* name) {
    auto* w = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Sends one key to the widget with the keyboard focus, as the keyboard does.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A window that got the keyboard back takes it when the window system has activated it.
    waitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (modal == nullptr || focus->window() == modal);
    });
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        target = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                              : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    if (key >= 0x0400 && key <= 0x04FF) // a Russian letter: the event carries it as its text
        QTest::sendKeyEvent(QTest::Click, target, static_cast<Qt::Key>(key), QString(QChar(key)), modifiers);
    else
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// Alt with the key of a Russian letter while the English layout is active: the event carries the Latin
// key, as the keyboard sends it then.
void altOnEnglishLayout(char latin) {
    press(latin, Qt::AltModifier);
}

// One list window of each book, as the main menu makes them.
struct Book {
    const char* caption;
    const char* file;
    std::function<std::unique_ptr<RefBookList>(AppState&, UserInterface&)> make;
    bool addAndDelete;
};

std::vector<Book> books() {
    return {
        {"Справочник ГОТВ", kGotvFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TForm5>(s, ui); }, false},
        {"Справочник модулей", kBalonFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TForm7>(s, ui); }, true},
        {"Рукава высокого давления", kRukavFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListRukav>(s, ui); }, true},
        {"Типоразмеры труб", kDiametrFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListDiametr>(s, ui); }, true},
        {"Фитинги", kFitingFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListFiting>(s, ui); }, true},
        {"Сортамент", kSortamentFile,
         [](AppState& s, UserInterface& ui) { return std::make_unique<TListSortament>(s, ui); }, false},
    };
}

// The object names of the widgets that take the focus one Tab after another, from `first` on.
std::vector<std::string> tabWalk(QWidget* first, int steps,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    first->setFocus();
    std::vector<std::string> walk;
    for (int i = 0; i < steps; ++i) {
        press(Qt::Key_Tab, modifiers);
        walk.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                   : "-");
    }
    return walk;
}

// The mnemonic letters of the visible buttons of a window.
std::vector<QChar> mnemonicsOf(QWidget* window) {
    std::vector<QChar> out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        const qsizetype at = b->text().indexOf(QLatin1Char('&'));
        out.push_back(at >= 0 && at + 1 < b->text().size() ? b->text()[at + 1].toUpper() : QChar());
    }
    return out;
}

// Runs `act` on the window named `name` once it is the modal window (other modal windows before it are
// left to their own answers).
void whenWindowOpens(const char* name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, name, act = std::move(act)] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->isVisible() && w->objectName() == QLatin1String(name)) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// --- The reference books with the keyboard ------------------------------------------------------------

TEST(BookKeyboard, TabLeavesTheGridForTheButtonsInTheirOrderAndEveryButtonHasItsOwnMnemonic) {
    for (const Book& b : books()) {
        SCOPED_TRACE(b.caption);
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        auto form = b.make(s, ui);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        const std::vector<std::string> order =
            b.addAndDelete ? std::vector<std::string>{"SpeedButton1", "SpeedButton2", "SpeedButton3",
                                                      "BitBtn1",      "BitBtn2",      "StringGrid1"}
                           : std::vector<std::string>{"SpeedButton2", "BitBtn1", "BitBtn2", "StringGrid1"};
        EXPECT_EQ(tabWalk(grid, static_cast<int>(order.size())), order);
        // Ctrl+Tab leaves the grid as Tab does (the selected record stays).
        const int row = grid->currentRow();
        EXPECT_EQ(tabWalk(grid, 1, Qt::ControlModifier), std::vector<std::string>{order.front()});
        EXPECT_EQ(grid->currentRow(), row);
        // Shift+Tab goes back from the grid to the last button.
        grid->setFocus();
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn2"));

        const std::vector<QChar> letters = mnemonicsOf(form.get());
        EXPECT_EQ(letters.size(), b.addAndDelete ? 5u : 3u);
        EXPECT_EQ(std::set<QChar>(letters.begin(), letters.end()).size(), letters.size());
        EXPECT_EQ(std::count(letters.begin(), letters.end(), QChar()), 0);
        // Every button and box says what it does.
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(form.get()))
                EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
}

// The administrator keeps the hose book with the keyboard alone, the English layout active: Insert adds,
// F2 and Enter change the current row, Delete deletes, Alt with the key of "С" saves.
TEST(BookKeyboard, TheAdministratorAddsChangesDeletesAndSavesWithTheKeyboardOnTheEnglishLayout) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    RecordingUi ui;
    DesktopKeys keys(s, ui, nullptr);
    TListRukav form(s, ui);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    auto* grid = child<QTableWidget>(&form, "StringGrid1");
    grid->setFocus();
    const int rows = grid->rowCount();
    test::saveShot(&form, QStringLiteral("desktop-ListRukav"));

    // Insert: the editor without a record; its boxes are typed Tab by Tab, Enter saves it.
    QString addedCaption;
    whenModalOpens([&](QWidget* editor) {
        addedCaption = editor->windowTitle();
        for (const char* text : {"RVD-K", "400", "20", "300"}) {
            press(Qt::Key_End); // the keyboard is in the editor now
            QTest::keyClicks(QApplication::focusWidget(), text);
            press(Qt::Key_Tab);
        }
        child<QLineEdit>(editor, "Edit1")->setFocus();
        press(Qt::Key_Return);
    });
    press(Qt::Key_Insert);
    EXPECT_EQ(addedCaption, q("Рукав высокого давления"));
    ASSERT_EQ(grid->rowCount(), rows + 1);
    EXPECT_EQ(grid->item(rows, 0)->text(), QStringLiteral("RVD-K"));
    EXPECT_EQ(grid->currentRow(), rows);

    // F2 and Enter open the editor on the current row; Enter there confirms the changed length.
    for (int key : {Qt::Key_F2, Qt::Key_Return}) {
        QString name;
        const char* length = key == Qt::Key_F2 ? "410" : "420";
        whenModalOpens([&](QWidget* editor) {
            name = child<QLineEdit>(editor, "Edit1")->text();
            auto* box = child<QLineEdit>(editor, "Edit2");
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, length);
            press(Qt::Key_Return);
        });
        grid->setFocus();
        press(key);
        EXPECT_EQ(name, QStringLiteral("RVD-K"));
        EXPECT_EQ(grid->item(rows, 1)->text(), q(length));
    }

    // Delete asks first; No keeps the row, Yes deletes it. Up moves to the row above first.
    press(Qt::Key_Up);
    ui.answers = {Answer::No, Answer::Yes};
    press(Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), rows + 1);
    press(Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), rows);
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Удалить запись ?", "Удалить запись ?"}));

    // Alt and the key of "С" ("C" on the English layout): "Сохранить" writes the book and closes.
    altOnEnglishLayout('C');
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto saved = parseRukavBook(readWholeFile(dir / kRukavFile).value_or(""));
    ASSERT_EQ(saved.records.size(), static_cast<std::size_t>(rows));
    EXPECT_EQ(fieldText(saved.records.back().name), "RVD-K");
    EXPECT_EQ(saved.records.back().length, 420);
}

// Enter on a focused button presses that button; at the user level the grid's keys do nothing.
TEST(BookKeyboard, EnterPressesTheFocusedButtonAndAUserCannotStartAnEdit) {
    {
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessAdmin);
        RecordingUi ui;
        DesktopKeys keys(s, ui, nullptr);
        TListDiametr form(s, ui);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        // "Удалить" with the focus: Enter asks the delete question, not "Сохранить".
        child<QToolButton>(&form, "SpeedButton3")->setFocus();
        ui.answers = {Answer::No};
        press(Qt::Key_Return);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{"Удалить запись ?"});
        EXPECT_TRUE(form.isVisible());
        // "Выход" with the focus: Enter leaves without saving (nothing changed, nothing asked).
        child<QPushButton>(&form, "BitBtn2")->setFocus();
        press(Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    for (const Book& b : books()) {
        SCOPED_TRACE(b.caption);
        TempDir dir;
        AppState s = test::factoryBooksIn(dir, kAccessUser);
        RecordingUi ui;
        auto form = b.make(s, ui);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        auto* grid = child<QTableWidget>(form.get(), "StringGrid1");
        // No editor may open over the list.
        int opened = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget(); w != nullptr && w != form.get()) {
                ++opened;
                qobject_cast<QDialog*>(w)->reject();
            }
        });
        watch.start(10);
        for (int key : {Qt::Key_Insert, Qt::Key_F2, Qt::Key_Return, Qt::Key_Delete})
            QTest::keyClick(grid, static_cast<Qt::Key>(key));
        QTest::qWait(50);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(ui.events.empty());
        EXPECT_FALSE(form->model().modified());
    }
}

// --- The main menu with the English layout, F10 ---------------------------------------------------------

struct MainWindow : ::testing::Test {
    TempDir dir; // the start-up writes the reference books here
    test::CurrentDir cwd{dir.path()};
    RecordingUi ui;

    bool showAndLogin(TForm1& form, const std::string& password) {
        test::answerLogin({password});
        form.show();
        return waitFor([&] { return form.loginDone() && QApplication::activeModalWidget() == nullptr; });
    }
};

QMenu* openMenu(TForm1& form) {
    QMenu* menu = nullptr;
    waitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    });
    return menu;
}

TEST_F(MainWindow, F10AndAltWithTheKeyOfTheTitleOpenAMenuAtItsFirstItemOnBothLayouts) {
    TForm1 form(ui);
    ASSERT_TRUE(showAndLogin(form, settings::kFactoryAdminPassword));
    form.activateWindow();
    const struct {
        std::function<void()> keys;
        const char* menu;
        const char* first;
    } cases[] = {
        {[] { press(Qt::Key_F10); }, "N1", "N2"},
        {[] { altOnEnglishLayout('A'); }, "N1", "N2"},                // Ф
        {[] { press(0x0424 /* Ф */, Qt::AltModifier); }, "N1", "N2"}, // the Russian layout
        {[] { altOnEnglishLayout('C'); }, "N7", "N8"},                // С: Справочники
        {[] { altOnEnglishLayout('H'); }, "N5", "N6"},                // Р: Расчет
        {[] { altOnEnglishLayout('B'); }, "N13", "N14"},              // И: Информация
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        c.keys();
        QMenu* menu = openMenu(form);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), q(c.menu));
        ASSERT_NE(menu->activeAction(), nullptr);
        EXPECT_EQ(menu->activeAction()->objectName(), q(c.first));
        menu->close();
        QTest::qWait(20);
        form.activateWindow();
    }
    // Another Latin layout (AZERTY: "Q" on the key of "Ф"): the key's place decides, as the window system
    // reports it.
    {
        QKeyEvent azerty(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier, 38, 0, 0, QStringLiteral("q"));
        QApplication::sendEvent(&form, &azerty);
        QMenu* menu = openMenu(form);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QStringLiteral("N1"));
        menu->close();
        QTest::qWait(20);
        form.activateWindow();
    }
    // In the open menu an item's letter on the English layout runs it: "О программе" is on the key "J".
    altOnEnglishLayout('B');
    QMenu* info = openMenu(form);
    ASSERT_NE(info, nullptr);
    QString opened;
    whenModalOpens([&](QWidget* w) {
        opened = w->objectName();
        qobject_cast<QDialog*>(w)->reject();
    });
    QTest::keyClick(info, Qt::Key_J);
    EXPECT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringLiteral("Form9"));
}

// --- F1 ---------------------------------------------------------------------------------------------------

// Takes the addresses the program hands to the desktop's browser.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void open(const QUrl& url) { urls.push_back(url); }
    std::vector<QUrl> urls;
};

TEST(Help, F1OpensTheHtmlGuideAtTheSectionOfTheWindowWithTheFocus) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    s.objectFilePath = (dir / "objects.vlk").string();
    fs::create_directories(dir / "DOC");
    ASSERT_TRUE(writeFileAtomically(dir / "DOC" / "guide.html", "<html></html>"));
    RecordingUi ui;
    DesktopKeys keys(s, ui, nullptr);
    UrlCatcher browser;
    const auto f1In = [&](QWidget* window, const char* expected) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        browser.urls.clear();
        QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_F1);
        ASSERT_EQ(browser.urls.size(), 1u);
        EXPECT_EQ(browser.urls[0].toLocalFile().toStdString(),
                  fs::absolute(dir / "DOC" / "guide.html").string());
        EXPECT_EQ(browser.urls[0].fragment(), q(expected));
    };
    TListRukav hoses(s, ui);
    f1In(&hoses, "books");
    TForm7 modules(s, ui);
    f1In(&modules, "books");
    TForm2 list(s, ui, {});
    f1In(&list, "object-list");
    TForm9 about;
    f1In(&about, "start");
    TListSortament sortament(s, ui);
    f1In(&sortament, "books");
    TitleBlockModel stampModel(ui, dir / "velkor.conf");
    TEdStamp stamp(stampModel);
    f1In(&stamp, "printing");
    // A window the guide has no section for shows the section of the window it belongs to.
    TForm11 warning(q("Предупреждение"), &list);
    f1In(&warning, "object-list");
    EXPECT_TRUE(ui.events.empty());

    // Without the guide the user is told where it should be (the program runs from a folder without one).
    keys.setProgramFile(dir / "bin" / "velkor");
    fs::remove(dir / "DOC" / "guide.html");
    browser.urls.clear();
    keys.showGuide(&list);
    EXPECT_TRUE(browser.urls.empty());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find("guide.html"), std::string::npos) << ui.texts()[0];
}

// --- Tooltips of every window ------------------------------------------------------------------------------

// Every command button and every box of the window has a one-line tooltip in Russian.
void expectTooltips(QWidget* window) {
    SCOPED_TRACE(window->objectName().toStdString());
    const auto check = [](QWidget* w) {
        const QString tip = w->toolTip();
        EXPECT_FALSE(tip.isEmpty()) << w->objectName().toStdString();
        EXPECT_FALSE(tip.contains(QLatin1Char('\n'))) << tip.toStdString();
        bool cyrillic = false;
        for (QChar c : tip)
            cyrillic = cyrillic || (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF);
        EXPECT_TRUE(cyrillic) << tip.toStdString();
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && !b->text().isEmpty())
            check(b);
    // A combo's or a spin box's text part is the box's own: the box is checked.
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->isVisibleTo(window) && qobject_cast<QComboBox*>(e->parentWidget()) == nullptr &&
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) == nullptr)
            check(e);
    for (QAbstractSpinBox* b : window->findChildren<QAbstractSpinBox*>())
        if (b->isVisibleTo(window))
            check(b);
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->isVisibleTo(window))
            check(c);
}

TEST(Tooltips, EveryButtonAndBoxOfTheShellTheListsAndTheBooksSaysWhatItDoes) {
    TempDir dir;
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    s.objectFilePath = (dir / "objects.vlk").string();
    RecordingUi ui;
    TForm2 list(s, ui, {});
    expectTooltips(&list);
    TForm9 about;
    expectTooltips(&about);
    TForm11 warning(q("Текст"));
    expectTooltips(&warning);
    LoginModel login(s, ui);
    TEdPassword password(login, ui);
    expectTooltips(&password);
    ChangePasswordModel change(s, ui);
    TEdChPassword changing(change, ui);
    expectTooltips(&changing);
    for (const Book& b : books()) {
        auto form = b.make(s, ui);
        expectTooltips(form.get());
        // The book's editor, opened on the first row with "Изменить".
        form->show();
        bool seen = false;
        whenModalOpens([&](QWidget* editor) {
            expectTooltips(editor);
            seen = true;
            qobject_cast<QDialog*>(editor)->reject();
        });
        QTest::mouseClick(child<QToolButton>(form.get(), "SpeedButton2"), Qt::LeftButton);
        EXPECT_TRUE(seen) << b.caption;
    }
}

// Every control of a window: each button with a text and each box has a one-line Russian tooltip and a
// name for a screen reader, and no two buttons or labels share a mnemonic.
void expectControlsDescribed(QWidget* window) {
    SCOPED_TRACE(window->metaObject()->className());
    expectTooltips(window);
    std::vector<QWidget*> boxes;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->isVisibleTo(window) && qobject_cast<QComboBox*>(e->parentWidget()) == nullptr &&
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) == nullptr)
            boxes.push_back(e);
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->isVisibleTo(window))
            boxes.push_back(c);
    for (QAbstractSpinBox* b : window->findChildren<QAbstractSpinBox*>())
        if (b->isVisibleTo(window))
            boxes.push_back(b);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && !b->text().isEmpty())
            boxes.push_back(b);
    for (QWidget* w : boxes) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(iface, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << w->objectName().toStdString();
    }
    std::vector<QChar> letters;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && !QKeySequence::mnemonic(b->text()).isEmpty())
            letters.push_back(b->text()[b->text().indexOf(QLatin1Char('&')) + 1].toUpper());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window) && l->buddy() && !QKeySequence::mnemonic(l->text()).isEmpty())
            letters.push_back(l->text()[l->text().indexOf(QLatin1Char('&')) + 1].toUpper());
    std::set<QChar> unique(letters.begin(), letters.end());
    EXPECT_EQ(unique.size(), letters.size());
}

// The window classes ui/README.md lists (its table's class column), the schematic widget aside.
std::set<std::string> windowClassesOfTheReadme() {
    std::ifstream in(VELKOR_UI_README);
    std::set<std::string> classes;
    static const std::regex row(R"(^\| `[A-Za-z_0-9]+` \| `(T[A-Za-z0-9]+)` \|)");
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, row))
            classes.insert(m[1]);
    return classes;
}

// One walk over every window of the program, each as it opens: tooltips, names, mnemonics; a window
// class the program gains is walked too, or this test names it.
TEST(Tooltips, EveryWindowOfTheProgramDescribesItsControls) {
    TempDir dir;
    test::CurrentDir cwd{dir.path()};
    AppState s = test::factoryBooksIn(dir, kAccessAdmin);
    s.objectFilePath = (dir / "objects.vlk").string();
    RecordingUi ui;
    std::set<std::string> walked;
    const auto walk = [&](QWidget* window) {
        walked.insert(window->metaObject()->className());
        expectControlsDescribed(window);
    };
    TForm1 main(ui);
    walk(&main);
    TForm2 list(s, ui, {});
    walk(&list);
    TForm9 about;
    walk(&about);
    TForm11 warning(q("Текст"));
    walk(&warning);
    LoginModel login(s, ui);
    TEdPassword password(login, ui);
    walk(&password);
    ChangePasswordModel change(s, ui);
    TEdChPassword changing(change, ui);
    walk(&changing);
    TitleBlockModel stampModel(ui, dir / "velkor.conf");
    TEdStamp stamp(stampModel);
    walk(&stamp);
    ObjectEditorModel editor(s, ui);
    ASSERT_TRUE(editor.open(nullptr, test::kToday));
    QtNetworkDialogRunner dialogs(ui, nullptr);
    TForm3 form3(editor, ui, dialogs);
    walk(&form3);
    std::vector<ZoneRecord> zones(1);
    setFieldText(zones[0].name, "Зона 1");
    zones[0].nozzleCount = 1;
    SectionDialogModel section(nullptr, 2, zones, s, ui);
    ASSERT_TRUE(section.prepare());
    TEdLine line(section, ui);
    walk(&line);
    std::vector<FitingUse> fitings;
    FitingDialogModel fiting(fitings, std::nullopt, zones, s, ui);
    TAddFiting addFiting(fiting);
    walk(&addFiting);
    BatareyRecord battery;
    BatareyDialogModel hose(battery, "МПХ", "1", s, ui);
    TEdBatarey batarey(hose);
    walk(&batarey);
    ZoneParamsDialogModel zone(zones, 0, kAccessUser, ui);
    TForm10 params(zone, ui);
    walk(&params);
    for (const Book& b : books()) {
        auto form = b.make(s, ui);
        walk(form.get());
        // The book's editor, opened on the first row with "Изменить".
        form->show();
        bool seen = false;
        whenModalOpens([&](QWidget* opened) {
            walk(opened);
            seen = true;
            qobject_cast<QDialog*>(opened)->reject();
        });
        QTest::mouseClick(child<QToolButton>(form.get(), "SpeedButton2"), Qt::LeftButton);
        EXPECT_TRUE(seen) << b.caption;
    }
    const std::set<std::string> listed = windowClassesOfTheReadme();
    EXPECT_GE(listed.size(), 20u);
    for (const std::string& c : listed) {
        EXPECT_TRUE(walked.contains(c)) << c << " is not walked";
    }
}

// --- The object list: long cells, tab order, the file in the caption ---------------------------------------

struct ObjectList : ::testing::Test {
    TempDir dir;
    AppState state = test::factoryState(kAccessAdmin);
    RecordingUi ui;
    ObjectList() { state.objectFilePath = (dir / "projects.vlk").string(); }

    void storeObjects(const std::vector<std::string>& names) {
        ObjectList_ objects;
        for (const std::string& n : names) {
            ObjectEntry e;
            setFieldText(e.header.objectName, n);
            setFieldText(e.header.contractDate, "01.02.2026");
            objects.push_back(std::move(e));
        }
        saveObjects(state.objectFilePath, objects);
    }
    using ObjectList_ = velkor::ObjectList;
};

TEST_F(ObjectList, TabFollowsTheLayoutAndEveryButtonHasItsOwnMnemonic) {
    storeObjects({"Склад"});
    TForm2 form(state, ui, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    EXPECT_EQ(form.windowTitle(), q("Список объектов — projects.vlk"));
    auto* grid = child<QTableView>(&form, "StringGrid1");
    EXPECT_EQ(tabWalk(grid, 8),
              (std::vector<std::string>{"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                                        "SpeedButton5", "BitBtn1", "BitBtn2", "StringGrid1"}));
    EXPECT_EQ(tabWalk(grid, 1, Qt::ControlModifier), std::vector<std::string>{"SpeedButton1"});
    const std::vector<QChar> letters = mnemonicsOf(&form);
    EXPECT_EQ(letters.size(), 7u);
    EXPECT_EQ(std::set<QChar>(letters.begin(), letters.end()).size(), 7u);
}

TEST_F(ObjectList, ALongCellShowsWholeInItsTooltipAShortOneHasNone) {
    const std::string longName = "Административно-бытовой корпус с подземной автостоянкой и складом ГСМ, "
                                 "секция 4";
    storeObjects({longName, "Склад"});
    TForm2 form(state, ui, {});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* grid = child<QTableView>(&form, "StringGrid1");
    const auto tipAt = [&](int row, int column) {
        QToolTip::hideText();
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The short name fits: no tooltip comes up. The long one (as stored: cut to its field) shows whole.
    EXPECT_EQ(tipAt(1, 2), QString());
    const QString stored = grid->model()->index(0, 2).data().toString();
    EXPECT_GT(stored.size(), 40);
    EXPECT_TRUE(longName.starts_with(stored.toStdString()));
    EXPECT_EQ(tipAt(0, 2), stored);
    test::saveShot(&form, QStringLiteral("desktop-Form2-long"));
}

// --- A list open only for reading
// ---------------------------------------------------------------------------

TEST_F(ObjectList, AListOpenToReadOnlySaysSoOffersNoEditAndReopensOnceTheOtherCopyClosedIt) {
    storeObjects({"Склад"});
    const std::string stored = readWholeFile(state.objectFilePath).value_or("");
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const fs::path lock = editLockPath(state.objectFilePath);
    ASSERT_TRUE(writeFileAtomically(lock, "Velkor\nuser=petrov\nhost=" + std::string(host) +
                                              "\npid=" + std::to_string(::getppid()) +
                                              "\nsince=" + std::to_string(std::time(nullptr)) + "\n"));
    ui.answers = {Answer::Yes}; // open to read only
    int editorRuns = 0;
    bool editorReadOnly = false;
    TForm2 form(state, ui, [&](ObjectEditorModel& editor, QWidget*) {
        ++editorRuns;
        editorReadOnly = editor.readOnly();
        editor.setText(EditorBox::ObjectName, "Другое");
        EXPECT_FALSE(editor.save());
        EXPECT_TRUE(editor.close()); // closing asks nothing
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), q("Список объектов — projects.vlk — только чтение"));
    for (const char* name : {"SpeedButton1", "SpeedButton3", "SpeedButton5", "BitBtn1"})
        EXPECT_FALSE(child<QPushButton>(&form, name)->isEnabled()) << name;
    for (const char* name : {"SpeedButton2", "SpeedButton4", "BitBtn2"})
        EXPECT_TRUE(child<QPushButton>(&form, name)->isEnabled()) << name;
    test::saveShot(&form, QStringLiteral("desktop-Form2-readonly"));
    auto* note = child<QLabel>(&form, "ReadOnlyLabel");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("petrov"))) << note->text().toStdString();
    EXPECT_FALSE(child<QPushButton>(&form, "ReopenButton")->isVisible());

    // "Изменить" shows the object read only; what the editor did is not taken.
    ui.clear();
    QTest::mouseClick(child<QPushButton>(&form, "SpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(editorRuns, 1) << (ui.texts().empty() ? "" : ui.texts()[0]);
    EXPECT_TRUE(editorReadOnly);
    EXPECT_FALSE(form.model().modified());
    EXPECT_EQ(fieldText(form.model().objects()[0].header.objectName), "Склад");
    // The keys of disabled commands do nothing either.
    child<QPushButton>(&form, "SpeedButton1")->click();
    EXPECT_EQ(editorRuns, 1);

    // The other copy closes the list: the window offers to open it for changing.
    fs::remove(lock);
    auto* reopen = child<QPushButton>(&form, "ReopenButton");
    EXPECT_TRUE(waitFor([&] { return reopen->isVisible(); }));
    test::saveShot(&form, QStringLiteral("desktop-Form2-freed"));
    QTest::mouseClick(reopen, Qt::LeftButton);
    EXPECT_EQ(form.windowTitle(), q("Список объектов — projects.vlk"));
    EXPECT_FALSE(form.model().readOnly());
    EXPECT_FALSE(child(&form, "ReadOnlyPanel")->isVisible());
    for (const char* name : {"SpeedButton1", "SpeedButton3", "SpeedButton5", "BitBtn1"})
        EXPECT_TRUE(child<QPushButton>(&form, name)->isEnabled()) << name;
    EXPECT_TRUE(fs::exists(lock)); // this copy holds the list now
    EXPECT_EQ(readWholeFile(state.objectFilePath).value_or(""), stored);
    QTest::mouseClick(child<QPushButton>(&form, "BitBtn2"), Qt::LeftButton);
}

// The object editor opened from a list open to read only: its caption says so and "Сохранить" is off;
// Esc leaves without a question although the object was changed.
TEST_F(ObjectList, TheEditorOfAListOpenToReadOnlyOffersNoSave) {
    storeObjects({"Склад"});
    const ObjectList_ objects = loadObjects(state.objectFilePath);
    ObjectEditorModel model(state, ui);
    model.setReadOnly(true);
    ASSERT_TRUE(model.open(&objects[0]));
    QtNetworkDialogRunner dialogs(ui, nullptr);
    TForm3 editor(model, ui, dialogs);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    test::saveShot(&editor, QStringLiteral("desktop-Form3-readonly"));
    EXPECT_EQ(editor.windowTitle(), q("Объект — только чтение"));
    EXPECT_FALSE(child<QPushButton>(&editor, "BitBtn1")->isEnabled());
    model.setText(EditorBox::ObjectName, "Другое");
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(model.hasResult());
    EXPECT_TRUE(ui.events.empty());
}

// Nor does that editor add, delete or paste a section: its buttons are off and the tree's keys and the
// model do nothing; "Изменить" still opens a section to show its fittings. The same object open for
// changing has them all.
TEST_F(ObjectList, TheEditorOfAListOpenToReadOnlyAddsDeletesAndPastesNoSection) {
    const ObjectEntry object = test::calculatedOneModuleObject(state);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read only" : "for changing");
        ObjectEditorModel model(state, ui);
        model.setReadOnly(readOnly);
        ASSERT_TRUE(model.open(&object));
        QtNetworkDialogRunner dialogs(ui, nullptr);
        TForm3 editor(model, ui, dialogs);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        EXPECT_EQ(child<QPushButton>(&editor, "SpeedButton1")->isEnabled(), !readOnly);
        EXPECT_EQ(child<QPushButton>(&editor, "SpeedButton3")->isEnabled(), !readOnly);
        EXPECT_TRUE(child<QPushButton>(&editor, "SpeedButton2")->isEnabled());
        NetworkTabModel& network = model.networkTab();
        const std::size_t nodes = network.nodes().size();
        ASSERT_GE(nodes, 2u);
        network.select(1);
        state.networkClipboard = std::make_unique<SectionRecord>();
        state.networkClipboard->number = 9;
        state.networkClipboard->length = 1;
        state.networkClipboard->diameter = 20;
        EXPECT_EQ(network.canPaste(), !readOnly);
        EXPECT_EQ(network.canAddOrDelete(), !readOnly);
        if (readOnly) {
            int opened = 0;
            whenModalOpens([&](QWidget* w) {
                ++opened;
                qobject_cast<QDialog*>(w)->reject();
            });
            network.addClick(dialogs);
            network.pasteClick();
            network.deleteClick();
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(network.nodes().size(), nodes);
            EXPECT_FALSE(model.modified());
            EXPECT_TRUE(ui.events.empty());
            // "Изменить" shows the section.
            bool shown = false;
            whenModalOpens([&](QWidget* w) {
                shown = true;
                qobject_cast<QDialog*>(w)->reject();
            });
            QTest::mouseClick(child<QPushButton>(&editor, "SpeedButton2"), Qt::LeftButton);
            EXPECT_TRUE(shown);
        }
        state.networkClipboard.reset();
        ui.clear();
    }
}

// --- The last object files in "Файл" -----------------------------------------------------------------------

TEST_F(MainWindow, FileListsTheLastFiveObjectFilesOpenedNewestFirstAndOpensOne) {
    const fs::path store = dir.path() / "config" / "velkor.conf";
    std::vector<std::string> files;
    for (int i = 1; i <= 7; ++i) {
        fs::create_directories(dir.path() / ("p" + std::to_string(i)));
        files.push_back((dir.path() / ("p" + std::to_string(i)) / "obj.vlk").string());
    }
    {
        TForm1 form(ui);
        form.setRecentFilesStore(store.string());
        ASSERT_TRUE(showAndLogin(form, settings::kFactoryUserPassword));
        for (const std::string& f : files) {
            whenModalOpens([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
            form.state().objectFilePath = f;
            form.findChild<QAction*>(QStringLiteral("N6"))->trigger();
        }
        EXPECT_EQ(form.recentFiles().files(),
                  (std::vector<std::string>{files[6], files[5], files[4], files[3], files[2]}));
    }
    // The next run reads them back; the menu shows them with their folders and opens the one chosen.
    TForm1 form(ui);
    form.setRecentFilesStore(store.string());
    ASSERT_TRUE(showAndLogin(form, settings::kFactoryUserPassword));
    auto* file = form.findChild<QMenu*>(QStringLiteral("N1"));
    emit file->aboutToShow();
    std::vector<QString> shown;
    for (QAction* a : file->actions())
        if (a->objectName() == QStringLiteral("RecentFile"))
            shown.push_back(a->text());
    ASSERT_EQ(shown.size(), 5u);
    file->popup(form.mapToGlobal(QPoint(0, 20)));
    QTest::qWait(20);
    test::saveShot(file, QStringLiteral("desktop-Form1-file"));
    file->close();
    EXPECT_EQ(shown[0], QString::fromStdString("&1 obj.vlk — " + (dir.path() / "p7").string()));
    EXPECT_EQ(shown[4], QString::fromStdString("&5 obj.vlk — " + (dir.path() / "p3").string()));
    QString caption;
    whenModalOpens([&](QWidget* w) {
        caption = w->windowTitle();
        qobject_cast<QDialog*>(w)->reject();
    });
    for (QAction* a : file->actions())
        if (a->text().startsWith(QStringLiteral("&3 ")))
            a->trigger();
    EXPECT_EQ(caption, q("Список объектов — obj.vlk"));
    EXPECT_EQ(form.state().objectFilePath, files[4]);
    EXPECT_EQ(form.recentFiles().files().front(), files[4]);
}

TEST_F(MainWindow, AFileGivenOnTheCommandLineOpensItsListAfterTheLogin) {
    const fs::path file = dir.path() / "given.vlk";
    TForm1 form(ui);
    form.setRecentFilesStore((dir.path() / "recent").string());
    form.openAfterLogin(file.string());
    QString caption;
    // The list comes up after the login.
    whenWindowOpens("Form2", [&](QWidget* w) {
        caption = w->windowTitle();
        qobject_cast<QDialog*>(w)->reject();
    });
    ASSERT_TRUE(showAndLogin(form, settings::kFactoryUserPassword));
    EXPECT_TRUE(waitFor([&] { return !caption.isEmpty(); }));
    EXPECT_EQ(caption, q("Список объектов — given.vlk"));
    EXPECT_EQ(form.state().objectFilePath, file.string());
}

} // namespace
} // namespace velkor

#include "DesktopWorkTest.moc"
