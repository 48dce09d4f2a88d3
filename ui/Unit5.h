// Agent list window: the compressed-gas agents of the agent book.
#pragma once

#include "ui/RefBookList.h"

class TForm5 final : public RefBookList {
    Q_OBJECT
public:
    TForm5(velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent = nullptr);

protected:
    bool runEditor(velkor::RefBookEditorModel& model) override;
};
