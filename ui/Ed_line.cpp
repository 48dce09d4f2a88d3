// Section dialog: the name, length, height difference, diameter and fittings of one section or the
// collector.
#include "ui/Ed_line.h"

#include "core/UserInterface.h"
#include "editor/NetworkTabModel.h"
#include "ui/BoxFilters.h"
#include "ui/Controls.h"
#include "ui/NetworkDialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Edits one section through a model that owns the texts, the fittings and the decisions; the
// widgets only mirror it. A change in a box goes to the model's setter, and showModelText writes
// back whatever the model kept. The fitting commands change the model's rows, partly through
// dialogs opened by m_fitingDialogs, and fillGrid then rebuilds the grid from them. Saving and
// closing are also asked of the model, and focusFailedBox leads the user to the box it names.
// Writes from the model into a widget are made with that widget's signals blocked, or before the
// connections exist, so that they do not come back as user edits.
constexpr int kFitingColumnWidth = 237;
constexpr int kCountColumnWidth = 64;
constexpr int kVisibleRows = 6;      // rows of the fittings grid seen without scrolling
constexpr int kNameLength = 30;      // characters of a section name
constexpr int kNumberBoxWidth = 110; // the length, height and diameter boxes

// A box shows the model's text; when the model kept less than was typed, the caret goes where the
// model's filter put it.
void showModelText(QLineEdit* edit, const std::string& text, int caret) {
    // The usual case of an accepted keystroke: leaving the box alone keeps its caret, selection
    // and undo history.
    if (velkor::qtText(text) == edit->text())
        return;
    // Without the blocker, setText would emit textChanged and run the change handler again from
    // inside itself. For the diameter it also silences the combo box, whose editTextChanged
    // follows its line edit.
    const QSignalBlocker blocker(edit);
    velkor::LineEditBox(edit).setText(text, caret);
}

} // namespace

