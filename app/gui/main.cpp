// The desktop program: wiring of the Qt application, the user interface and the main window.
#include "core/WorkDir.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// --help and --version: printed before Qt starts, so that they need no display. Output that did not
// reach standard output fails the run.
int printAndExit(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (written && flushed)
        return 0;
    std::fputs("velkor: не удалось записать вывод\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // The command line first, before anything touches the display or the current folder.
    const velkor::Launch launch = velkor::Launch::ofThisProcess(argc, argv);
    const velkor::ProgramRequest request = velkor::readProgramArguments(launch.args);
    switch (request.action) {
    case velkor::ProgramRequest::Action::Help:
        return printAndExit(velkor::programHelp());
    case velkor::ProgramRequest::Action::Version:
        return printAndExit("velkor " VELKOR_VERSION "\n");
    case velkor::ProgramRequest::Action::UsageError:
        std::fprintf(stderr, "velkor: %s\n%s\n", request.problem.c_str(), velkor::kProgramUsageLine);
        return 2;
    case velkor::ProgramRequest::Action::Run:
        break;
    }

    // Without a display Qt would stop the program with its own English words.
    if (const std::string problem =
            velkor::noDisplayProblem(launch.args, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                     std::getenv("QT_QPA_PLATFORM"));
        !problem.empty()) {
        std::fprintf(stderr, "velkor: %s\n", problem.c_str());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    // The desktop entry (its file name is the app id) and the window belong together for a task bar;
    // the icon is the entry's, from the icon theme, or the one built in.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELKOR_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("velkor"), QIcon(QStringLiteral(":/velkor/velkor.png"))));

    velkor::installQtTranslations(app);

    velkor::QtUserInterface ui;
    // Started from the desktop menu the program works in its own data folder, not in the home folder; a
    // folder it cannot make or enter is told and stops the program.
    std::string guideNotice;
    const std::string workDirFailure = velkor::enterWorkDir(launch, &guideNotice);
    if (!workDirFailure.empty()) {
        std::fprintf(stderr, "velkor: %s\n", workDirFailure.c_str());
        ui.message(workDirFailure);
        return 1;
    }
    if (!guideNotice.empty())
        ui.message(guideNotice);
    try {
        TForm1 form(ui);
        ui.setParentWindow(&form);
        // "velkor FILE.vlk": the working folder is the file's; its list opens after the login.
        if (!request.objectFile.empty())
            form.openAfterLogin((launch.currentDir / request.objectFile).lexically_normal().string());
        form.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QStringLiteral("Unknown ERROR"));
    }
    return 1;
}
