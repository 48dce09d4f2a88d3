// Main-inscription dialog: the organisation, stage, names and sheet of the documents' main inscription.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velkor {
class TitleBlockModel;
} // namespace velkor

class TEdStamp final : public QDialog {
    Q_OBJECT
public:
    TEdStamp(velkor::TitleBlockModel& model, QWidget* parent = nullptr);

private:
    void BitBtn1Click();

    velkor::TitleBlockModel& m_model;
    std::array<QLineEdit*, 6> m_edits; // Edit1 ... Edit6, in the order of velkor::titleBlockFields()
    QCheckBox* m_checkBox1;            // the list on A4 sheets
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
