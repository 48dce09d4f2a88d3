// Helpers every window builds its controls with.
#include "ui/Controls.h"

#include "ui/AccessibleCombo.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace velkor {

QString spokenName(const QString& caption) {
    QString name = caption.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

void labelBox(QLabel* label, QWidget* box) {
    installAccessibleCombos();
    label->setBuddy(box);
    box->setAccessibleName(spokenName(label->text()));
}

QLabel* boxLabel(const QString& caption, QWidget* box, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    labelBox(label, box);
    return label;
}

QHBoxLayout* buttonRow(QPushButton* confirm, QPushButton* cancel, int width) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    confirm->setMinimumWidth(width);
    cancel->setMinimumWidth(width);
    row->addWidget(confirm);
    row->addWidget(cancel);
    return row;
}

void centreOnScreen(QWidget* dialog) {
    // The size is final only once the style has polished the controls.
    dialog->ensurePolished();
    dialog->adjustSize();
    const QScreen* screen = dialog->screen() != nullptr ? dialog->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The window's frame is known only once it is shown: the client area is centred.
    dialog->setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(), screen->availableGeometry()));
}

} // namespace velkor