// The model is held by reference and must outlive the dialog. The runner of the fitting dialogs
// gets this window along with the user interface.
TEdLine::TEdLine(velkor::SectionDialogModel& model, velkor::UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_model(model), m_fitingDialogs(std::make_unique<QtNetworkDialogRunner>(ui, this)),
      m_panel1(new QFrame(this)), m_label1(new QLabel(QStringLiteral("Наименование:"), m_panel1)),
      m_edit1(new QLineEdit(m_panel1)), m_label2(new QLabel(QStringLiteral("Длина:"), m_panel1)),
      m_edit2(new QLineEdit(m_panel1)), m_label5(new QLabel(QStringLiteral("м"), m_panel1)),
      m_label3(new QLabel(QStringLiteral("Разница высот:"), m_panel1)), m_edit3(new QLineEdit(m_panel1)),
      m_label6(new QLabel(QStringLiteral("м"), m_panel1)),
      m_label4(new QLabel(QStringLiteral("Диаметр:"), m_panel1)), m_comboBox1(new QComboBox(m_panel1)),
      m_label7(new QLabel(QStringLiteral("мм"), m_panel1)),
      m_panel2(new QLabel(QStringLiteral("Фитинги"), this)), m_stringGrid1(new QTableWidget(this)),
      m_speedButton1(new QPushButton(QStringLiteral("Добавить"), this)),
      m_speedButton2(new QPushButton(QStringLiteral("Изменить"), this)),
      m_speedButton3(new QPushButton(QStringLiteral("Удалить"), this)),
      m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
    setObjectName(QStringLiteral("EdLine"));
    setWindowTitle(velkor::qtText(model.caption()));
    setModal(true);

    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label5->setObjectName(QStringLiteral("Label5"));
    m_label6->setObjectName(QStringLiteral("Label6"));
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_stringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    m_speedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    velkor::labelBox(m_label1, m_edit1);
    velkor::labelBox(m_label2, m_edit2);
    velkor::labelBox(m_label3, m_edit3);
    velkor::labelBox(m_label4, m_comboBox1);
    // The caption bar above the grid is a plain label not tied to it by labelBox, so the grid's
    // accessible name is set by hand.
    m_stringGrid1->setAccessibleName(QStringLiteral("Фитинги"));

    // Upper panel: the boxes, with their units on the right.
    m_panel1->setFrameShape(QFrame::StyledPanel);
    // The limit counts characters, while the model receives UTF-8: a name of 30 Cyrillic letters
    // arrives in setNameText as 60 bytes.
    m_edit1->setMaxLength(kNameLength);
    // The casts give the braced list one element type, as the boxes are of two different classes.
    for (QWidget* box :
         {static_cast<QWidget*>(m_edit2), static_cast<QWidget*>(m_edit3), static_cast<QWidget*>(m_comboBox1)})
        box->setFixedWidth(kNumberBoxWidth);
    m_comboBox1->setEditable(true);
    m_comboBox1->setInsertPolicy(QComboBox::NoInsert); // Enter saves the dialog; it adds no pipe size
    m_comboBox1->setCompleter(nullptr); // a typed diameter stays as typed, never completed to a listed one
    m_comboBox1->setMaxVisibleItems(12);
    auto* upper = new QGridLayout(m_panel1);
    upper->addWidget(m_label1, 0, 0);
    upper->addWidget(m_edit1, 0, 1, 1, 3);
    upper->addWidget(m_label2, 1, 0);
    upper->addWidget(m_edit2, 1, 1);
    upper->addWidget(m_label5, 1, 2);
    upper->addWidget(m_label3, 2, 0);
    upper->addWidget(m_edit3, 2, 1);
    upper->addWidget(m_label6, 2, 2);
    upper->addWidget(m_label4, 3, 0);
    upper->addWidget(m_comboBox1, 3, 1);
    upper->addWidget(m_label7, 3, 2);
    upper->setColumnStretch(3, 1);

    // Middle: the caption bar over the fittings grid, the fitting commands on its right.
    m_panel2->setFrameShape(QFrame::StyledPanel);
    m_panel2->setAlignment(Qt::AlignCenter);
    m_panel2->setMargin(2);
    m_stringGrid1->setColumnCount(2);
    m_stringGrid1->setRowCount(1);
    for (int column = 0; column < 2; ++column) {
        auto* header =
            new QTableWidgetItem(column == 0 ? QStringLiteral("Фитинг") : QStringLiteral("Кол-во"));
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setTextAlignment(Qt::AlignCenter);
        m_stringGrid1->setHorizontalHeaderItem(column, header);
    }
    // The columns cannot be dragged, so the grid's fixed width worked out below stays right for
    // them.
    m_stringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_stringGrid1->horizontalHeader()->setHighlightSections(false);
    m_stringGrid1->setColumnWidth(0, kFitingColumnWidth);
    m_stringGrid1->setColumnWidth(1, kCountColumnWidth);
    m_stringGrid1->verticalHeader()->hide();
    m_stringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stringGrid1->setTabKeyNavigation(false); // Tab leaves the grid for the fitting commands
    // The cells keep the style's text margin (the focus frame margin and one pixel: 3 px in the common
    // styles) between their border and their text.
    m_stringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The frame is drawn on both sides, hence twice its width.
    const int frame = 2 * m_stringGrid1->frameWidth();
    // Room for the vertical scroll bar is kept even while it is hidden, so that its appearance
    // does not cover the count column. With a frame of 1 pixel and a scroll bar of 16, the width
    // is 237 + 64 + 2 + 16 = 319.
    m_stringGrid1->setFixedWidth(kFitingColumnWidth + kCountColumnWidth + frame +
                                 m_stringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The height is that of the header, the visible rows and the frame: a header of 25 pixels,
    // rows of 30 and a frame of 1 give 25 + 6 * 30 + 2 = 207. A seventh row brings the scroll bar.
    m_stringGrid1->setFixedHeight(m_stringGrid1->horizontalHeader()->sizeHint().height() +
                                  kVisibleRows * m_stringGrid1->verticalHeader()->defaultSectionSize() +
                                  frame);
    auto* commands = new QVBoxLayout;
    commands->addWidget(m_speedButton1);
    commands->addWidget(m_speedButton2);
    commands->addWidget(m_speedButton3);
    commands->addStretch(1);
    // A click on a command leaves the focus on the grid row it works on; Tab still reaches them.
    for (QPushButton* button : {m_speedButton1, m_speedButton2, m_speedButton3})
        button->setFocusPolicy(Qt::TabFocus);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_stringGrid1);
    middle->addLayout(commands);

    // Bottom: "Сохранить" answers Enter, "Выход" and Esc close.
    m_bitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bitBtn1);
    buttons->addWidget(m_bitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel1);
    layout->addWidget(m_panel2);
    layout->addLayout(middle);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The dialog takes exactly the size its layout asks for, which rests on the fixed sizes of the
    // grid and the number boxes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call starts from the widget the previous one ended with; a new control has to be linked
    // in at its place, or the chain skips it.
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_edit3);
    setTabOrder(m_edit3, m_comboBox1);
    setTabOrder(m_comboBox1, m_stringGrid1);
    // A command reached by Tab takes the default role from "Сохранить" while it has the focus,
    // since push buttons in a dialog are auto-default; Enter then presses that command.
    setTabOrder(m_stringGrid1, m_speedButton1);
    setTabOrder(m_speedButton1, m_speedButton2);
    setTabOrder(m_speedButton2, m_speedButton3);
    setTabOrder(m_speedButton3, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);

    // The boxes and the grid as the model prepared them.
    {
        // Adding items and setting the text would otherwise be announced as changes of the
        // diameter.
        const QSignalBlocker blocker(m_comboBox1);
        for (const std::string& size : model.diameterItems())
            m_comboBox1->addItem(velkor::qtText(size));
        // The first item added became current by itself. Letting go of it clears the edit text, so
        // the model's diameter must be set after this line; it need not be one of the listed
        // sizes.
        m_comboBox1->setCurrentIndex(-1);
        m_comboBox1->setEditText(velkor::qtText(model.diameterText()));
    }
    // The pairs hold the addresses of the model's own strings, so these accessors have to return
    // references, not temporary copies.
    for (auto [edit, text] : {std::pair{m_edit1, &model.nameText()}, std::pair{m_edit2, &model.lengthText()},
                              std::pair{m_edit3, &model.heightText()}}) {
        const QSignalBlocker blocker(edit);
        edit->setText(velkor::qtText(*text));
        // setText leaves the caret at the end; moving it to the start shows the beginning of a
        // text longer than its box.
        edit->setCursorPosition(0);
    }
    fillGrid();
    m_edit1->setFocus();

    // Connected only after the boxes and the grid are filled, so that the first values are not
    // sent back to the model as edits.
    connect(m_edit1, &QLineEdit::textChanged, this, &TEdLine::Edit1Change);
    connect(m_edit2, &QLineEdit::textChanged, this, &TEdLine::Edit2Change);
    connect(m_edit3, &QLineEdit::textChanged, this, &TEdLine::Edit3Change);
    connect(m_comboBox1, &QComboBox::editTextChanged, this, &TEdLine::ComboBox1Change);
    // A pick from the list that changes the text reaches the model twice: first as text through
    // ComboBox1Change, then as an index through ComboBox1Select.
    connect(m_comboBox1, &QComboBox::activated, this, &TEdLine::ComboBox1Select);
    connect(m_stringGrid1, &QTableWidget::itemSelectionChanged, this, &TEdLine::StringGrid1SelectCell);
    connect(m_stringGrid1, &QTableWidget::cellDoubleClicked, this, &TEdLine::StringGrid1DblClick);
    connect(m_speedButton1, &QPushButton::clicked, this, &TEdLine::SpeedButton1Click);
    connect(m_speedButton2, &QPushButton::clicked, this, &TEdLine::SpeedButton2Click);
    connect(m_speedButton3, &QPushButton::clicked, this, &TEdLine::SpeedButton3Click);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TEdLine::BitBtn1Click);
    // Esc and the window's close button also end in this virtual reject, so every one of these
    // ways out asks the model first.
    connect(m_bitBtn2, &QPushButton::clicked, this, &TEdLine::reject);
    m_edit1->setToolTip(QStringLiteral("Наименование участка в дереве, до 30 символов"));
    m_edit2->setToolTip(QStringLiteral("Длина участка, м"));
    m_edit3->setToolTip(QStringLiteral("Разница высот концов участка, м"));
    m_comboBox1->setToolTip(QStringLiteral("Внутренний диаметр трубы, мм — из списка или свой"));
    m_stringGrid1->setToolTip(QStringLiteral("Фитинги участка — двойной щелчок изменяет выбранный"));
    m_speedButton1->setToolTip(QStringLiteral("Добавить фитинг на участок"));
    m_speedButton2->setToolTip(QStringLiteral("Изменить выбранный фитинг"));
    m_speedButton3->setToolTip(QStringLiteral("Удалить выбранный фитинг"));
    m_bitBtn1->setToolTip(QStringLiteral("Принять участок"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть; об измененных фитингах спросит"));
    // Placed after everything that affects the size, as the dialog is measured here.
    velkor::centreOnScreen(this);
}

// Defaulted here, where ui/NetworkDialogs.h is included, so that the runner is destroyed with its
// type complete.
TEdLine::~TEdLine() = default;

// Rebuilds all rows from the model instead of patching the changed one, so it suits adding,
// editing and deleting alike.
void TEdLine::fillGrid() {
    // Changing the row count or the selection would otherwise run StringGrid1SelectCell and
    // overwrite the model's selected row halfway through the refill.
    const QSignalBlocker blocker(m_stringGrid1);
    const auto& rows = m_model.gridRows();
    m_stringGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& cells = rows[static_cast<std::size_t>(row)];
        auto* fiting = new QTableWidgetItem(velkor::qtText(cells.fiting));
        fiting->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* count = new QTableWidgetItem(velkor::qtText(cells.count));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The grid takes ownership of the new item and deletes the one it replaces, so repeated
        // refills do not pile up items.
        m_stringGrid1->setItem(row, 0, fiting);
        m_stringGrid1->setItem(row, 1, count);
    }
    m_stringGrid1->selectRow(m_model.selectedRow());
    // The row is made current as well as selected, because StringGrid1SelectCell reads the current
    // row.
    m_stringGrid1->setCurrentCell(m_model.selectedRow(), 0);
}

