// Battery dialog: the module type and count of the battery, and the choice of its high-pressure hose.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkor {
class BatareyDialogModel;
}

class TEdBatarey final : public QDialog {
    Q_OBJECT
public:
    TEdBatarey(velkor::BatareyDialogModel& model, QWidget* parent = nullptr);

private:
    void ComboBox1Change(int index);
    void BitBtn1Click();

    velkor::BatareyDialogModel& m_model;
    QLabel* m_label1;
    QLineEdit* m_edit1;
    QLabel* m_label2;
    QLineEdit* m_edit2;
    QLabel* m_label3;
    QComboBox* m_comboBox1;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
