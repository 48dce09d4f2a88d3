// Hose list window: the high-pressure hoses.
#pragma once

#include "ui/RefBookList.h"

class TListRukav final : public RefBookList {
    Q_OBJECT
public:
    TListRukav(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent = nullptr);

protected:
    bool runEditor(velkor::RefBookEditorModel& model) override;
};
