// Network dialogs runner: shows the section, fitting and battery dialogs modally on their models.
#include "ui/NetworkDialogs.h"

#include "ui/Add_fiting.h"
#include "ui/Ed_batarey.h"
#include "ui/Ed_line.h"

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
