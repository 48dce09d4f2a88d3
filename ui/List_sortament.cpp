// Assortment list window: the designation and mass of every pipe size, module, hose and fitting.
#include "ui/List_sortament.h"

#include "editor/RefBookMembers.h"
#include "ui/Ed_sortament.h"

TListSortament::TListSortament(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : RefBookList(velkor::refBookDef(velkor::RefBook::Sortament), QStringLiteral("ListSortament"), state, ui,
                  parent) {}

bool TListSortament::runEditor(velkor::RefBookEditorModel& model) {
    return runEditorOf<TEdSortament>(model);
}
