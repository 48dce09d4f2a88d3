// Agent editor: one agent of the agent book.
#pragma once

#include "ui/RefBookEditor.h"

class TForm6 final : public RefBookEditor {
    Q_OBJECT
public:
    explicit TForm6(velkor::RefBookEditorModel& model, QWidget* parent = nullptr);
};
