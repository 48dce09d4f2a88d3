// Assortment list window: the designation and mass of every pipe size, module, hose and fitting.
#pragma once

#include "ui/RefBookList.h"

class TListSortament final : public RefBookList {
    Q_OBJECT
public:
    TListSortament(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent = nullptr);

protected:
    bool runEditor(velkor::RefBookEditorModel& model) override;
};
