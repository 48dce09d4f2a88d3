#pragma once

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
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
// the window tests leaves the windows to look at as their users see them. A window is pictured under a
// title line with its caption, as a desktop frames it (offscreen there is no frame to grab), and its
// caption is added to the folder's titles.txt, the list of the captions pictured.
inline void saveShot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELKOR_SHOTS");
    if (folder.isEmpty() || window == nullptr)
        return;
    QDir().mkpath(folder);
    const QPixmap inside = window->grab();
    const QString caption = window->isWindow() ? window->windowTitle() : QString();
    if (caption.isEmpty()) {
        inside.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        return;
    }
    QFont font = window->font();
    font.setBold(true);
    const int line = QFontMetrics(font).height() + 10;
    QImage framed(inside.width() + 2, inside.height() + line + 1, QImage::Format_RGB32);
    framed.fill(QColor(0x4a, 0x6e, 0x9a));
    QPainter painter(&framed);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, framed.width() - 16, line), Qt::AlignVCenter | Qt::AlignLeft, caption);
    painter.drawPixmap(1, line, inside);
    painter.end();
    framed.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    QFile titles(folder + QStringLiteral("/titles.txt"));
    if (titles.open(QIODevice::Append | QIODevice::Text))
        titles.write(caption.toUtf8() + '\n');
}

} // namespace velkor::test
