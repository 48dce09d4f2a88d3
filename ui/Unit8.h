// Module editor: one cylinder module.
#pragma once

#include "ui/RefBookEditor.h"

class TForm8 final : public RefBookEditor {
    Q_OBJECT
public:
    explicit TForm8(velkor::RefBookEditorModel& model, QWidget* parent = nullptr);
};
