// Network dialogs runner: shows the section, fitting and battery dialogs modally on their models.
#include "ui/NetworkDialogs.h"

#include "ui/Add_fiting.h"
#include "ui/Ed_batarey.h"
#include "ui/Ed_line.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWidget>

QtNetworkDialogRunner::QtNetworkDialogRunner(velkor::UserInterface& ui, QWidget* parent)
    : m_ui(ui), m_parent(parent) {}

bool QtNetworkDialogRunner::runFitingDialog(velkor::FitingDialogModel& dialog) {
    TAddFiting window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool QtNetworkDialogRunner::runSectionDialog(velkor::SectionDialogModel& dialog) {
    // A dialog that could not be prepared has shown why and opens as cancelled.
    if (!dialog.prepared() && !dialog.prepare())
        return false;
    TEdLine window(dialog, m_ui, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool QtNetworkDialogRunner::runBatareyDialog(velkor::BatareyDialogModel& dialog) {
    TEdBatarey window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

namespace velkor {

void labelBox(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    QString name = label->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    box->setAccessibleName(name);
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
