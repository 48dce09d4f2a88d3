// Assortment editor: the designation and mass of one item.
#pragma once

#include "ui/RefBookEditor.h"

class TEdSortament final : public RefBookEditor {
    Q_OBJECT
public:
    explicit TEdSortament(velkor::RefBookEditorModel& model, QWidget* parent = nullptr);
};
