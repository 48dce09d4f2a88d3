// Agent editor: one agent of the agent book.
#include "ui/Unit6.h"

TForm6::TForm6(velkor::RefBookEditorModel& model, QWidget* parent)
    : RefBookEditor(model, QStringLiteral("Form6"), parent) {}
