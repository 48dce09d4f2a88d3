// Reference-book editor dialog: the base of the five editors, which differ only by their data.
#pragma once

#include "editor/RefBookEditorModel.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

class RefBookEditor : public QDialog {
    Q_OBJECT
public:
    RefBookEditor(velkor::RefBookEditorModel& model, const QString& objectName, QWidget* parent);

private:
    void EditChange(std::size_t field);
    void BitBtn1Click();
    void BitBtn2Click();

    velkor::RefBookEditorModel& m_model;
    std::vector<QLineEdit*> m_edits; // per field; nullptr for the gas-type box
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
