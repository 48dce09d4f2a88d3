// Fitting list window: the fitting types but the nozzle.
#include "ui/List_fiting.h"

#include "editor/RefBookMembers.h"
#include "ui/Ed_fiting.h"

TListFiting::TListFiting(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : RefBookList(velkor::refBookDef(velkor::RefBook::Fittings), QStringLiteral("ListFiting"), state, ui,
                  parent) {}

bool TListFiting::runEditor(velkor::RefBookEditorModel& model) {
    return runEditorOf<TEdFiting>(model);
}
