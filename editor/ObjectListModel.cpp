/*
 * Keeps the list of objects stored in one file and carries out the commands of its window: add,
 * change, delete, copy, paste, save and close. `open` must run first: it settles the edit lock,
 * loads the objects and sets the ready and read-only marks that the other methods test. Add and
 * change run an `ObjectEditorModel` and take over its result, while copy and paste pass one object
 * through the clipboard in the shared `AppState`. Edits stay in memory with the modified mark set
 * until `saveClick` writes the whole list, comparing the file with the stamp kept from the last
 * load or save.
 */
#include "editor/ObjectListModel.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "editor/ObjectEditorModel.h"
#include "editor/OpeningGuard.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace velkor {

const ObjectListRow& objectListHeader() {
    // The titles stand in the order of the column numbers that `cellText` switches on, so the two
    // must change together.
    static const ObjectListRow header = {"№ договора", "Дата договора", "Наименование объекта", "Заказчик"};
    return header;
}

ObjectListModel::ObjectListModel(AppState& state, UserInterface& ui, EditorRunner runEditor)
    : m_state(state), m_ui(ui), m_runEditor(std::move(runEditor)) {}

// The three answers explained here are the ones `open` acts on, so the wording must follow its
// switch.
std::string openElsewhereQuestion(const std::string& holder) {
    return "Список объектов уже открыт в другой копии программы: " + holder +
           ".\nОткрыть его только для чтения ?\n\n"
           "Да - открыть только для чтения;\n"
           "Нет - открыть для изменения (при сохранении будет проверено, не изменила ли файл другая копия);\n"
           "Отмена - не открывать.";
}

// Describes the choices as `saveClick` carries them out after `ObjectFileChanged`.
std::string changedElsewhereQuestion(const std::string& path) {
    return "Файл объектов \"" + path +
           "\" изменен другой программой (или другой копией программы) после того, как список был "
           "прочитан.\nЗаписать список поверх этих изменений ?\n\n"
           "Да - записать поверх (изменения другой программы пропадут);\n"
           "Нет - не записывать и оставить файл как есть (изменения списка пропадут);\n"
           "Отмена - вернуться к списку.";
}

std::string readOnlyMessage(const std::string& holder) {
    return "Список объектов открыт только для чтения: его изменяет " + holder + ". Изменения не сохранены.";
}

std::string readOnlyNote(const std::string& holder) {
    return "Список открыт только для чтения: его изменяет " + holder + ".";
}

namespace {

// The note of a list only read because something that is not a file stands in its lock's place.
std::string lockNotAFileNote(const std::string& what) {
    return "Список объектов открыт только для чтения: на месте файла блокировки стоит " + what +
           ". Изменения не сохранены.";
}

} // namespace

// Returns the ready mark. All state of an earlier opening is dropped first, this copy's own lock
// included, so the method can be called again, as `reopenForChange` does.
bool ObjectListModel::open() {
    m_ready = false;
    m_modified = false;
    m_readOnly = false;
    m_declined = false;
    m_heldBy.clear();
    m_readOnlyText.clear();
    m_lock.release();
    m_objects.clear();
    // Opened to change although another copy has the list open: this copy takes the lock over, naming it.
    std::optional<EditLockHolder> overtaken;
    const EditLockState lock = editLockState(m_state.objectFilePath);
    switch (lock.kind) {
    case EditLockState::Kind::Held: {
        const std::string who = holderText(lock.holder);
        switch (m_ui.ask(openElsewhereQuestion(who), true)) {
        case Answer::Cancel:
            // Tells a refusal by the user from a failed load, so that `openingGuard` shows no
            // error for it.
            m_declined = true;
            return false;
        case Answer::Yes:
            m_readOnly = true;
            m_heldBy = who;
            m_readOnlyText = readOnlyMessage(who);
            break;
        case Answer::No:
            // Read-only stays off here; the holder is kept so that the lock is later acquired with
            // `takeOver` instead of `take`.
            overtaken = lock.holder;
            break;
        }
        break;
    }
    case EditLockState::Kind::NotAFile:
        // Without a lock other copies would not know: the list is only read.
        m_ui.message(lockNotAFileText(m_state.objectFilePath, lock.what));
        m_readOnly = true;
        m_readOnlyText = lockNotAFileNote(lock.what);
        break;
    // A foreign lock does not limit the list: it still opens for change, with a note only when
    // that lock is recent.
    case EditLockState::Kind::Foreign:
        if (lock.recent)
            m_ui.message(foreignLockNote(m_state.objectFilePath));
        break;
    case EditLockState::Kind::Free:
        break;
    }
    // The handler's outcome becomes the ready mark, so an error while locking or loading leaves
    // the list not ready.
    m_ready = runHandler(m_ui, [&] {
        // The lock file is written before the file is read; a folder that takes none still opens.
        if (!m_readOnly && !(overtaken ? m_lock.takeOver(m_state.objectFilePath, *overtaken)
                                       : m_lock.take(m_state.objectFilePath))) {
            // Something that is not a file took the lock's place meanwhile: the list is only read.
            if (const EditLockState now = editLockState(m_state.objectFilePath);
                now.kind == EditLockState::Kind::NotAFile) {
                m_ui.message(lockNotAFileText(m_state.objectFilePath, now.what));
                m_readOnly = true;
                m_readOnlyText = lockNotAFileNote(now.what);
            }
        }
        // Reached even when no lock could be taken. `m_loaded` gets the file's stamp, which
        // `saveClick` needs to notice a change made by another program.
        m_objects = loadObjects(m_state.objectFilePath, &m_loaded);
    });
    // After a failed load neither a partly filled list nor a lock on a file that is not being
    // edited may remain.
    if (!m_ready) {
        m_objects.clear();
        m_lock.release();
    }
    m_selected = 0;
    return m_ready;
}

