// Module list window: the cylinder modules of the compressed gas.
#pragma once

#include "ui/RefBookList.h"

class TForm7 final : public RefBookList {
    Q_OBJECT
public:
    TForm7(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent = nullptr);

protected:
    bool runEditor(velkor::RefBookEditorModel& model) override;
};
