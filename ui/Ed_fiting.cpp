// Fitting editor: one fitting type.
#include "ui/Ed_fiting.h"

TEdFiting::TEdFiting(velkor::RefBookEditorModel& model, QWidget* parent)
    : RefBookEditor(model, QStringLiteral("EdFiting"), parent) {}