std::string ObjectListModel::caption() const {
    std::string out = kObjectListCaption;
    const std::string name = std::filesystem::path(m_state.objectFilePath).filename().string();
    if (!name.empty())
        out += " — " + name;
    if (m_readOnly)
        out += kReadOnlyCaption;
    return out;
}

bool ObjectListModel::lockFreed() const {
    // Asks about the lock anew on each call; true only for a loaded list that is open for reading.
    return m_ready && m_readOnly && !editLockHolder(m_state.objectFilePath);
}

bool ObjectListModel::reopenForChange() {
    // Taken again by another copy meanwhile: the list stays as it is, to read.
    if (!m_readOnly || m_modified || editLockHolder(m_state.objectFilePath))
        return false;
    // `open` empties the list and resets the selection, so what is shown now is put aside to
    // survive a failed attempt.
    const int selected = m_selected;
    ObjectList shown = std::move(m_objects);
    const FileStamp loaded = m_loaded;
    const std::string heldBy = m_heldBy;
    if (!open()) {
        // The file could not be read again (its reason has been shown): the list read before stays.
        m_objects = std::move(shown);
        m_loaded = loaded;
        m_heldBy = heldBy;
        m_ready = true;
        m_readOnly = true;
        // Cancelling the question inside `open` sets this mark, but here the earlier list stays
        // open, so it must not linger.
        m_declined = false;
        selectRow(selected);
        return false;
    }
    // The list read again may be shorter. With row 4 selected and only 3 objects left, `selectRow`
    // clamps to row 2.
    selectRow(selected);
    return true;
}

bool ObjectListModel::openingGuard() {
    if (m_ready)
        return true;
    if (!m_declined)
        m_ui.message(openingGuardMessage(kObjectListCaption));
    return false;
}

int ObjectListModel::rowCount() const {
    // An empty list still has one row, which `cellText` leaves blank. This also keeps the upper
    // bound in `selectRow` from falling below 0.
    return std::max(1, static_cast<int>(m_objects.size()));
}

ObjectListRow ObjectListModel::row(int index) const {
    ObjectListRow out;
    for (int c = 0; c < kObjectListColumns; ++c)
        out[static_cast<std::size_t>(c)] = cellText(index, c);
    return out;
}

std::string ObjectListModel::cellText(int index, int column) const {
    // Covers the blank row of an empty list, where index 0 has no object behind it.
    if (index < 0 || index >= static_cast<int>(m_objects.size()))
        return {};
    const ObjectRecord& h = m_objects[static_cast<std::size_t>(index)].header;
    switch (column) {
    case 0:
        return fieldText(h.contractNo);
    case 1:
        return fieldText(h.contractDate);
    case 2:
        return fieldText(h.objectName);
    case 3:
        return fieldText(h.customer);
    default:
        return {};
    }
}

void ObjectListModel::selectRow(int index) {
    m_selected = std::clamp(index, 0, rowCount() - 1);
}

