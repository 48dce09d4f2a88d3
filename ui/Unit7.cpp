// Module list window: the cylinder modules of the compressed gas.
#include "ui/Unit7.h"

#include "editor/RefBookMembers.h"
#include "ui/Unit8.h"

TForm7::TForm7(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : RefBookList(velkor::refBookDef(velkor::RefBook::Modules), QStringLiteral("Form7"), state, ui, parent) {}

bool TForm7::runEditor(velkor::RefBookEditorModel& model) {
    return runEditorOf<TForm8>(model);
}
