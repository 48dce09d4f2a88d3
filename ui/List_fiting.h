// Fitting list window: the fitting types but the nozzle.
#pragma once

#include "ui/RefBookList.h"

class TListFiting final : public RefBookList {
    Q_OBJECT
public:
    TListFiting(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent = nullptr);

protected:
    bool runEditor(velkor::RefBookEditorModel& model) override;
};
