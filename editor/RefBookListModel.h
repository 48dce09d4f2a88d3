#pragma once

#include "core/UserInterface.h"
#include "editor/RefBookEditorModel.h"
#include "model/AppState.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velkor {

// One grid column of a list window: caption, width in pixels and the record field it shows.
struct RefBookColumn {
    const char* caption;
    int width;
    RefBookFieldKind kind; // Name, Integer, Decimal or Text
    std::size_t offset;
    std::size_t size;
    bool alignLeft = false; // a text column past the first: its cells left-aligned like the first's
};

// One member of the list-window family: its window, its grid, the book's file and operations, and which
// records of the book it lists.
struct RefBookListDef {
    const char* caption;
    std::vector<RefBookColumn> columns;
    bool addAndDelete; // false: only "Изменить", moved into the place of "Добавить"
    bool resizable;    // false: a fixed dialog of the size below
    int width;         // inner size, logical pixels
    int height;
    int gridFontPixels;
    bool firstColumnRight; // the first column's data cells are right-aligned like the others
    const char* fileName;
    bool (*save)(const AppState&);
    bool (*reload)(AppState&);
    const RefBookEditorDef* editor;

    // The listed records: their positions in the book's list, in grid order.
    std::vector<std::size_t> (*listed)(const AppState&);
    std::string (*image)(const AppState&, std::size_t position);
    void (*replace)(AppState&, std::size_t position, const std::string& image);
    void (*append)(AppState&, const std::string& image);
    void (*erase)(AppState&, std::size_t position);
};

// The keys of the grid that run the toolbar's commands.
enum class GridKey {
    Insert, // "Добавить"
    Enter,  // "Изменить" on the current row (Enter and F2)
    Delete, // "Удалить"
};

// Runs an editor modally: true when it closed with OK (its model saved).
using RefBookEditorRunner = std::function<bool(RefBookEditorModel&)>;

// The list window of a reference book: the grid's texts, which commands the access level offers, the
// commands and the closing question. The window binds its widgets to it and decides nothing itself.
class RefBookListModel final {
public:
    // The window's set-up: fills the grid; a failure is shown and leaves the window not created.
    RefBookListModel(const RefBookListDef& def, AppState& state, UserInterface& ui);

    const RefBookListDef& def() const { return m_def; }
    bool created() const { return m_created; }
    // The opening guard: false, with Ошибка открытия формы "caption" !, when the set-up failed.
    bool openingGuard();

    // --- The grid: row 0 is the header, rows 1 ... listed records (one empty row when none is listed).
    int rowCount() const { return static_cast<int>(m_cells.size()); }
    int columnCount() const { return static_cast<int>(m_def.columns.size()); }
    const std::string& cell(int row, int column) const { return m_cells[row][column]; }
    int listedCount() const { return static_cast<int>(m_listed.size()); }
    int selectedRow() const { return m_row; }
    void selectRow(int row); // a data row, 1 ... rowCount() - 1

    // --- What the access level offers: at the administrator level the toolbar and "Сохранить".
    bool toolbarVisible() const { return m_editing; }
    bool addVisible() const { return m_editing && m_def.addAndDelete; }
    bool editVisible() const { return m_editing; }
    bool deleteVisible() const { return m_editing && m_def.addAndDelete; }
    bool saveVisible() const { return m_editing; }
    // Which button place "Изменить" takes in the toolbar: 0 when "Добавить" is hidden, else 1.
    int editButtonPlace() const { return m_def.addAndDelete ? 1 : 0; }

    // --- Commands
    void addClick(const RefBookEditorRunner& runEditor);
    void editClick(const RefBookEditorRunner& runEditor);
    void gridDoubleClick(const RefBookEditorRunner& runEditor) { editClick(runEditor); }
    void deleteClick();
    // A key of the grid: the command of a button the window shows. False when the window offers no such
    // button (the key then does what it does elsewhere in the window: Enter presses the default button).
    bool gridKey(GridKey key, const RefBookEditorRunner& runEditor);
    // "Сохранить": true when the book was written and the window closes with OK. A book that cannot be
    // written is reported and the window stays open with its changes.
    bool saveClick();
    // Closing by "Выход", Esc or the close box: true when the window may close. After changes it asks
    // whether to save (Yes: save, and stay open when that fails; No: the book goes back to its file;
    // Cancel: stay open).
    bool closeQuery();
    bool modified() const { return m_modified; }
    // The window closes with the OK result: the book was saved.
    bool closedOk() const { return m_closedOk; }

    // The message shown when the book cannot be written.
    std::string saveFailedMessage() const;

private:
    void fill();
    bool saveBook();

    const RefBookListDef& m_def;
    AppState& m_state;
    UserInterface& m_ui;
    bool m_created = false;
    bool m_editing = false;
    bool m_modified = false;
    bool m_closedOk = false;
    std::vector<std::size_t> m_listed;
    std::vector<std::vector<std::string>> m_cells;
    int m_row = 1;
};

} // namespace velkor
