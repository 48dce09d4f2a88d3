// Main window: the program's only top-level window, a maximised frame whose menu starts every command.
#include "ui/Mainmenu.h"

#include "core/UserInterface.h"
#include "core/UserSettings.h"
#include "editor/LoginModel.h"
#include "editor/MainMenuModel.h"
#include "editor/RecentFiles.h"
#include "editor/Startup.h"
#include "editor/TitleBlock.h"
#include "ui/AccessibleCombo.h"
#include "ui/Controls.h"
#include "ui/DesktopKeys.h"
#include "ui/EdChPassword.h"
#include "ui/EdPassword.h"
#include "ui/Ed_stamp.h"
#include "ui/NetworkDialogs.h"
#include "ui/RefBooks.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit9.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <utility>

TForm1::TForm1(velkor::UserInterface& ui, QWidget* parent) : QMainWindow(parent), m_ui(ui) {
    setObjectName(QStringLiteral("Form1"));
    // Every window's combo boxes speak their labels from the first window on.
    velkor::installAccessibleCombos();
    // F1, Enter on a button and the mnemonics with a Latin layout, in every window of the run.
    m_keys = new DesktopKeys(m_state, m_ui, this);
    m_recent = std::make_unique<velkor::RecentFiles>(velkor::userSettingsPath());
    setWindowTitle(QStringLiteral("Программа  гидравлического расчета установок газового пажаротушения"));
    // The whole screen also where no window manager maximises (a kiosk session, some remote displays).
    if (const QScreen* display = screen(); display != nullptr)
        setGeometry(display->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    buildMenu();
    // The program's own windows; the tests put their own in through the setters.
    m_editorRunner = [this](velkor::ObjectEditorModel& model, QWidget* owner) {
        QtNetworkDialogRunner dialogs(m_ui, owner);
        TForm3 form(model, m_ui, dialogs, owner);
        form.rememberSizeIn(m_editorSize);
        form.exec();
        // The keyboard goes back to the list the editor was opened from.
        if (owner != nullptr && owner->isVisible())
            owner->activateWindow();
    };
    m_referenceOpener = [this](velkor::RefBook book, QWidget* owner) {
        showReferenceBook(book, m_state, m_ui, owner);
    };
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

QAction* TForm1::addItem(QMenu* menu, const char* name, const char* text) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

void TForm1::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setAccessibleName(QStringLiteral("Главное меню"));

    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("N1"));
    m_n1 = file;
    connect(addItem(file, "N2", "&Загрузить/Создать"), &QAction::triggered, this, &TForm1::N2Click);
    m_n3 = addItem(file, "N3", "&Изменить пароль");
    connect(m_n3, &QAction::triggered, this, &TForm1::N3Click);
    connect(addItem(file, "NStamp", "&Основная надпись…"), &QAction::triggered, this, &TForm1::NStampClick);
    file->addSeparator();
    // The last object files opened go here, between two separators, when the menu opens.
    m_recentEnd = file->addSeparator();
    m_recentEnd->setVisible(false);
    connect(file, &QMenu::aboutToShow, this, &TForm1::showRecentFiles);
    connect(addItem(file, "N4", "&Выход"), &QAction::triggered, this, &TForm1::N4Click);

    QMenu* calc = bar->addMenu(QStringLiteral("&Расчет"));
    calc->setObjectName(QStringLiteral("N5"));
    connect(addItem(calc, "N6", "&Расчет"), &QAction::triggered, this, &TForm1::N6Click);

    QMenu* books = bar->addMenu(QStringLiteral("&Справочники"));
    books->setObjectName(QStringLiteral("N7"));
    struct Book {
        const char* name;
        const char* text;
        velkor::RefBook menu;
    };
    const Book items[] = {
        {"N8", "Справочник &ГОТВ", velkor::RefBook::Agents},
        {"N9", "Справочник &модулей", velkor::RefBook::Modules},
        {"N10", "&Рукава высокого давления", velkor::RefBook::Hoses},
        {"N11", "&Типоразмеры труб", velkor::RefBook::PipeSizes},
        {"N12", "&Фитинги", velkor::RefBook::Fittings},
        {"NSortament", "&Сортамент", velkor::RefBook::Sortament},
    };
    for (const Book& b : items) {
        QAction* action = addItem(books, b.name, b.text);
        connect(action, &QAction::triggered, this, [this, menu = b.menu] { openReferenceBook(menu); });
        if (b.menu == velkor::RefBook::Fittings)
            m_n12 = action;
    }

    QMenu* info = bar->addMenu(QStringLiteral("&Информация"));
    info->setObjectName(QStringLiteral("N13"));
    connect(addItem(info, "N14", "&О программе"), &QAction::triggered, this, &TForm1::N14Click);
    connect(addItem(info, "N15", "&Документация"), &QAction::triggered, this, &TForm1::N15Click);

    // F10 and the menu key open the first menu, as on other desktops; Alt alone and Alt with a title's
    // underlined letter reach the bar through Qt's own menu bar navigation.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    menuKey->setShortcuts({QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    menuKey->setShortcutContext(Qt::WindowShortcut);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, &TForm1::openFirstMenu);
}

