// Pipe-size list window: the pipe sizes.
#include "ui/List_diametr.h"

#include "editor/RefBookMembers.h"
#include "ui/Ed_diametr.h"

// Lists the pipe sizes by giving the base list window their definition, and supplies TEdDiametr as
// the editor the base runs for one entry.
TListDiametr::TListDiametr(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : RefBookList(velkor::refBookDef(velkor::RefBook::PipeSizes), QStringLiteral("ListDiametr"), state, ui,
                  parent) {}

bool TListDiametr::runEditor(velkor::RefBookEditorModel& model) {
    return runEditorOf<TEdDiametr>(model);
}
