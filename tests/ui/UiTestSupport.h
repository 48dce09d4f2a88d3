#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velkor::test {

// Runs `act` on the modal window that the code under test opens next, as a user would answer it.
// Waits for the window up to a few seconds, then gives up (the test's own checks then fail).
inline void whenModalOpens(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act = std::move(act)] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
            // A window that the answer failed to close is closed, so that a failing test does not hang.
            QTimer::singleShot(3000, w, [w] {
                if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible())
                    d->reject();
            });
        } else if (++*tries > 300) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// With VELKOR_SHOTS naming a folder, keeps a picture of the window there as NAME.png, so that a run of
// the window tests leaves the windows to look at as their users see them.
inline void saveShot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELKOR_SHOTS");
    if (folder.isEmpty() || window == nullptr)
        return;
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace velkor::test
