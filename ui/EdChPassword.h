// Change-password dialog: a new password for the user or the administrator level.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkor {
class ChangePasswordModel;
class UserInterface;
} // namespace velkor

class TEdChPassword final : public QDialog {
    Q_OBJECT
public:
    TEdChPassword(velkor::ChangePasswordModel& model, velkor::UserInterface& ui, QWidget* parent = nullptr);

private:
    void BitBtn1Click();

    velkor::ChangePasswordModel& m_model;
    velkor::UserInterface& m_ui;
    QLineEdit* m_edit1; // old password
    QLineEdit* m_edit2; // new password
    QLineEdit* m_edit3; // confirmation
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
