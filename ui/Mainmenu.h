// Main window: the program's only top-level window, a maximised frame whose menu starts every command.
#pragma once

#include "model/AppState.h"

#include <QMainWindow>

namespace velkor {
class UserInterface;
}

class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window runs the start-up of the run; failures are shown through `ui`.
    explicit TForm1(velkor::UserInterface& ui, QWidget* parent = nullptr);
    ~TForm1() override;

    // The state of the run: it lives as long as the main window, whose destruction releases it.
    velkor::AppState& state() { return m_state; }

private:
    void FormCreate();
    void FormDestroy();

    velkor::UserInterface& m_ui;
    velkor::AppState m_state;
};
