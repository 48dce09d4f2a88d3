// Reference-book editor dialog: the base of the five editors, which differ only by their data.
#pragma once

#include "editor/RefBookEditorModel.h"

#include <QDialog>

#include <vector>

class QAction;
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
    // The box's mark, tooltip and accessible description of a stored value it cannot show.
    void showStoredNote(std::size_t field);

    velkor::RefBookEditorModel& m_model;
    std::vector<QLineEdit*> m_edits; // per field; nullptr for the gas-type box
    std::vector<QAction*> m_notes;   // per edit box: the mark of a stored value it cannot show
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
