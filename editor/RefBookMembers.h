#pragma once

#include "editor/RefBookEditorModel.h"
#include "editor/RefBookListModel.h"

namespace velkor {

// The five reference books as their windows show them.
enum class RefBook { Agents, Modules, Hoses, PipeSizes, Fittings };

// The list window of a book, with its editor (RefBookListDef::editor).
const RefBookListDef& refBookDef(RefBook book);

// Message of a book that could not be written.
inline constexpr const char* kSaveFailedMessage = "Не удалось записать справочник в файл";

} // namespace velkor
