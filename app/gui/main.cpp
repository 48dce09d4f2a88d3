// The desktop program: wiring of the Qt application, the user interface and the main window.
#include "core/WorkDir.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));

    // Russian texts for Qt's own buttons and dialogs (file dialogs, context menus), when installed.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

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
