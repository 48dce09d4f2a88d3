// Pipe-size editor: one pipe size.
#include "ui/Ed_diametr.h"

TEdDiametr::TEdDiametr(velkor::RefBookEditorModel& model, QWidget* parent)
    : RefBookEditor(model, QStringLiteral("EdDiametr"), parent) {}
