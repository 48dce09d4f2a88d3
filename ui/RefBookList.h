// Reference-book list window: the base of the five list windows, which differ only by their data.
#pragma once

#include "editor/RefBookListModel.h"

#include <QDialog>

class QKeyEvent;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

class RefBookList : public QDialog {
    Q_OBJECT
public:
    // Runs the window's set-up; a failure is shown and the window then refuses to open (run()).
    RefBookList(const velkor::RefBookListDef& def, const QString& objectName, velkor::AppState& state,
                velkor::UserInterface& ui, QWidget* parent);

    // Shows the window modally, or shows the opening guard's message and returns Rejected when its
    // set-up failed.
    int run();
    const velkor::RefBookListModel& model() const { return m_model; }

    // Closing by "Выход", Esc or the close box: the closing question after changes.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Opens the book's editor on `model` modally; true when it closed with OK.
    virtual bool runEditor(velkor::RefBookEditorModel& model) = 0;
    template <class Editor> bool runEditorOf(velkor::RefBookEditorModel& model) {
        Editor editor(model, this);
        return editor.exec() == QDialog::Accepted;
    }

private:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void StringGrid1DblClick();
    void StringGrid1SelectCell(int row);
    bool StringGrid1KeyDown(QKeyEvent* event);
    void showGrid();
    // The header captions fit their columns (a column is widened where its bold caption needs it, the
    // others keep their widths); the window grows by what the grid then lacks.
    void fitCaptions(const velkor::RefBookListDef& def);
    velkor::RefBookEditorRunner editorRunner();

    velkor::RefBookListModel m_model;
    QWidget* m_panel2;
    QToolButton* m_speedButton1;
    QToolButton* m_speedButton2;
    QToolButton* m_speedButton3;
    QTableWidget* m_stringGrid1;
    QWidget* m_panel1;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
};
