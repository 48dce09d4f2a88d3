// Assortment editor: the designation and mass of one item.
#include "ui/Ed_sortament.h"

TEdSortament::TEdSortament(velkor::RefBookEditorModel& model, QWidget* parent)
    : RefBookEditor(model, QStringLiteral("EdSortament"), parent) {}