// Runs the editor on `source`, or on a new object for null. `result` is written only when true is
// returned; a failed opening, an editor closed without saving or a read-only list leaves it
// untouched.
bool ObjectListModel::runEditorOn(const ObjectEntry* source, ObjectEntry* result) {
    ObjectEditorModel editor(m_state, m_ui);
    editor.setReadOnly(m_readOnly);
    editor.open(source);
    if (!editor.openingGuard())
        return false;
    if (m_runEditor)
        m_runEditor(editor);
    if (!editor.hasResult() || m_readOnly)
        return false;
    *result = std::move(*editor.takeResult());
    return true;
}

void ObjectListModel::appendObject(ObjectEntry entry) {
    m_objects.push_back(std::move(entry));
    m_selected = static_cast<int>(m_objects.size()) - 1;
    m_modified = true;
}

void ObjectListModel::addClick() {
    if (!editingAllowed())
        return;
    runHandler(m_ui, [&] {
        ObjectEntry result;
        if (runEditorOn(nullptr, &result))
            appendObject(std::move(result));
    });
}

void ObjectListModel::changeClick() {
    // `editingAllowed` is not asked here: a read-only list can still show its objects in the
    // editor, and `runEditorOn` then gives no result.
    if (m_objects.empty())
        return;
    runHandler(m_ui, [&] {
        const auto at = static_cast<std::size_t>(m_selected);
        ObjectEntry result;
        if (!runEditorOn(&m_objects[at], &result))
            return;
        m_objects[at] = std::move(result);
        m_modified = true;
    });
}

void ObjectListModel::deleteClick() {
    if (m_objects.empty() || !editingAllowed())
        return;
    if (m_ui.ask(kDeleteQuestion, false) != Answer::Yes)
        return;
    m_objects.erase(m_objects.begin() + m_selected);
    // Deleting the last of 3 objects moves the selection from 2 to 1; deleting the only object
    // leaves it at 0, the blank row.
    m_selected = std::min(m_selected, rowCount() - 1);
    m_modified = true;
}

void ObjectListModel::copyClick() {
    if (m_objects.empty())
        return;
    runHandler(m_ui, [&] {
        // The earlier copy goes first, so if copying fails the clipboard is empty rather than
        // holding another object.
        m_state.objectClipboard.reset();
        m_state.objectClipboard =
            std::make_unique<ObjectEntry>(copyObject(m_objects[static_cast<std::size_t>(m_selected)]));
        m_ui.message("Скопирован объект \"" + fieldText(m_state.objectClipboard->header.objectName) + "\"");
    });
}

void ObjectListModel::pasteClick() {
    if (!editingAllowed())
        return;
    if (!m_state.objectClipboard) {
        m_ui.message(kNothingCopiedText);
        return;
    }
    if (m_ui.ask(kPasteQuestion, false) != Answer::Yes)
        return;
    // The list takes the copy over: one copy is pasted once.
    std::unique_ptr<ObjectEntry> copy = std::move(m_state.objectClipboard);
    appendObject(std::move(*copy));
    m_ui.message(kPastedText);
}

// Returns whether the window may close, which is not the same as whether anything was written.
bool ObjectListModel::saveClick() {
    // A list that could not be read never writes over its file.
    if (!m_ready)
        return true;
    if (m_readOnly) {
        m_ui.message(m_readOnlyText);
        return false;
    }
    // Stays false when a save throws anything other than `ObjectFileChanged`, so the window and
    // its changes remain.
    bool closes = false;
    runHandler(m_ui, [&] {
        try {
            m_loaded = saveObjects(m_state.objectFilePath, m_objects, &m_loaded);
            closes = true;
            return;
        } catch (const ObjectFileChanged&) {
        }
        // Enter answers "Отмена": writing over another engineer's save is never a key pressed twice.
        switch (m_ui.askDefaultCancel(changedElsewhereQuestion(m_state.objectFilePath))) {
        case Answer::Yes:
            // The null stamp leaves out the comparison that has just failed, and the new stamp
            // serves the next save.
            m_loaded = saveObjects(m_state.objectFilePath, m_objects, nullptr);
            closes = true;
            break;
        case Answer::No:
            closes = true; // the other version stays; the list's changes go with the window
            break;
        case Answer::Cancel:
            break;
        }
    });
    // Cleared for a discarded list too, since otherwise `closeQuery` would ask again about changes
    // the user has given up.
    if (closes)
        m_modified = false;
    return closes;
}

bool ObjectListModel::closeQuery() {
    // An unmodified list closes without a question.
    return !m_modified || askToSaveChanges(m_ui, [this] { return saveClick(); });
}

} // namespace velkor
