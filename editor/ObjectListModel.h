#pragma once

#include "core/EditLock.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "editor/NetworkTabModel.h" // kDeleteQuestion, kSaveChangesQuestion: the questions all windows share
#include "model/AppState.h"
#include "objects/ObjectFile.h"

#include <array>
#include <functional>
#include <string>

namespace velkor {

class ObjectEditorModel;

inline constexpr const char* kObjectListCaption = "Список объектов";
inline constexpr const char* kPasteQuestion = "Вставить скопированный объект ?";
inline constexpr const char* kNothingCopiedText = "Нет скопированных объектов !";
inline constexpr const char* kPastedText = "Скопированный объект успешно добавлен !";

// The question when another copy has the list open: "Да" opens it to read only, "Нет" to change it
// anyway, "Отмена" does not open it. `holder` is holderText().
std::string openElsewhereQuestion(const std::string& holder);
// The question when the file changed since the list read it: "Да" writes over it, "Нет" keeps the other
// version, "Отмена" (also Enter) goes back to the list.
std::string changedElsewhereQuestion(const std::string& path);
// The message of "Сохранить" in a list opened to read only.
std::string readOnlyMessage(const std::string& holder);
// What a list open to read only says over its grid, and once the other copy has closed the list.
std::string readOnlyNote(const std::string& holder);
inline constexpr const char* kListFreedText =
    "Другая копия программы закрыла список объектов: его можно открыть для изменения.";

// The grid's columns: "№ договора", "Дата договора", "Наименование объекта", "Заказчик".
inline constexpr int kObjectListColumns = 4;
using ObjectListRow = std::array<std::string, kObjectListColumns>;
const ObjectListRow& objectListHeader();

// The object list ("Список объектов", TForm2): the objects of the object file, edited in the object
// editor and written back only by "Сохранить". The Qt window shows rows() and forwards its buttons here.
class ObjectListModel final {
public:
    // Runs the object editor on the model it is given (opened on the object) until the editor closes.
    using EditorRunner = std::function<void(ObjectEditorModel&)>;

    ObjectListModel(AppState& state, UserInterface& ui, EditorRunner runEditor);

    // Loads the object file (a missing one gives an empty list). Returns the ready mark; a file that
    // cannot be read has had its reason shown, and the list stays not ready so that nothing is ever
    // saved over it. While the list is open, a lock file beside the object file tells other copies of
    // the program who has it open; when another copy has it open already, the user is told who, and
    // chooses to open it to read only, to open it to change anyway (this copy then takes the lock over,
    // naming the other), or not to open it. Something that is not a file in the lock file's place (a
    // folder, a pipe, a link) is told, and the list opens to read only; a lock file that is not ours is
    // replaced, with a note when it is recent.
    bool open();
    // The opening guard: false, with "Ошибка открытия формы "Список объектов" !", when not ready (and
    // silently when the user chose not to open a list another copy has open).
    bool openingGuard();
    bool ready() const { return m_ready; }
    // Opened to read only, as another copy has the list open: "Сохранить" writes nothing.
    bool readOnly() const { return m_readOnly; }
    // The commands that change the list ("Добавить", "Удалить", "Вставить", "Сохранить"): offered only
    // in a list that was read and is open to change. "Изменить" of a list open to read only shows the
    // object in the editor to read only.
    bool editingAllowed() const { return m_ready && !m_readOnly; }
    // The caption: "Список объектов — objects.vlk", and " — только чтение" when opened to read only.
    std::string caption() const;
    // A list open to read only whose other copy has closed it since: it may be opened again to change.
    bool lockFreed() const;
    // Reads the file again and opens the list to change it. Only for a list open to read only whose lock
    // is free; a file that cannot be read again is told and the list read before stays, to read.
    bool reopenForChange();
    // The note over the grid of a list open to read only: who has it open to change.
    std::string readOnlyText() const { return readOnlyNote(m_heldBy); }

    const ObjectList& objects() const { return m_objects; }
    // The grid's data rows: one per object, or one empty row for an empty list.
    int rowCount() const;
    ObjectListRow row(int index) const;
    // One cell of row(index), column 0 to kObjectListColumns - 1: what a grid that asks for the cells it
    // shows reads, so that a long list is never converted whole.
    std::string cellText(int index, int column) const;
    int selectedRow() const { return m_selected; }
    void selectRow(int index);
    bool modified() const { return m_modified; }

    // The toolbar ("Изменить" also on a double click in the grid).
    void addClick();
    void changeClick();
    void deleteClick();
    void copyClick();
    void pasteClick();
    // "Сохранить": true when the file was written and the window closes. When it cannot be written the
    // reason is shown and the window stays open with its changes. When another program or copy has
    // changed the file since the list read it, the user chooses: write the list over it, keep the other
    // version (the list's changes go, the window closes), or go back to the list.
    bool saveClick();
    // Closing in any other way: true when the window may close (after the question, when modified).
    bool closeQuery();

private:
    bool runEditorOn(const ObjectEntry* source, ObjectEntry* result);
    void appendObject(ObjectEntry entry);

    AppState& m_state;
    UserInterface& m_ui;
    EditorRunner m_runEditor;
    ObjectList m_objects;
    int m_selected = 0;
    bool m_modified = false;
    bool m_ready = false;
    bool m_readOnly = false;
    bool m_declined = false;    // the user chose not to open a list open elsewhere
    FileStamp m_loaded;         // the object file as the list read or last wrote it
    EditLock m_lock;            // held while the list is open to change
    std::string m_heldBy;       // who has the list open elsewhere, in words, when opened to read only
    std::string m_readOnlyText; // what "Сохранить" says in a list opened to read only
};

} // namespace velkor
