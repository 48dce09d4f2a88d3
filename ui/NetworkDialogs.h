// Network dialogs runner: shows the section, fitting and battery dialogs modally on their models.
#pragma once

#include "editor/NetworkTabModel.h"

#include <QPointer>
#include <QString>
#include <string>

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

namespace velkor {

// A model's UTF-8 text for a widget.
inline QString qtText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A box named for accessibility clients by its label: the label becomes its buddy, and the box takes the
// label's text (without the colon) as its accessible name, which not every widget reads from a buddy.
void labelBox(QLabel* label, QWidget* box);

// Centres a dialog on the screen it will show on.
void centreOnScreen(QWidget* dialog);

} // namespace velkor
