// Agent list window: the compressed-gas agents of the agent book.
#include "ui/Unit5.h"

#include "editor/RefBookMembers.h"
#include "ui/Unit6.h"

TForm5::TForm5(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : RefBookList(velkor::refBookDef(velkor::RefBook::Agents), QStringLiteral("Form5"), state, ui, parent) {}

bool TForm5::runEditor(velkor::RefBookEditorModel& model) {
    return runEditorOf<TForm6>(model);
}
