// The keys every window shares: mnemonics on the same physical keys with a Latin layout active, Enter on
// a focused tool button, F1 for the user guide at the window's section.
#pragma once

#include <QObject>

#include <filesystem>

class QAction;
class QMenuBar;
class QWidget;

namespace velkor {
struct AppState;
class UserInterface;
} // namespace velkor

class DesktopKeys final : public QObject {
    Q_OBJECT
public:
    // Watches the keys of every window of the application for as long as it lives (the main window owns
    // it). The guide is looked for in the working folder of `state`; what cannot be shown is told
    // through `ui`.
    DesktopKeys(const velkor::AppState& state, velkor::UserInterface& ui, QObject* parent);
    ~DesktopKeys() override;

    // The program's file, beside which the installation's guide is looked for (this process's unless
    // replaced: the tests do).
    void setProgramFile(const std::filesystem::path& file) { m_program = file; }

    // F1: the HTML guide in the desktop's browser at the section of `window` (or of the window it was
    // opened from, for a window the guide has no section for).
    void showGuide(const QWidget* window);
    // The anchor of the guide's section for `window`, empty for the guide's beginning.
    static QString guideSectionOf(const QWidget* window);

    // The letter of the Russian layout on the key that gives `latinKey` (Qt::Key_A ... Qt::Key_Z and
    // the punctuation keys of the letters) in the English one, or 0.
    static char32_t russianLetterOnKey(int latinKey);
    // The same for the key at a place of the keyboard, by its X keycode (the native scan code), or 0.
    static char32_t russianLetterOnKeyCode(unsigned keyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const velkor::AppState& m_state;
    velkor::UserInterface& m_ui;
    std::filesystem::path m_program;
};

namespace velkor {
// Opens a menu of the bar with its first item highlighted, as a mnemonic does, so that Enter runs it.
void openMenuAtFirstItem(QMenuBar* bar, QAction* title);
} // namespace velkor
