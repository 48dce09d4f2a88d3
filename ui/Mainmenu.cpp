// Main window: the program's only top-level window, a maximised frame whose menu starts every command.
#include "ui/Mainmenu.h"

#include "core/UserInterface.h"
#include "editor/Startup.h"

TForm1::TForm1(velkor::UserInterface& ui, QWidget* parent) : QMainWindow(parent), m_ui(ui) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Программа  гидравлического расчета установок газового пажаротушения"));
    setWindowState(windowState() | Qt::WindowMaximized);
    FormCreate();
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::FormCreate() {
    // The working folder, the object file and the five reference books (missing ones are created with
    // their factory contents). A failure is shown once; the window still opens.
    velkor::startUp(m_state, m_ui);
}

void TForm1::FormDestroy() {
    velkor::shutDown(m_state, m_ui);
}
