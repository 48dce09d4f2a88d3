// Main window: the program's only top-level window, a maximised frame whose menu starts every command.
#include "ui/Mainmenu.h"

#include "core/UserInterface.h"

#include <filesystem>
#include <system_error>

namespace {

// Start-up of the core for this run: the working directory, the object file and the five reference
// books (created with their factory contents when missing).
// STARTUP CALL POINT: replace the body with the core's start-up sequence from core/Startup.h once it is
// on main; until then only the working directory and the object file are set.
void runCoreStartup(velkor::AppState& state) {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    state.workDir = ec ? std::filesystem::path() : cwd; // a failed query leaves the folder empty
    state.objectFilePath = "objects.vlk";
}

} // namespace

TForm1::TForm1(velkor::UserInterface& ui, QWidget* parent) : QMainWindow(parent), m_ui(ui) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Программа  гидравлического расчета установок газового пажаротушения"));
    setWindowState(windowState() | Qt::WindowMaximized);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    // A failed start-up is shown once; the window still opens.
    velkor::runHandler(m_ui, [this] { runCoreStartup(m_state); });
}
