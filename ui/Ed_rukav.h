// Hose editor: one high-pressure hose.
#pragma once

#include "ui/RefBookEditor.h"

class TEdRukav final : public RefBookEditor {
    Q_OBJECT
public:
    explicit TEdRukav(velkor::RefBookEditorModel& model, QWidget* parent = nullptr);
};
