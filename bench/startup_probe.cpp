// velkor-startup-probe: the desktop program's start as app/gui/main.cpp wires it, up to a finished login.
// It starts the program in the current directory, types the factory user password into the login
// dialog as soon as it appears, presses "Продолжить", and quits once the access level is set. Timed as
// a whole process it gives the start-up to the login, password check included:
//
//   b="$PWD/build" && cd "$(mktemp -d)" && "$b/app/cli/velkor-cli" init &&
//       QT_QPA_PLATFORM=offscreen /usr/bin/time -f %e "$b/bench/velkor-startup-probe"
//
// (the first run in a new folder also creates the reference books; later runs are warm starts).
#include "core/InstallSettings.h"
#include "ui/Mainmenu.h"
#include "ui/QtUserInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    velkor::QtUserInterface ui;
    TForm1 form(ui);
    ui.setParentWindow(&form);

    bool typed = false;
    qint64 loginShown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!typed && modal != nullptr && modal->objectName() == QStringLiteral("EdPassword")) {
            loginShown = clock.elapsed();
            typed = true;
            modal->findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(QString::fromUtf8(velkor::settings::kFactoryUserPassword));
            modal->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        }
        if (form.state().accessLevel != velkor::kAccessNone || (form.loginDone() && !form.isVisible())) {
            std::printf("login shown after %lld ms, logged in at level %d after %lld ms\n",
                        static_cast<long long>(loginShown), form.state().accessLevel,
                        static_cast<long long>(clock.elapsed()));
            QApplication::quit();
        }
    });
    poll.start(1);
    form.show();
    return QApplication::exec();
}
