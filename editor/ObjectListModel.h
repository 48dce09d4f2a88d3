#pragma once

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
    // saved over it.
    bool open();
    // The opening guard: false, with "Ошибка открытия формы "Список объектов" !", when not ready.
    bool openingGuard();
    bool ready() const { return m_ready; }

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
    // reason is shown and the window stays open with its changes.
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
};

} // namespace velkor
