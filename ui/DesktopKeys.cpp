// The keys every window shares: mnemonics on the same physical keys with a Latin layout active, Enter on
// a focused tool button, F1 for the user guide at the window's section.
#include "ui/DesktopKeys.h"

#include "core/UserInterface.h"
#include "editor/GuideHelp.h"
#include "model/AppState.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <iterator>

namespace {

// The keys of the English layout and the Russian letters on the same keys, in keyboard order.
constexpr char kLatinKeys[] = "QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,.`";
constexpr char32_t kRussianLetters[] = U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";

// The same keys by their place on the keyboard: the X keycodes (the evdev codes + 8) that X11 and
// Wayland report as the native scan code, whatever Latin layout is active (AZERTY, QWERTZ, ...).
constexpr unsigned kKeyCodes[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38, 39, 40, 41, 42,
                                  43, 44, 45, 46, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60, 49};
static_assert(std::size(kKeyCodes) == sizeof kLatinKeys - 1);

// The key of a text's mnemonic ("&Файл" gives Ф), 0 when it has none.
int mnemonicKey(const QString& text) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? 0 : mnemonic[0].key();
}

int keyOfLetter(char32_t letter) {
    return static_cast<int>(QChar::toUpper(letter));
}

// Runs the control of `window` whose mnemonic is `key` as Alt with the key would: a menu opens with its
// first item highlighted, a button is pressed, a label's box or a tab gets the focus. False when none has it.
bool runMnemonic(QWidget* window, int key) {
    if (auto* main = qobject_cast<QMainWindow*>(window); main != nullptr && main->menuWidget() != nullptr) {
        if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget())) {
            for (QAction* title : bar->actions()) {
                if (title->isVisible() && title->isEnabled() && mnemonicKey(title->text()) == key) {
                    velkor::openMenuAtFirstItem(bar, title);
                    return true;
                }
            }
        }
    }
    const auto mine = [window](const QWidget* w) {
        return w->window() == window && w->isVisible() && w->isEnabled();
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (mine(button) && mnemonicKey(button->text()) == key) {
            if (button->focusPolicy() & Qt::TabFocus)
                button->setFocus(Qt::ShortcutFocusReason);
            button->click();
            return true;
        }
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (mine(label) && label->buddy() != nullptr && mnemonicKey(label->text()) == key) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
        if (!mine(tabs))
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i) && tabs->isTabEnabled(i) && mnemonicKey(tabs->tabText(i)) == key) {
                tabs->setCurrentIndex(i);
                return true;
            }
        }
    }
    return false;
}

// Whether a menu or the bar has an item whose mnemonic is `key` itself.
bool hasMnemonic(const QWidget* menu, int key) {
    for (const QAction* a : menu->actions())
        if (a->isVisible() && mnemonicKey(a->text()) == key)
            return true;
    return false;
}

} // namespace

namespace velkor {

void openMenuAtFirstItem(QMenuBar* bar, QAction* title) {
    bar->setActiveAction(title);
    QMenu* menu = title->menu();
    if (menu == nullptr)
        return;
    for (QAction* item : menu->actions()) {
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            menu->setActiveAction(item);
            return;
        }
    }
}

} // namespace velkor

DesktopKeys::DesktopKeys(const velkor::AppState& state, velkor::UserInterface& ui, QObject* parent)
    : QObject(parent), m_state(state), m_ui(ui),
      m_program(QCoreApplication::applicationFilePath().toStdString()) {
    qApp->installEventFilter(this);
}

DesktopKeys::~DesktopKeys() {
    qApp->removeEventFilter(this);
}

char32_t DesktopKeys::russianLetterOnKeyCode(unsigned keyCode) {
    for (std::size_t i = 0; i < std::size(kKeyCodes); ++i)
        if (keyCode == kKeyCodes[i])
            return kRussianLetters[i];
    return 0;
}

char32_t DesktopKeys::russianLetterOnKey(int latinKey) {
    for (std::size_t i = 0; kLatinKeys[i] != '\0'; ++i)
        if (latinKey == static_cast<unsigned char>(kLatinKeys[i]))
            return kRussianLetters[i];
    return 0;
}

QString DesktopKeys::guideSectionOf(const QWidget* window) {
    for (const QWidget* w = window; w != nullptr;
         w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr) {
        std::optional<std::string> anchor = velkor::guideAnchor(w->objectName().toStdString());
        if (!anchor && (w->inherits("RefBookList") || w->inherits("RefBookEditor")))
            anchor = velkor::guideAnchor(velkor::kRefBookWindows);
        if (anchor)
            return QString::fromStdString(*anchor);
    }
    return {};
}

void DesktopKeys::showGuide(const QWidget* window) {
    const std::optional<std::filesystem::path> guide = velkor::findHtmlGuide(m_state.workDir, m_program);
    if (!guide) {
        m_ui.message(velkor::guideMissingMessage(m_program));
        return;
    }
    QUrl url = QUrl::fromLocalFile(velkor::qtText(guide->string()));
    const QString section = guideSectionOf(window);
    if (!section.isEmpty())
        url.setFragment(section);
    if (!QDesktopServices::openUrl(url))
        m_ui.message(velkor::guideNotOpenedMessage(*guide));
}

bool DesktopKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;

    if (key->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        showGuide(widget->window());
        return true;
    }

    // Enter on a focused tool button presses that button, not the window's default one (a push button
    // decides by its own auto-default, as each window sets it).
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        auto* button = qobject_cast<QToolButton*>(widget);
        if (button != nullptr && !button->isCheckable() && button->hasFocus() && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    }

    // The mnemonics are Russian letters: with a Latin layout the same key gives a Latin one. The key's
    // place tells the letter where the window system reports it, else the English layout's key does.
    if (russianLetterOnKey(key->key()) == 0)
        return false;
    char32_t letter = russianLetterOnKeyCode(key->nativeScanCode());
    if (letter == 0)
        letter = russianLetterOnKey(key->key());
    if (letter == 0 || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const int russianKey = keyOfLetter(letter);
    if (qobject_cast<QMenu*>(widget) != nullptr || qobject_cast<QMenuBar*>(widget) != nullptr) {
        // An open menu takes the item's letter with or without Alt; a menu item with the Latin mnemonic
        // itself keeps its key.
        if (hasMnemonic(widget, key->key()))
            return false;
        const QString text = QString::fromUcs4(&letter, 1);
        QKeyEvent russian(QEvent::KeyPress, russianKey, key->modifiers(),
                          modifiers & Qt::ShiftModifier ? text : text.toLower());
        QCoreApplication::sendEvent(widget, &russian);
        return true;
    }
    if (!(modifiers & Qt::AltModifier))
        return false;
    return runMnemonic(widget->window(), russianKey);
}
