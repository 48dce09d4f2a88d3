// Hose editor: one high-pressure hose.
#include "ui/Ed_rukav.h"

TEdRukav::TEdRukav(velkor::RefBookEditorModel& model, QWidget* parent)
    : RefBookEditor(model, QStringLiteral("EdRukav"), parent) {}
