// Hose list window: the high-pressure hoses.
#include "ui/List_rukav.h"

#include "editor/RefBookMembers.h"
#include "ui/Ed_rukav.h"

// Lists the hoses by giving the base list window their definition, and supplies TEdRukav as the
// editor for a single hose.
TListRukav::TListRukav(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : RefBookList(velkor::refBookDef(velkor::RefBook::Hoses), QStringLiteral("ListRukav"), state, ui,
                  parent) {}

bool TListRukav::runEditor(velkor::RefBookEditorModel& model) {
    return runEditorOf<TEdRukav>(model);
}