// The model takes the text first and is then asked what it kept. caret() names no box, so it is
// read right after this box's own setter, before another one runs.
void TEdLine::Edit1Change(const QString& text) {
    m_model.setNameText(text.toStdString());
    showModelText(m_edit1, m_model.nameText(), m_model.caret());
}

void TEdLine::Edit2Change(const QString& text) {
    m_model.setLengthText(text.toStdString());
    showModelText(m_edit2, m_model.lengthText(), m_model.caret());
}

void TEdLine::Edit3Change(const QString& text) {
    m_model.setHeightText(text.toStdString());
    showModelText(m_edit3, m_model.heightText(), m_model.caret());
}

// Runs for typed text and for a text brought in by a pick from the list; if the model keeps less,
// the line edit inside the combo box is corrected.
void TEdLine::ComboBox1Change(const QString& text) {
    m_model.setDiameterText(text.toStdString());
    if (m_comboBox1->lineEdit() != nullptr)
        showModelText(m_comboBox1->lineEdit(), m_model.diameterText(), m_model.caret());
}

// The box is set to the model's text for the chosen size, not to the list item's, so both agree
// even if they are written differently.
void TEdLine::ComboBox1Select(int index) {
    m_model.chooseDiameter(index);
    if (m_comboBox1->lineEdit() != nullptr)
        showModelText(m_comboBox1->lineEdit(), m_model.diameterText(), m_model.caret());
}

