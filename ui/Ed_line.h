// Section dialog: the name, length, height difference, diameter and fittings of one section or the
// collector.
#pragma once

#include <QDialog>

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QtNetworkDialogRunner;

namespace velkor {
class SectionDialogModel;
class UserInterface;
} // namespace velkor

class TEdLine final : public QDialog {
    Q_OBJECT
public:
    // `model` has been prepared; `ui` shows what the fitting dialogs opened from here show.
    TEdLine(velkor::SectionDialogModel& model, velkor::UserInterface& ui, QWidget* parent = nullptr);
    ~TEdLine() override;

    // "Выход", Esc and the close box: the model decides whether to ask, save or stay.
    void reject() override;

private:
    void Edit1Change(const QString& text);
    void Edit2Change(const QString& text);
    void Edit3Change(const QString& text);
    void ComboBox1Change(const QString& text);
    void ComboBox1Select(int index);
    void StringGrid1SelectCell();
    void StringGrid1DblClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();
    void fillGrid();
    void focusFailedBox();

    velkor::SectionDialogModel& m_model;
    std::unique_ptr<QtNetworkDialogRunner> m_fitingDialogs;
    QFrame* m_panel1;
    QLabel* m_label1;
    QLineEdit* m_edit1;
    QLabel* m_label2;
    QLineEdit* m_edit2;
    QLabel* m_label5;
    QLabel* m_label3;
    QLineEdit* m_edit3;
    QLabel* m_label6;
    QLabel* m_label4;
    QComboBox* m_comboBox1;
    QLabel* m_label7;
    QLabel* m_panel2; // the caption bar "Фитинги"
    QTableWidget* m_stringGrid1;
    QPushButton* m_speedButton1;
    QPushButton* m_speedButton2;
    QPushButton* m_speedButton3;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
