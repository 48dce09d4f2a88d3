/*
 * Shows one reference book as a grid of texts and runs its add, change, delete, save and close
 * commands. The book itself lives in AppState and is reached only through the functions of the
 * definition, which list, read, change, save and reload its records. Each change goes into
 * AppState at once, then fill rebuilds the grid and m_modified is set; the file is written only
 * through saveBook. m_closedOk records a successful save, and closeQuery relies on it and
 * m_modified to decide whether to ask.
 */
#include "editor/RefBookListModel.h"

#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "editor/OpeningGuard.h"
#include "editor/RefBookMembers.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velkor {

namespace {

// A grid cell: a name as stored, a whole number in decimal, a real by numberText.
std::string cellText(const RefBookColumn& c, const std::string& image) {
    switch (c.kind) {
    case RefBookFieldKind::Name: {
        const std::string_view field(image.data() + c.offset, c.size);
        return fromCp1251(field.substr(0, std::min(field.find('\0'), field.size())));
    }
    case RefBookFieldKind::Integer: {
        std::int32_t v = 0;
        std::memcpy(&v, image.data() + c.offset, sizeof v);
        return std::to_string(v);
    }
    case RefBookFieldKind::Decimal: {
        double v = 0;
        std::memcpy(&v, image.data() + c.offset, sizeof v);
        // Shown without the editor's rounding: a stored 0.00005 stays visible here even where its
        // box has only 3 decimals.
        return numberText(v);
    }
    case RefBookFieldKind::Text:
    case RefBookFieldKind::Shown: {
        const std::string_view field(image.data() + c.offset, c.size);
        return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
    }
    default:
        return {};
    }
}

} // namespace

// m_created keeps the result of the handler, and openingGuard reports it before the window opens.
// Editing rights are set only once fill has succeeded.
RefBookListModel::RefBookListModel(const RefBookListDef& def, AppState& state, UserInterface& ui)
    : m_def(def), m_state(state), m_ui(ui) {
    m_created = runHandler(m_ui, [&] {
        fill();
        // Only the administrator edits the books; anyone else may look and close.
        m_editing = m_state.accessLevel == kAccessAdmin;
    });
}

bool RefBookListModel::openingGuard() {
    if (!m_created)
        m_ui.message(openingGuardMessage(m_def.caption));
    return m_created;
}

// m_listed maps the grid to the book: row k + 1 shows the record at position m_listed[k], and row
// 0 holds the captions. It must run after each change to the book, since positions may have moved.
void RefBookListModel::fill() {
    m_listed = m_def.listed(m_state);
    const std::size_t columns = m_def.columns.size();
    // An empty list still gets one blank data row: 0 records give 2 rows, 3 records give 4. The
    // clamp below thus has a valid range.
    std::vector<std::vector<std::string>> cells(std::max<std::size_t>(m_listed.size(), 1) + 1,
                                                std::vector<std::string>(columns));
    for (std::size_t c = 0; c < columns; ++c)
        cells[0][c] = m_def.columns[c].caption;
    for (std::size_t k = 0; k < m_listed.size(); ++k) {
        const std::string image = m_def.image(m_state, m_listed[k]);
        for (std::size_t c = 0; c < columns; ++c)
            cells[k + 1][c] = cellText(m_def.columns[c], image);
    }
    // The texts are built aside and moved in when complete, so a failed conversion leaves the old
    // cells.
    m_cells = std::move(cells);
    // Deleting the last of 3 records while row 3 is selected moves the selection to row 2.
    m_row = std::clamp(m_row, 1, rowCount() - 1);
}

void RefBookListModel::selectRow(int row) {
    m_row = std::clamp(row, 1, rowCount() - 1);
}

void RefBookListModel::addClick(const RefBookEditorRunner& runEditor) {
    if (!addVisible())
        return;
    runHandler(m_ui, [&] {
        RefBookEditorModel editor(*m_def.editor, m_ui, std::nullopt);
        if (!runEditor(editor))
            return;
        m_def.append(m_state, editor.record());
        fill();
        m_row = rowCount() - 1;
        m_modified = true;
    });
}

// The test for an empty list matters because the blank row can be selected though no record stands
// behind it.
void RefBookListModel::editClick(const RefBookEditorRunner& runEditor) {
    if (!editVisible() || m_listed.empty())
        return;
    runHandler(m_ui, [&] {
        // Grid row 3 is m_listed[2], which need not be position 2 of the book when only some
        // records are listed.
        const std::size_t position = m_listed[m_row - 1];
        RefBookEditorModel editor(*m_def.editor, m_ui, m_def.image(m_state, position));
        if (!runEditor(editor))
            return;
        m_def.replace(m_state, position, editor.record());
        fill();
        m_modified = true;
    });
}

// False means the command is not offered and the key was not used. True means only that the
// command was called: it may have been cancelled or found an empty list.
bool RefBookListModel::gridKey(GridKey key, const RefBookEditorRunner& runEditor) {
    switch (key) {
    case GridKey::Insert:
        if (!addVisible())
            return false;
        addClick(runEditor);
        return true;
    case GridKey::Enter:
        if (!editVisible())
            return false;
        editClick(runEditor);
        return true;
    case GridKey::Delete:
        if (!deleteVisible())
            return false;
        deleteClick();
        return true;
    }
    return false;
}

void RefBookListModel::deleteClick() {
    if (!deleteVisible() || m_listed.empty())
        return;
    runHandler(m_ui, [&] {
        if (m_ui.ask("Удалить запись ?", false) != Answer::Yes)
            return;
        m_def.erase(m_state, m_listed[m_row - 1]);
        fill();
        m_modified = true;
    });
}

std::string RefBookListModel::saveFailedMessage() const {
    return std::string(kSaveFailedMessage) + " «" + (m_state.workDir / m_def.fileName).string() +
           "» ! Изменения не сохранены.";
}

bool RefBookListModel::saveBook() {
    if (m_def.save(m_state))
        return true;
    // Read before the message is built, as the string and path work there may change errno.
    const int error = errno;
    std::string text = saveFailedMessage();
    // The reasons only this program knows (another copy saved the book meanwhile, say) are named.
    if (error < 0)
        text += " Причина: " + fileErrorText(error) + ".";
    m_ui.message(text);
    return false;
}

bool RefBookListModel::saveClick() {
    if (!saveVisible())
        return false;
    // When the save fails, m_closedOk is false and the window stays open with its changes.
    runHandler(m_ui, [&] { m_closedOk = saveBook(); });
    return m_closedOk;
}

// m_modified is not cleared by a save, so m_closedOk is what lets a saved window close without the
// question.
bool RefBookListModel::closeQuery() {
    if (m_closedOk || !m_modified)
        return true;
    bool close = false;
    runHandler(m_ui, [&] {
        // The save callback sets m_closedOk as well, so a later call does not ask again. `close`
        // stays false if the handler fails, which keeps the window open.
        close = askToSaveChanges(
            m_ui, [&] { return m_closedOk = saveBook(); },
            // Every change since the last save goes; the records the editor changed in place included.
            [&] { m_def.reload(m_state); });
    });
    return close;
}

} // namespace velkor
