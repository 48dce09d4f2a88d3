// Object list window: the objects of the object file, edited one by one in the object editor.
#pragma once

#include "editor/ObjectListModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class ObjectListGrid;
class ObjectListUi;
class QLabel;
class QPushButton;
class QTimer;
class QTableView;
class QWidget;

namespace velkor {
class ObjectEditorModel;
struct AppState;
class UserInterface;
} // namespace velkor

class TForm2 final : public QDialog {
    Q_OBJECT
public:
    // Runs the object editor window on the model it is given, owned by the given window, until it closes.
    using EditorRunner = std::function<void(velkor::ObjectEditorModel&, QWidget* parent)>;

    // Creating the window reads the object file.
    TForm2(velkor::AppState& state, velkor::UserInterface& ui, EditorRunner runEditor,
           QWidget* parent = nullptr);
    ~TForm2() override;

    // Shows the window modally, or refuses with the opening guard's message when the object file could
    // not be read (QDialog::Rejected).
    int execGuarded();
    const velkor::ObjectListModel& model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // "Выход", Esc and the close box (which Qt routes here) ask first when something changed.
    void reject() override;

private:
    void FormCreate();
    void SpeedButton1Click(); // Добавить
    void SpeedButton2Click(); // Изменить
    void SpeedButton3Click(); // Удалить
    void SpeedButton4Click(); // Копировать
    void SpeedButton5Click(); // Вставить
    void BitBtn1Click();      // Сохранить
    void StringGrid1DblClick();
    void ReopenButtonClick(); // Открыть для изменения
    // The caption and the commands as the list is open: to change or only to read (and then whether
    // the other copy has closed it since).
    void showReadOnly();
    void fillGrid();
    void takeSelection();
    bool save();

    std::unique_ptr<ObjectListUi> m_ui; // the program's interface, its boxes shown with the usual cursor
    velkor::ObjectListModel m_model;
    ObjectListGrid* m_rows; // the grid's cells, read from m_model as they are shown
    QTableView* m_stringGrid1;
    QPushButton* m_bitBtn1;
    QPushButton* m_bitBtn2;
    std::vector<QPushButton*> m_tools; // SpeedButton1 ... SpeedButton5
    QWidget* m_readOnlyPanel;
    QLabel* m_readOnlyLabel;
    QPushButton* m_reopenButton;
    QTimer* m_lockWatch;
    bool m_closing = false; // the close was decided (saved, or the question answered)
};