void TEdLine::StringGrid1SelectCell() {
    // The current row is -1 when the grid has no current cell; the model then keeps the row it
    // had.
    const int row = m_stringGrid1->currentRow();
    if (row >= 0)
        m_model.selectRow(row);
}

// No row is passed on: the press that began the double click has already selected it, and the
// model works on its own selected row.
void TEdLine::StringGrid1DblClick() {
    SpeedButton2Click();
}

// The grid is refilled whatever came of the fitting dialog; if nothing was added, the same rows
// are simply shown again.
void TEdLine::SpeedButton1Click() {
    m_model.addFitingClick(*m_fitingDialogs);
    fillGrid();
}

void TEdLine::SpeedButton2Click() {
    m_model.editFitingClick(*m_fitingDialogs);
    fillGrid();
}

void TEdLine::SpeedButton3Click() {
    m_model.deleteFitingClick();
    fillGrid();
}

// Used after a refused save and after a close that was called off. A value without a case here
// leaves the focus where it is.
void TEdLine::focusFailedBox() {
    switch (m_model.focus()) {
    case velkor::DialogBox::Name:
        m_edit1->setFocus();
        break;
    case velkor::DialogBox::Length:
        m_edit2->setFocus();
        break;
    case velkor::DialogBox::Diameter:
        m_comboBox1->setFocus();
        break;
    case velkor::DialogBox::FitingGrid:
        m_stringGrid1->setFocus();
        break;
    default:
        break;
    }
}

// Every entered value is already in the model through the change handlers, so save needs no
// arguments; a refusal keeps the dialog open at the box in question.
void TEdLine::BitBtn1Click() {
    if (m_model.save())
        accept();
    else
        focusFailedBox();
}

// Replaces the plain closing of a dialog with the model's answer, so leaving can also end as
// accepted.
void TEdLine::reject() {
    switch (m_model.close()) {
    case velkor::DialogClose::Ok:
        accept();
        break;
    case velkor::DialogClose::Cancel:
        // The qualified call is needed: a bare reject() would enter this method again and ask the
        // model without end.
        QDialog::reject();
        break;
    case velkor::DialogClose::StayOpen:
        // Returning without accept or reject is what keeps the window open.
        focusFailedBox();
        break;
    }
}
