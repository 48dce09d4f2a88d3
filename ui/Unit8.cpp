// Module editor: one cylinder module.
#include "ui/Unit8.h"

TForm8::TForm8(velkor::RefBookEditorModel& model, QWidget* parent)
    : RefBookEditor(model, QStringLiteral("Form8"), parent) {}
