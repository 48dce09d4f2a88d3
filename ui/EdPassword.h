// Login dialog: the password that decides the access level of the run.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velkor {
class LoginModel;
class UserInterface;
} // namespace velkor

class TEdPassword final : public QDialog {
    Q_OBJECT
public:
    TEdPassword(velkor::LoginModel& model, velkor::UserInterface& ui, QWidget* parent = nullptr);

private:
    void Edit1Change();
    void BitBtn1Click();

    velkor::LoginModel& m_model;
    velkor::UserInterface& m_ui;
    QLabel* m_label1;
    QLineEdit* m_edit1;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
