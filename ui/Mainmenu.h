// Main window: the program's only top-level window, a maximised frame whose menu starts every command.
#pragma once

#include "editor/RefBookMembers.h"
#include "model/AppState.h"

#include <QMainWindow>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class DesktopKeys;
class QAction;
class QMenu;

namespace velkor {
class ObjectEditorModel;
class RecentFiles;
class UserInterface;
} // namespace velkor

class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    // Runs the object editor window on an opened editor model, owned by `parent`, until it closes.
    using ObjectEditorRunner = std::function<void(velkor::ObjectEditorModel&, QWidget* parent)>;
    // Opens the reference-book list window of a menu item, owned by `parent`, modally.
    using ReferenceBookOpener = std::function<void(velkor::RefBook, QWidget* parent)>;

    // Creating the window runs the start-up of the run; failures are shown through `ui`.
    explicit TForm1(velkor::UserInterface& ui, QWidget* parent = nullptr);
    ~TForm1() override;

    // The state of the run: it lives as long as the main window, whose destruction releases it.
    velkor::AppState& state() { return m_state; }

    // The windows behind "Расчет" and "Справочники": the program's own unless replaced (the tests do).
    void setObjectEditorRunner(ObjectEditorRunner runner) { m_editorRunner = std::move(runner); }
    void setReferenceBookOpener(ReferenceBookOpener opener) { m_referenceOpener = std::move(opener); }

    // The login has run (on the first activation, or soon after the window was first shown).
    bool loginDone() const { return m_loginDone; }

    // The object file whose list opens after the login ("velkor FILE.vlk").
    void openAfterLogin(const std::string& objectFile) { m_fileToOpen = objectFile; }
    // The settings file that keeps the last object files opened (the user's own unless replaced: the
    // tests do).
    void setRecentFilesStore(const std::string& settingsFile);
    const velkor::RecentFiles& recentFiles() const { return *m_recent; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void N2Click();                                // Файл → Загрузить/Создать
    void N3Click();                                // Файл → Изменить пароль
    void NStampClick();                            // Файл → Основная надпись…
    void N4Click();                                // Файл → Выход
    void N6Click();                                // Расчет → Расчет
    void RecentFileClick(const std::string& path); // Файл → one of the last object files
    void showRecentFiles();
    void N14Click(); // Информация → О программе
    void N15Click(); // Информация → Документация
    void openReferenceBook(velkor::RefBook menu);
    void openFirstMenu(); // F10, the menu key
    void takeKeyboardBack();
    void buildMenu();
    QAction* addItem(QMenu* menu, const char* name, const char* text);

    velkor::UserInterface& m_ui;
    velkor::AppState m_state;
    ObjectEditorRunner m_editorRunner;
    ReferenceBookOpener m_referenceOpener;
    QSize m_editorSize; // the object editor's size when it last closed in this run
    bool m_loginDone = false;
    bool m_loginScheduled = false;
    QAction* m_n3 = nullptr;        // Изменить пароль
    QAction* m_n12 = nullptr;       // Фитинги
    QMenu* m_n1 = nullptr;          // Файл
    QAction* m_recentEnd = nullptr; // the separator after the last object files
    std::unique_ptr<velkor::RecentFiles> m_recent;
    std::string m_fileToOpen;
    DesktopKeys* m_keys = nullptr;
};
