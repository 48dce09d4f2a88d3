// Pipe-size editor: one pipe size.
#pragma once

#include "ui/RefBookEditor.h"

class TEdDiametr final : public RefBookEditor {
    Q_OBJECT
public:
    explicit TEdDiametr(velkor::RefBookEditorModel& model, QWidget* parent = nullptr);
};