void TForm1::openFirstMenu() {
    QMenuBar* bar = menuBar();
    for (QAction* title : bar->actions()) {
        if (title->isVisible() && title->isEnabled()) {
            velkor::openMenuAtFirstItem(bar, title);
            return;
        }
    }
}

void TForm1::setRecentFilesStore(const std::string& store) {
    m_recent = std::make_unique<velkor::RecentFiles>(store);
}

void TForm1::showRecentFiles() {
    for (QAction* old :
         m_n1->findChildren<QAction*>(QStringLiteral("RecentFile"), Qt::FindDirectChildrenOnly))
        delete old;
    const std::vector<std::string>& files = m_recent->files();
    for (int i = 0; i < static_cast<int>(files.size()); ++i) {
        auto* action = new QAction(velkor::qtText(velkor::RecentFiles::menuText(i, files[i])), m_n1);
        action->setObjectName(QStringLiteral("RecentFile"));
        action->setToolTip(velkor::qtText(files[i]));
        m_n1->insertAction(m_recentEnd, action);
        connect(action, &QAction::triggered, this, [this, path = files[i]] { RecentFileClick(path); });
    }
    m_recentEnd->setVisible(!files.empty());
}

void TForm1::RecentFileClick(const std::string& path) {
    m_state.objectFilePath = path;
    N6Click();
}

void TForm1::FormCreate() {
    // The working folder, the object file and the five reference books (missing ones are created with
    // their factory contents). A failure is shown once; the window still opens.
    velkor::startUp(m_state, m_ui);
}

void TForm1::FormDestroy() {
    velkor::shutDown(m_state, m_ui);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager (a kiosk session, some remote displays) the window is never activated:
    // the login then starts on its own once the window is up.
    if (!m_loginScheduled) {
        m_loginScheduled = true;
        QTimer::singleShot(0, this, &TForm1::FormActivate);
    }
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_loginDone)
        QTimer::singleShot(0, this, &TForm1::FormActivate);
}

void TForm1::FormActivate() {
    // The login runs once per run, on whichever comes first.
    if (m_loginDone)
        return;
    m_loginDone = true;
    velkor::LoginModel model(m_state, m_ui);
    TEdPassword dialog(model, m_ui, this);
    const bool cancelled = dialog.exec() != QDialog::Accepted;
    const velkor::LoginEffect effect = velkor::afterLogin(cancelled, m_state.accessLevel);
    if (effect.closeProgram) {
        close();
        return;
    }
    m_n12->setVisible(effect.fitingsVisible);
    m_n3->setVisible(effect.changePasswordVisible);
    takeKeyboardBack();
    if (!m_fileToOpen.empty()) {
        m_state.objectFilePath = std::exchange(m_fileToOpen, {});
        N6Click();
    }
}

void TForm1::takeKeyboardBack() {
    // After the login and after every command's window the keyboard comes back to the main window, so
    // that Alt and F10 reach its menu at once; not every window manager gives it back by itself.
    if (!isVisible())
        return;
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TForm1::N2Click() {
    velkor::runHandler(m_ui, [&] { velkor::chooseObjectFile(m_state, m_ui); });
    takeKeyboardBack();
}

void TForm1::N3Click() {
    velkor::runHandler(m_ui, [&] {
        velkor::ChangePasswordModel model(m_state, m_ui);
        TEdChPassword dialog(model, m_ui, this);
        dialog.exec();
    });
    takeKeyboardBack();
}

void TForm1::NStampClick() {
    velkor::runHandler(m_ui, [&] {
        velkor::TitleBlockModel model(m_ui, velkor::userSettingsPath());
        TEdStamp dialog(model, this);
        dialog.exec();
    });
    takeKeyboardBack();
}

void TForm1::N4Click() {
    close();
}

void TForm1::N6Click() {
    velkor::runHandler(m_ui, [&] {
        TForm2 form(m_state, m_ui, m_editorRunner, this);
        if (form.model().ready())
            m_recent->add(m_state.objectFilePath);
        form.execGuarded();
    });
    takeKeyboardBack();
}

void TForm1::openReferenceBook(velkor::RefBook menu) {
    velkor::runHandler(m_ui, [&] {
        if (m_referenceOpener)
            m_referenceOpener(menu, this);
    });
    takeKeyboardBack();
}

void TForm1::N14Click() {
    TForm9 form(this);
    form.exec();
    takeKeyboardBack();
}

void TForm1::N15Click() {
    velkor::openDocumentation(m_state, m_ui);
    takeKeyboardBack();
}
