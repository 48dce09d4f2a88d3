// Pipe-size list window: the pipe sizes.
#pragma once

#include "ui/RefBookList.h"

class TListDiametr final : public RefBookList {
    Q_OBJECT
public:
    TListDiametr(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent = nullptr);

protected:
    bool runEditor(velkor::RefBookEditorModel& model) override;
};
