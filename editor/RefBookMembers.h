#pragma once

#include "editor/RefBookEditorModel.h"
#include "editor/RefBookListModel.h"
#include "model/Records.h"

#include <vector>

namespace velkor {

// The reference books as their windows show them.
enum class RefBook { Agents, Modules, Hoses, PipeSizes, Fittings, Sortament };

// The list window of a book, with its editor (RefBookListDef::editor).
const RefBookListDef& refBookDef(RefBook book);

// Message of a book that could not be written.
inline constexpr const char* kSaveFailedMessage = "Не удалось записать справочник в файл";

// The assortment window's row: what the entry is for and the entry. The window lists a row for every
// pipe size, module, hose and fitting of the books (with its entry, or none yet) and then the entries the
// books no longer name; an edit that leaves the designation and the mass empty removes the entry.
struct SortamentRow {
    char label[208];   // "Труба, внутренний диаметр 32 мм", UTF-8
    char massText[32]; // the mass as the grid shows it: empty for none
    SortamentRecord entry;
};

// The rows of the assortment window; throws VelkorError naming the fault when the book was refused.
std::vector<SortamentRow> sortamentRows(const AppState& state);

} // namespace velkor
