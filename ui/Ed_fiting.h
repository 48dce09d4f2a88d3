// Fitting editor: one fitting type.
#pragma once

#include "ui/RefBookEditor.h"

class TEdFiting final : public RefBookEditor {
    Q_OBJECT
public:
    explicit TEdFiting(velkor::RefBookEditorModel& model, QWidget* parent = nullptr);
};
