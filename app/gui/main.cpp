// The desktop program: wiring of the Qt application, the user interface and the main window.
#include "core/WorkDir.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));

    velkor::installQtTranslations(app);

    velkor::QtUserInterface ui;
    // Started from the desktop menu the program works in its own data folder, not in the home folder.
    const std::string workDirFailure = velkor::enterWorkDir(velkor::Launch::ofThisProcess(argc, argv));
    if (!workDirFailure.empty())
        ui.message(workDirFailure);
    try {
        TForm1 form(ui);
        ui.setParentWindow(&form);
        form.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QApplication::applicationName(), QStringLiteral("Unknown ERROR"));
    }
    return 0;
}
