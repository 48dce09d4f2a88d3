// Fitting dialog: the type and count of one fitting entry of a section, and the zone of a nozzle.
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkor {
class FitingDialogModel;
}

class TAddFiting final : public QDialog {
    Q_OBJECT
public:
    TAddFiting(velkor::FitingDialogModel& model, QWidget* parent = nullptr);

private:
    void ComboBox1Change(int index);
    void Edit1Change(const QString& text);
    void ComboBox2Change(int index);
    void BitBtn1Click();
    void showZoneStrip();

    velkor::FitingDialogModel& m_model;
    QFrame* m_panel1;
    QLabel* m_label1;
    QComboBox* m_comboBox1;
    QLabel* m_label2;
    QLineEdit* m_edit1;
    QFrame* m_panel2; // the zone strip, shown only for the nozzle
    QLabel* m_label3;
    QComboBox* m_comboBox2;
    QFrame* m_panel3;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
