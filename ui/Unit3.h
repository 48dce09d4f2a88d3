// Object editor: the contract data, the agent mass calculation and the piping network of one object.
#pragma once

#include "editor/ObjectEditorModel.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QSplitter;
class QKeyEvent;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QWidget;
class SchematicView;

namespace velkor {
class NetworkDialogRunner;
class UserInterface;
} // namespace velkor

class TForm3 final : public QDialog {
    Q_OBJECT
public:
    // The caller has opened `model` on its object and checked the opening guard. exec() runs the editor
    // until the model lets it close: Accepted when "Сохранить" gave the model its result.
    TForm3(velkor::ObjectEditorModel& model, velkor::UserInterface& ui, velkor::NetworkDialogRunner& dialogs,
           QWidget* parent = nullptr);

    // Esc and the close box: "Выход".
    void reject() override;
    // The editor opens at the size it had when it last closed in this run (kept in `size`, which the
    // caller holds for the run; an invalid size gives the default size) and keeps its size there.
    void rememberSizeIn(QSize& size);
    void done(int result) override;

private:
    QWidget* buildContractTab();
    QWidget* buildObjectTab();
    QWidget* buildSectionsTab();
    QLineEdit* addBox(velkor::EditorBox box, const char* objectName, QWidget* parent);

    void BoxChange(velkor::EditorBox box);
    void ComboBox2Change(int index);
    void DateTimePicker1Change();
    void CheckBox1Click(bool checked);
    void PageControl1Change(int index);
    void UpDown1Click(bool up);
    void TreeView1Change();
    void SpeedButton1Click();  // network "Добавить"
    void SpeedButton2Click();  // network "Изменить"
    void SpeedButton3Click();  // network "Удалить"
    void SpeedButton7Click();  // "Расчет" of the network tab
    void SpeedButton8Click();  // "Расчет" of the tab "Объект"
    void SpeedButton9Click();  // "Печать" of the mass calculation
    void SpeedButton10Click(); // "Печать" of the hydraulic results
    void SpeedButton11Click(); // "Спецификация": the equipment list
    // The network tree's keys and context menu ("Копировать ветвь", "Вставить ветвь").
    void buildTreePopup();
    bool TreeView1KeyDown(QKeyEvent* event);
    void TreeView1ContextPopup(const QPoint& pos);
    void runTreeKey(velkor::TreeKey key);
    // The file a print button's save dialog choice writes: the mass report, the hydraulic results.
    static std::string wordDocumentOf(const velkor::FileChoice& choice);
    static std::string hydraulicDocumentOf(const velkor::FileChoice& choice);
    void StringGrid1DblClick();
    void BitBtn1Click(); // "Сохранить"
    void BitBtn2Click(); // "Выход"

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter on a focused command button presses that button (a box leaves Enter to "Сохранить").
    void keyPressEvent(QKeyEvent* event) override;

    // The window's keys: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo, Ctrl+S "Сохранить", Ctrl+P the
    // "Печать" of the tab shown, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp the next or previous
    // tab, from any control.
    void buildKeys();
    void Undo1Click();
    void Redo1Click();
    void Save1Click();  // Ctrl+S
    void Print1Click(); // Ctrl+P
    void switchTab(int step);
    // One line on every command and box saying what it does or expects.
    void setToolTips();

    // Shows the model: every box, list, state and the grid row; `edited` keeps its caret where the
    // model's filter put it.
    void showModel(std::optional<velkor::EditorBox> edited = std::nullopt);
    void showNetwork();
    // The schematic redrawn from the working copy, the selected node highlighted (`withFault`: the part
    // the last calculation's message names instead, in red).
    void showSchematic(bool withFault = false);
    void Schematic1Click(const velkor::SectionRecord* section);
    void focusRequestedBox();
    // Whole texts of the tree: scrolled sideways rather than cut, each node's text also as its tooltip.
    void setUpTreeTexts();
    void showTreeTexts();
    // The tree's one column as wide as its widest node, measured once per change of the network.
    void fitTreeColumn();
    // The tree scrolled sideways so that the current node's text starts in view.
    void scrollTreeToCurrent();
    // The schematic redrawn when what its battery block shows (module type and count, hose, figures)
    // changed without a network command.
    void showSchematicIfChanged();
    std::string schematicState() const; // what the battery block and the figures show
    // The zone grid's captions widened where the bold header font needs it.
    void fitZoneGridCaptions();
    // A cell's text wider than its column widens the column: the grid never cuts a figure.
    void fitZoneGridCells();
    // The tab "Участки" shown or hidden, told to accessibility clients, which see no other sign of it.
    void showSectionsTab(bool shown);

    velkor::ObjectEditorModel& m_model;
    velkor::UserInterface& m_ui;
    velkor::NetworkDialogRunner& m_dialogs;
    bool m_showing = false; // the window writes the model's state: no change reaches the model

    std::array<QLineEdit*, velkor::kEditorBoxCount> m_boxes{};
    QTabWidget* m_pageControl1 = nullptr;
    QDateEdit* m_dateTimePicker1 = nullptr;
    QComboBox* m_comboBox1 = nullptr; // "ГОТВ:"
    QComboBox* m_comboBox2 = nullptr; // "Тип модуля:"
    QWidget* m_upDown1 = nullptr;
    QToolButton* m_upButton = nullptr;
    QToolButton* m_downButton = nullptr;
    QLabel* m_panelCaption = nullptr; // the header of the panel "Расчет" under its button
    QLabel* m_label17 = nullptr;      // the zone's inputs of the pressure-relief opening
    QLabel* m_label18 = nullptr; // "Площадь проема сброса давления, кв.м:" and its figure
    QPushButton* m_speedButton8 = nullptr;
    QWidget* m_results = nullptr;
    QPushButton* m_speedButton9 = nullptr;
    QTreeWidget* m_treeView1 = nullptr;
    QMenu* m_popupMenu1 = nullptr; // the tree's context menu
    QPushButton* m_speedButton11 = nullptr;
    QSplitter* m_splitter1 = nullptr;
    SchematicView* m_schematic1 = nullptr; // the network as a picture, beside the tree
    QCheckBox* m_checkBox1 = nullptr;
    QTableWidget* m_stringGrid1 = nullptr;
    QPushButton* m_bitBtn1 = nullptr;
    QPushButton* m_bitBtn2 = nullptr;
    QSize* m_rememberedSize = nullptr;
    std::string m_schematicShown;       // what the battery block and the figures showed at the last drawing
    bool m_choosingOnSchematic = false; // the schematic chose the node: it has highlighted it itself
    std::vector<const velkor::SectionRecord*> m_shownSections; // the tree's nodes as last built
};
