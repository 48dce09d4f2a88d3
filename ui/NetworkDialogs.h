// Network dialogs runner: shows the section, fitting and battery dialogs modally on their models.
#pragma once

#include "editor/NetworkTabModel.h"

#include <QPointer>

class QLabel;
class QWidget;

// Runs each network dialog on its model as a modal window owned by `parent`; the object editor's network
// tab hands this runner to its commands.
class QtNetworkDialogRunner final : public velkor::NetworkDialogRunner {
public:
    QtNetworkDialogRunner(velkor::UserInterface& ui, QWidget* parent);

    bool runFitingDialog(velkor::FitingDialogModel& dialog) override;
    bool runSectionDialog(velkor::SectionDialogModel& dialog) override;
    bool runBatareyDialog(velkor::BatareyDialogModel& dialog) override;

private:
    velkor::UserInterface& m_ui;
    QPointer<QWidget> m_parent;
};
