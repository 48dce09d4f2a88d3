// Object editor: the contract data, the agent mass calculation and the piping network of one object.
#include "ui/Unit3.h"

#include "core/UserInterface.h"
#include "editor/NetworkTabModel.h"
#include "reports/HydraulicReport.h"
#include "reports/MassReport.h"
#include "reports/PartsReport.h"
#include "reports/Schematic.h"
#include "ui/BoxFilters.h"
#include "ui/BusyUi.h"
#include "ui/Controls.h"
#include "ui/SchematicView.h"
#include "ui/Unit10.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

using velkor::EditorBox;
using velkor::EditorTab;

namespace {

// The window's default size and the zone grid's columns, in logical pixels. The default gives the
// network tree beside the schematic room for the battery with its hose and the first levels of sections.
constexpr int kWidth = 1200;
constexpr int kHeight = 700;
// Starting widths in column order, 558 pixels in all. The length of this array also sets the
// table's column count, so a new column needs an entry here, a caption in buildSectionsTab and a
// value in the cells array of showModel.
constexpr int kGridColumns[] = {165, 54, 127, 111, 101};
constexpr int kGridRowHeight = 20;
// Used twice and has to agree: the delegate shrinks the painted cell by it, and fitZoneGridCells
// adds it on both sides when it works out how wide a column must be.
constexpr int kCellInset = 3;
constexpr int kTreeIndent = 19;
constexpr int kMargin = 6;       // around the tab control and inside the tabs
constexpr int kInnerMargin = 4;  // inside the panels of the network tab
constexpr int kNumberWidth = 90; // the number boxes of the tab "Объект"
// The nozzle count column of the zone grid and its grey background.
constexpr int kCountColumn = 3;
const QColor kCountBackground(0xC0, 0xC0, 0xC0);

// The object name is a lookup key: the constructor, setToolTips and Print1Click fetch buttons with
// findChild and use the result without a null check, so a name changed here has to be changed
// there too.
QPushButton* button(const QString& text, const char* objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    // Enter on the focused button presses it; from a box Enter stays the dialog's "Сохранить".
    b->setAutoDefault(true);
    b->setAccessibleName(text);
    return b;
}

// The zone grid's cells: the header centred in bold; "Группа", "Площадь 1 насадка" and "Время
// выпуска" right-aligned; "Кол-во насадков" right-aligned in bold on grey; every cell inset 3 pixels.
class ZoneGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The grey is filled over the whole cell first and only then is the rectangle narrowed, so the
    // colour reaches the cell's edges while the text keeps its distance. A cell 127 pixels wide
    // leaves 121 for the base class to draw in.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() == kCountColumn)
            painter->fillRect(option.rect, kCountBackground);
        QStyleOptionViewItem inset = option;
        inset.rect.adjust(kCellInset, 0, -kCellInset, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills the option from the item's data, so it has to run first; run later,
        // it could overwrite the alignment, the font and the brush set below.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        if (index.column() == kCountColumn) {
            option->font.setBold(true);
            // The grey stays readable under the selection's colour.
            option->backgroundBrush = kCountBackground;
        }
    }
};

// The enum value serves directly as the page index, and PageControl1Change casts the index back.
// The constructor therefore has to add the pages in the order of EditorTab.
int tabIndex(EditorTab tab) {
    return static_cast<int>(tab);
}

// What each box expects, in EditorBox order; a result box adds its value.
const char* const kBoxHints[velkor::kEditorBoxCount] = {
    "Номер договора, до 15 символов",
    "Заказчик, до 100 символов",
    "Наименование защищаемого объекта, до 50 символов",
    "Адрес объекта, до 100 символов",
    "Минимальная температура в помещении, °C, целое число",
    "Расчетная температура, °C, целое число",
    "Высота над уровнем моря, м, целое число",
    "Объем трубопровода, куб. м",
    "Нормативная массовая огнетушащая концентрация, кг/м3",
    "Наименование зоны, до 50 символов",
    "Длина помещения, м",
    "Ширина помещения, м",
    "Высота помещения, м",
    "Количество насадков в зоне, целое число",
    "Общая масса ГОТВ, кг",
    "Количество модулей — стрелки вверх и вниз меняют его",
    "Коэффициент заполнения модулей",
    "Остаток ГОТВ в трубопроводе, кг",
    "Нормативное время выпуска ГОТВ, с",
};

// The table is indexed by the enum value without a check, so a box added to EditorBox needs its
// text at the same position. An entry left out at the end would be a null pointer, which fromUtf8
// turns into an empty hint.
QString boxHint(EditorBox box) {
    return QString::fromUtf8(kBoxHints[static_cast<int>(box)]);
}

} // namespace

// The tabs are built first because they create the boxes, buttons and views that the rest of the
// constructor connects, filters and fills. The model, the user interface and the dialog runner are
// held by reference and have to outlive the window.
TForm3::TForm3(velkor::ObjectEditorModel& model, velkor::UserInterface& ui,
               velkor::NetworkDialogRunner& dialogs, QWidget* parent)
    : QDialog(parent), m_model(model), m_ui(ui), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QString::fromUtf8(velkor::kEditorCaption));
    setModal(true);
    setSizeGripEnabled(true);

    m_pageControl1 = new QTabWidget(this);
    m_pageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl1->addTab(buildContractTab(), QStringLiteral("Договор"));
    m_pageControl1->addTab(buildObjectTab(), QStringLiteral("Объект"));
    m_pageControl1->addTab(buildSectionsTab(), QStringLiteral("Участки"));

    m_bitBtn1 = button(QStringLiteral("Сохранить"), "BitBtn1", this);
    m_bitBtn1->setAutoDefault(true);
    m_bitBtn1->setDefault(true);
    m_bitBtn2 = button(QStringLiteral("Выход"), "BitBtn2", this);
    // Opened from a list that is open only for reading: the object is looked at, never saved.
    if (m_model.readOnly()) {
        setWindowTitle(windowTitle() + QString::fromUtf8(velkor::kReadOnlyCaption));
        m_bitBtn1->setEnabled(false);
    }
    // Nor is a section added, deleted or pasted then (the model refuses them; the buttons say so).
    for (const char* name : {"SpeedButton1", "SpeedButton3"})
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(m_model.networkTab().canAddOrDelete());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bitBtn1);
    buttons->addWidget(m_bitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_pageControl1, 1);
    layout->addLayout(buttons);

    // textChanged also fires when the program itself sets a text, not just when the user types.
    // Since the signals are connected before the first filling, the handlers depend on m_showing
    // from the start to tell the two apart.
    for (int i = 0; i < velkor::kEditorBoxCount; ++i) {
        const auto box = static_cast<EditorBox>(i);
        connect(m_boxes[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this,
                [this, box] { BoxChange(box); });
    }
    connect(m_comboBox2, &QComboBox::currentIndexChanged, this, &TForm3::ComboBox2Change);
    connect(m_dateTimePicker1, &QDateEdit::dateChanged, this, &TForm3::DateTimePicker1Change);
    connect(m_checkBox1, &QCheckBox::toggled, this, &TForm3::CheckBox1Click);
    connect(m_pageControl1, &QTabWidget::currentChanged, this, &TForm3::PageControl1Change);
    connect(m_upButton, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(m_downButton, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(m_treeView1, &QTreeWidget::itemSelectionChanged, this, &TForm3::TreeView1Change);
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton1")), &QPushButton::clicked, this,
            &TForm3::SpeedButton1Click);
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton2")), &QPushButton::clicked, this,
            &TForm3::SpeedButton2Click);
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton3")), &QPushButton::clicked, this,
            &TForm3::SpeedButton3Click);
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton7")), &QPushButton::clicked, this,
            &TForm3::SpeedButton7Click);
    connect(m_speedButton8, &QPushButton::clicked, this, &TForm3::SpeedButton8Click);
    connect(m_speedButton9, &QPushButton::clicked, this, &TForm3::SpeedButton9Click);
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton10")), &QPushButton::clicked, this,
            &TForm3::SpeedButton10Click);
    connect(m_speedButton11, &QPushButton::clicked, this, &TForm3::SpeedButton11Click);
    connect(m_stringGrid1, &QTableWidget::cellDoubleClicked, this, &TForm3::StringGrid1DblClick);
    connect(m_schematic1, &SchematicView::sectionChosen, this, &TForm3::Schematic1Click);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);

    // Needs every slot of m_boxes filled, as it installs the window's event filter on each of
    // them.
    buildKeys();
    setToolTips();
    // This is the size for a window without a remembered one; rememberSizeIn, called after
    // construction, replaces it when it is given a valid size.
    velkor::centreOnScreen(this, QSize(kWidth, kHeight));
    // The tree comes before the rest because showModel only refreshes the texts of items that
    // already exist. showNetwork also draws the schematic and records its state, so the showModel
    // that follows does not draw it a second time.
    showNetwork();
    showModel();
    m_boxes[static_cast<std::size_t>(EditorBox::ContractNo)]->setFocus();
}

// Registers the box in m_boxes under its enum value. Each EditorBox has to pass through here once
// while the tabs are built, since the loops over m_boxes use the pointers without testing them.
QLineEdit* TForm3::addBox(EditorBox box, const char* objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    // A limit of 0 means that the model sets none, and the line edit then keeps its own default.
    // Passing the 0 on would make the box refuse all text.
    if (const std::size_t limit = velkor::editorBoxMaxLength(box))
        edit->setMaxLength(static_cast<int>(limit));
    edit->setReadOnly(velkor::editorBoxReadOnly(box));
    m_boxes[static_cast<std::size_t>(box)] = edit;
    return edit;
}

QWidget* TForm3::buildContractTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(tab);
    auto row = [&](int r, const QString& caption, QWidget* box) {
        grid->addWidget(velkor::boxLabel(caption, box, tab), r, 0);
        grid->addWidget(box, r, 1);
    };
    row(0, QStringLiteral("№ договора:"), addBox(EditorBox::ContractNo, "Edit1", tab));
    m_dateTimePicker1 = new QDateEdit(tab);
    m_dateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    m_dateTimePicker1->setCalendarPopup(true);
    // The month name in the display format is written in the control's locale, so it stays Russian
    // whatever language the system runs in.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    m_dateTimePicker1->setLocale(russian);
    // The long date as the Russian desktop writes it: "21 декабря 2026 г.".
    m_dateTimePicker1->setDisplayFormat(QStringLiteral("d MMMM yyyy 'г.'"));
    // The control's own default minimum lies in the year 1752. Lowering it to the first day of
    // year 1 lets an earlier date held by the model be shown as it is.
    m_dateTimePicker1->setMinimumDate(QDate(1, 1, 1));
    row(1, QStringLiteral("Дата договора:"), m_dateTimePicker1);
    row(2, QStringLiteral("Заказчик:"), addBox(EditorBox::Customer, "Edit2", tab));
    row(3, QStringLiteral("Наименование объекта:"), addBox(EditorBox::ObjectName, "Edit3", tab));
    row(4, QStringLiteral("Адрес объекта:"), addBox(EditorBox::ObjectAddress, "Edit4", tab));
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    return tab;
}

QWidget* TForm3::buildObjectTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(tab);

    // Upper panel: the agent, the module type and the inputs of the calculation.
    auto* upper = new QGroupBox(tab);
    upper->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(upper);
    m_comboBox1 = new QComboBox(upper);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The agent can be seen but not chosen: the box is disabled, no handler is connected to it,
    // and its position comes from the model in showModel.
    m_comboBox1->setEnabled(false);
    m_comboBox2 = new QComboBox(upper);
    m_comboBox2->setObjectName(QStringLiteral("ComboBox2"));
    grid->addWidget(velkor::boxLabel(QStringLiteral("ГОТВ:"), m_comboBox1, upper), 0, 0);
    grid->addWidget(m_comboBox1, 0, 1, 1, 3);
    grid->addWidget(velkor::boxLabel(QStringLiteral("Тип модуля:"), m_comboBox2, upper), 1, 0);
    grid->addWidget(m_comboBox2, 1, 1, 1, 3);
    auto* temperatures = new QHBoxLayout;
    QLineEdit* tmin = addBox(EditorBox::Tmin, "Edit7", upper);
    QLineEdit* t0 = addBox(EditorBox::T0, "Edit8", upper);
    tmin->setMaximumWidth(kNumberWidth);
    t0->setMaximumWidth(kNumberWidth);
    temperatures->addWidget(velkor::boxLabel(QStringLiteral("Tmin:"), tmin, upper));
    temperatures->addWidget(tmin);
    temperatures->addSpacing(2 * kMargin);
    temperatures->addWidget(velkor::boxLabel(QStringLiteral("T0:"), t0, upper));
    temperatures->addWidget(t0);
    temperatures->addStretch(1);
    grid->addLayout(temperatures, 2, 0, 1, 4);
    // The unit is a separate label, so it is also added to the box's accessible name and a screen
    // reader can say it with the box. It is appended after boxLabel has run and just once; a
    // second call for the same box would repeat the unit.
    auto unitRow = [&](int r, const QString& caption, const char* labelName, QLineEdit* box,
                       const QString& unit, const char* unitName) {
        QLabel* label = velkor::boxLabel(caption, box, upper);
        label->setObjectName(QLatin1String(labelName));
        auto* unitLabel = new QLabel(unit, upper);
        unitLabel->setObjectName(QLatin1String(unitName));
        box->setAccessibleName(box->accessibleName() + QStringLiteral(", ") + unit);
        grid->addWidget(label, r, 0, 1, 2);
        grid->addWidget(box, r, 2);
        grid->addWidget(unitLabel, r, 3);
    };
    unitRow(3, QStringLiteral("Высота над уровнем моря:"), "Label8",
            addBox(EditorBox::Altitude, "Edit6", upper), QStringLiteral("м."), "Label9");
    unitRow(4, QStringLiteral("Объем трубопровода:"), "Label7", addBox(EditorBox::PipeVolume, "Edit5", upper),
            QStringLiteral("куб.м."), "Label12");
    unitRow(5, QStringLiteral("Нормативная массовая огнетушащая концентрация :"), "Label14",
            addBox(EditorBox::Concentration, "Edit15", upper), QStringLiteral("кг/м3"), "Label15");
    grid->setColumnStretch(2, 1);
    layout->addWidget(upper);

    auto* lower = new QHBoxLayout;
    // Panel "Параметры зоны": zone 0 of the working copy.
    auto* zone = new QGroupBox(QStringLiteral("Параметры зоны"), tab);
    zone->setObjectName(QStringLiteral("GroupBox1"));
    auto* zoneGrid = new QGridLayout(zone);
    QLineEdit* zoneName = addBox(EditorBox::ZoneName, "Edit12", zone);
    zoneGrid->addWidget(velkor::boxLabel(QStringLiteral("Наименование:"), zoneName, zone), 0, 0);
    zoneGrid->addWidget(zoneName, 0, 1, 1, 2);
    const struct {
        EditorBox box;
        const char* name;
        const char* caption;
    } dimensions[] = {{EditorBox::ZoneLength, "Edit14", "Длина:"},
                      {EditorBox::ZoneWidth, "Edit16", "Ширина:"},
                      {EditorBox::ZoneHeight, "Edit17", "Высота:"}};
    // Row 0 holds the zone's name, so the three dimensions take rows 1 to 3 and leave r at 4 for
    // the nozzle count. The stretch then falls on row 5, the first empty one, and keeps the rows
    // together at the top.
    int r = 1;
    for (const auto& d : dimensions) {
        QLineEdit* edit = addBox(d.box, d.name, zone);
        zoneGrid->addWidget(velkor::boxLabel(QString::fromUtf8(d.caption), edit, zone), r, 0);
        zoneGrid->addWidget(edit, r, 1);
        zoneGrid->addWidget(new QLabel(QStringLiteral("м."), zone), r, 2);
        edit->setAccessibleName(edit->accessibleName() + QStringLiteral(", м."));
        ++r;
    }
    QLineEdit* count = addBox(EditorBox::ZoneNozzleCount, "Edit18", zone);
    zoneGrid->addWidget(velkor::boxLabel(QStringLiteral("Кол-во насадков:"), count, zone), r, 0);
    zoneGrid->addWidget(count, r, 1);
    zoneGrid->setRowStretch(r + 1, 1);
    lower->addWidget(zone, 1);

    // Panel "Расчет": its button covers the header while the results are stale.
    auto* panel = new QGroupBox(tab);
    panel->setObjectName(QStringLiteral("Panel3"));
    auto* panelLayout = new QVBoxLayout(panel);
    m_speedButton8 = button(QStringLiteral("Расчет"), "SpeedButton8", panel);
    m_panelCaption = new QLabel(QStringLiteral("Расчет"), panel);
    m_panelCaption->setObjectName(QStringLiteral("Label16"));
    m_panelCaption->setAlignment(Qt::AlignCenter);
    // showModel shows either the button or this caption in the same place. Giving the caption at
    // least the button's height keeps the results below from jumping when the two change over.
    m_panelCaption->setMinimumHeight(m_speedButton8->sizeHint().height());
    panelLayout->addWidget(m_speedButton8);
    panelLayout->addWidget(m_panelCaption);
    // One parent for the results, the arrows and the print button, so a single setEnabled in
    // showModel greys them all. Print1Click and the arrow keys' use of the count follow the same
    // enabled state of the results.
    m_results = new QWidget(panel);
    m_results->setObjectName(QStringLiteral("Panel4"));
    auto* results = new QGridLayout(m_results);
    results->setContentsMargins(0, 0, 0, 0);
    QFont bold = font();
    bold.setBold(true);
    auto resultRow = [&](int row, const QString& caption, QWidget* box, const QString& unit) {
        results->addWidget(velkor::boxLabel(caption, box, m_results), row, 0);
        results->addWidget(box, row, 1);
        if (!unit.isEmpty()) {
            results->addWidget(new QLabel(unit, m_results), row, 2);
            box->setAccessibleName(box->accessibleName() + QStringLiteral(", ") + unit);
        }
    };
    QLineEdit* totalMass = addBox(EditorBox::TotalMass, "Edit9", m_results);
    resultRow(0, QStringLiteral("Общая масса ГОТВ:"), totalMass, QStringLiteral("кг"));
    QLineEdit* moduleCount = addBox(EditorBox::ModuleCount, "Edit10", m_results);
    m_upDown1 = new QWidget(m_results);
    m_upDown1->setObjectName(QStringLiteral("UpDown1"));
    auto* upDownLayout = new QVBoxLayout(m_upDown1);
    upDownLayout->setContentsMargins(0, 0, 0, 0);
    upDownLayout->setSpacing(0);
    m_upButton = new QToolButton(m_upDown1);
    m_upButton->setObjectName(QStringLiteral("UpDown1Up"));
    m_upButton->setArrowType(Qt::UpArrow);
    m_upButton->setAccessibleName(QStringLiteral("Количество модулей: больше"));
    // A held arrow keeps sending clicked, so the count goes on changing until the mouse button is
    // released; each repeat goes through UpDown1Click and a full showModel.
    m_upButton->setAutoRepeat(true);
    m_downButton = new QToolButton(m_upDown1);
    m_downButton->setObjectName(QStringLiteral("UpDown1Down"));
    m_downButton->setArrowType(Qt::DownArrow);
    m_downButton->setAccessibleName(QStringLiteral("Количество модулей: меньше"));
    m_downButton->setAutoRepeat(true);
    // The arrows take no focus, so a click on one leaves the caret where it was and Tab passes
    // them by. From the keyboard the count is changed with Up and Down in its box, which
    // eventFilter catches.
    for (QToolButton* b : {m_upButton, m_downButton}) {
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
    }
    upDownLayout->addWidget(m_upButton);
    upDownLayout->addWidget(m_downButton);
    resultRow(1, QStringLiteral("Количество модулей:"), moduleCount, QString());
    // The count has no unit, so the arrows take the unit column of its row.
    results->addWidget(m_upDown1, 1, 2, Qt::AlignLeft);
    // buildKeys installs the same filter on every box again. Qt keeps one entry per filter object
    // and only moves it, so a key press is still handled once.
    moduleCount->installEventFilter(this);
    QLineEdit* fillRatio = addBox(EditorBox::FillRatio, "Edit13", m_results);
    resultRow(2, QStringLiteral("Коэффициент заполнения:"), fillRatio, QString());
    QLineEdit* residue = addBox(EditorBox::PipeResidue, "Edit11", m_results);
    resultRow(3, QStringLiteral("Остаток ГОТВ в трубопроводе:"), residue, QStringLiteral("кг"));
    for (QLineEdit* e : {totalMass, moduleCount, fillRatio, residue}) {
        e->setFont(bold);
        e->setMinimumWidth(kNumberWidth);
    }
    m_speedButton9 = button(QStringLiteral("Печать"), "SpeedButton9", m_results);
    m_speedButton9->setAccessibleName(QStringLiteral("Печать расчета массы"));
    results->addWidget(m_speedButton9, 4, 0, 1, 3, Qt::AlignRight);
    panelLayout->addWidget(m_results);
    panelLayout->addStretch(1);
    lower->addWidget(panel, 1);
    layout->addLayout(lower, 1);
    return tab;
}

// Two splitters are nested: the outer one divides the tab vertically into the network above and
// the calculation panel below, the inner one divides the network into tree and schematic. The
// constructor looks up four of the buttons made here by name.
QWidget* TForm3::buildSectionsTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(kInnerMargin, kMargin, kInnerMargin, kInnerMargin);

    auto* bar = new QHBoxLayout;
    bar->addWidget(button(QStringLiteral("Добавить"), "SpeedButton1", tab));
    bar->addWidget(button(QStringLiteral("Изменить"), "SpeedButton2", tab));
    bar->addWidget(button(QStringLiteral("Удалить"), "SpeedButton3", tab));
    bar->addStretch(1);
    layout->addLayout(bar);

    // The tree on the left of Splitter1; the splitter below lets the user resize the panel "Расчет".
    auto* split = new QSplitter(Qt::Vertical, tab);
    split->setObjectName(QStringLiteral("Splitter2"));
    // Without this a pane could be dragged down to nothing and seem to have vanished.
    split->setChildrenCollapsible(false);
    m_splitter1 = new QSplitter(Qt::Horizontal, split);
    m_splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_splitter1->setChildrenCollapsible(false);
    m_treeView1 = new QTreeWidget(m_splitter1);
    m_treeView1->setObjectName(QStringLiteral("TreeView1"));
    m_treeView1->setHeaderHidden(true);
    m_treeView1->setColumnCount(1);
    m_treeView1->setIndentation(kTreeIndent);
    m_treeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView1->setAccessibleName(QStringLiteral("Участки"));
    // Both calls work on m_treeView1, so they have to follow its creation. The first also installs
    // the event filter through which the tree's keys arrive.
    buildTreePopup();
    setUpTreeTexts();
    m_splitter1->addWidget(m_treeView1);
    m_schematic1 = new SchematicView(m_ui, m_splitter1);
    m_schematic1->setObjectName(QStringLiteral("Schematic1"));
    m_schematic1->setAccessibleName(QStringLiteral("Схема трубопроводной разводки"));
    m_splitter1->addWidget(m_schematic1);
    m_splitter1->setStretchFactor(0, 1);
    m_splitter1->setStretchFactor(1, 1);

    auto* panel = new QGroupBox(QStringLiteral("Расчет"), split);
    panel->setObjectName(QStringLiteral("Panel5"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(kInnerMargin, kInnerMargin, kInnerMargin, kInnerMargin);
    QLineEdit* time = addBox(EditorBox::DischargeTime, "Edit19", panel);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(velkor::boxLabel(QStringLiteral("Нормативное время выпуска ГОТВ:"), time, panel));
    timeRow->addWidget(time);
    time->setMaximumWidth(80);
    timeRow->addStretch(1);
    grid->addLayout(timeRow, 0, 0);
    m_checkBox1 = new QCheckBox(QStringLiteral("Режим автоматического расчета"), panel);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_checkBox1->setAccessibleName(m_checkBox1->text());
    grid->addWidget(m_checkBox1, 1, 0);
    QPushButton* calc = button(QStringLiteral("Расчет"), "SpeedButton7", panel);
    calc->setAccessibleName(QStringLiteral("Гидравлический расчет"));
    QPushButton* print = button(QStringLiteral("Печать"), "SpeedButton10", panel);
    print->setAccessibleName(QStringLiteral("Печать гидравлического расчета"));
    grid->addWidget(calc, 0, 1);
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(print);
    m_speedButton11 = button(QStringLiteral("Спецификация"), "SpeedButton11", panel);
    printRow->addWidget(m_speedButton11);
    grid->addLayout(printRow, 1, 1);

    // The grid has exactly one row, whose cells showModel writes at row 0. Its column count
    // follows kGridColumns.
    m_stringGrid1 = new QTableWidget(1, static_cast<int>(std::size(kGridColumns)), panel);
    m_stringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    m_stringGrid1->setAccessibleName(QStringLiteral("Зоны"));
    m_stringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Зона"), QStringLiteral("Группа"), QStringLiteral("Площадь 1 насадка"),
         QStringLiteral("Кол-во насадков"), QStringLiteral("Время выпуска")});
    m_stringGrid1->verticalHeader()->hide();
    m_stringGrid1->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    m_stringGrid1->horizontalHeader()->setMinimumSectionSize(10);
    m_stringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QFont headerFont = m_stringGrid1->horizontalHeader()->font();
    headerFont.setBold(true);
    m_stringGrid1->horizontalHeader()->setFont(headerFont);
    m_stringGrid1->horizontalHeader()->setFixedHeight(kGridRowHeight + 2);
    m_stringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stringGrid1->setTabKeyNavigation(false); // Tab leaves the one-row grid for the next control
    m_stringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegate; giving the grid as parent is what gets it
    // deleted.
    m_stringGrid1->setItemDelegate(new ZoneGridDelegate(m_stringGrid1));
    // One line per cell: a long number is not broken after its point and cut to "4.…".
    m_stringGrid1->setWordWrap(false);
    // The items are created once here because QTableWidget returns null for a cell without an
    // item, and showModel and fitZoneGridCells use the items without a check.
    for (int c = 0; c < m_stringGrid1->columnCount(); ++c)
        m_stringGrid1->setItem(0, c, new QTableWidgetItem);
    // The grid shows its header and its one row whole: the window keeps room for every column.
    m_stringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitZoneGridCaptions();
    // The height is the header, one row and the frame above and below. With a frame 1 pixel wide
    // that is 22 + 20 + 2 = 44 pixels, and since the scroll bars are off anything beyond it could
    // not be reached.
    m_stringGrid1->setFixedHeight(m_stringGrid1->horizontalHeader()->height() + kGridRowHeight +
                                  2 * m_stringGrid1->frameWidth());
    m_stringGrid1->selectRow(0);
    grid->addWidget(m_stringGrid1, 2, 0, 1, 2);
    // Beside the zone's figures: the inputs of its pressure-relief opening and the area it needs.
    m_label17 = new QLabel(panel);
    m_label17->setObjectName(QStringLiteral("Label17"));
    m_label18 = new QLabel(panel);
    m_label18->setObjectName(QStringLiteral("Label18"));
    QFont resultFont = m_label18->font();
    resultFont.setBold(true);
    m_label18->setFont(resultFont);
    grid->addWidget(m_label17, 3, 0, 1, 2);
    grid->addWidget(m_label18, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(5, 1);

    split->addWidget(m_splitter1);
    split->addWidget(panel);
    // Height gained by enlarging the window goes to the tree and the schematic; the calculation
    // panel keeps its size until the user drags the splitter.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    layout->addWidget(split, 1);
    return tab;
}

// --- Showing the model -------------------------------------------------------------------------------

void TForm3::showModel(std::optional<EditorBox> edited) {
    // Filling the widgets makes them emit their change signals, and those handlers would write
    // back into the model and call showModel again. While the flag is set they return at once.
    // Nothing between here and the reset may leave the method early, or the window would stay deaf
    // to the user.
    m_showing = true;
    for (int i = 0; i < velkor::kEditorBoxCount; ++i) {
        const auto box = static_cast<EditorBox>(i);
        QLineEdit* edit = m_boxes[static_cast<std::size_t>(i)];
        const std::string& text = m_model.text(box);
        // A box that already shows the model's text is left alone, because setText would move the
        // caret and drop the selection. In plain typing the edited box usually ends here: the
        // model holds just what was typed.
        if (edit->text() == velkor::qtText(text))
            continue;
        // Reached for the edited box only when the model has changed what was typed; the caret
        // then goes where the model puts it. Without an argument, edited is empty and equals no
        // box, so every changed box is shown from its front.
        if (edited == box) {
            velkor::LineEditBox(edit).setText(text, m_model.caret(box));
        } else {
            edit->setText(velkor::qtText(text));
            // A text wider than its box shows its front: "1.04999895E24", never "4999895E24".
            edit->setCursorPosition(0);
        }
        // A result box's tooltip shows its whole value, or what it will show.
        if (edit->isReadOnly())
            edit->setToolTip(text.empty() ? boxHint(box) : velkor::qtText(text));
    }

    QStringList agents;
    for (const std::string& a : m_model.agentItems())
        agents << velkor::qtText(a);
    if (m_comboBox1->count() != agents.size() ||
        (agents.size() > 0 && m_comboBox1->itemText(agents.size() - 1) != agents.last())) {
        m_comboBox1->clear();
        m_comboBox1->addItems(agents);
    }
    m_comboBox1->setCurrentIndex(m_model.agentPosition());
    QStringList modules;
    for (const std::string& m : m_model.moduleItems())
        modules << velkor::qtText(m);
    // The shown list is compared with the model's entry by entry and refilled only on a
    // difference. Refilling clears the selection, so the current index is set afterwards in either
    // case.
    QStringList shown;
    for (int i = 0; i < m_comboBox2->count(); ++i)
        shown << m_comboBox2->itemText(i);
    if (shown != modules) {
        m_comboBox2->clear();
        m_comboBox2->addItems(modules);
    }
    m_comboBox2->setCurrentIndex(m_model.modulePosition());

    const velkor::CalendarDate& d = m_model.contractDate();
    m_dateTimePicker1->setDate(QDate(d.year, d.month, d.day));
    m_checkBox1->setChecked(m_model.automaticMode());

    m_speedButton8->setVisible(m_model.massCalcButtonVisible());
    m_panelCaption->setVisible(!m_model.massCalcButtonVisible());
    m_results->setEnabled(m_model.resultsEnabled());
    m_speedButton11->setEnabled(m_model.partsListEnabled());
    // The visibility comes before the current index: hiding the current page makes Qt move to
    // another one, and the next line then puts the control on the tab the model names. m_showing
    // keeps these moves from being reported back to the model.
    showSectionsTab(m_model.sectionsTabVisible());
    m_pageControl1->setCurrentIndex(tabIndex(m_model.currentTab()));

    // The pointers stand in the order of the grid's columns, and the loop below runs over the
    // column count, so this array must not be shorter than kGridColumns.
    const velkor::ZoneGridRow& row = m_model.zoneGridRow();
    const std::string* cells[] = {&row.zone, &row.group, &row.nozzleArea, &row.nozzleCount,
                                  &row.dischargeTime};
    for (int c = 0; c < m_stringGrid1->columnCount(); ++c) {
        m_stringGrid1->item(0, c)->setText(velkor::qtText(*cells[c]));
        m_stringGrid1->item(0, c)->setToolTip(velkor::qtText(*cells[c]));
    }
    // Measures the texts just written, so it has to come after the loop.
    fitZoneGridCells();
    m_label17->setText(velkor::qtText(m_model.ventInputsText()));
    m_label18->setText(velkor::qtText(m_model.ventResultText()));
    showTreeTexts();
    m_showing = false;
    // Runs after the flag is cleared and draws only when something the picture depends on has
    // changed, so typing in a box such as the customer's name does not redraw the network.
    showSchematicIfChanged();
}

// --- Whole texts: the tree, the zone grid's captions, the boxes' fronts -----------------------------

void TForm3::setUpTreeTexts() {
    // One column as wide as the longest text: the tree scrolls sideways instead of cutting texts. The
    // window measures the texts itself once per change (fitTreeColumn): the header's own sizing to the
    // contents measures every node again at each layout of a big network.
    m_treeView1->header()->setStretchLastSection(false);
    m_treeView1->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_treeView1->setTextElideMode(Qt::ElideNone);
    // The tree's own scrolling to its current node puts a column wider than the view back at its start;
    // scrollTreeToCurrent scrolls to the node's text instead.
    m_treeView1->setAutoScroll(false);
    m_treeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // scrollTreeToCurrent adds pixel distances to the scroll bar's value, which is right only
    // while the bar counts in pixels.
    m_treeView1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void TForm3::showTreeTexts() {
    // The texts are changed in the existing items rather than by building the tree anew, so the
    // selection, the open branches and the scroll position survive. Each item carries the index of
    // its node under Qt::UserRole, written by showNetwork.
    const auto& nodes = m_model.networkTab().nodes();
    bool changed = false;
    for (QTreeWidgetItemIterator it(m_treeView1); *it; ++it) {
        const auto node = static_cast<std::size_t>((*it)->data(0, Qt::UserRole).toULongLong());
        // The model may hold fewer nodes than the tree still shows; such items are passed over
        // until showNetwork builds the tree again.
        if (node >= nodes.size())
            continue;
        const QString text = velkor::qtText(nodes[node].text);
        if ((*it)->text(0) != text) {
            (*it)->setText(0, text);
            // The column is measured once after the loop instead of after each changed item, since
            // fitTreeColumn goes through all nodes.
            changed = true;
        }
        if ((*it)->toolTip(0) != text)
            (*it)->setToolTip(0, text);
    }
    if (changed)
        fitTreeColumn();
}

void TForm3::fitTreeColumn() {
    const auto& nodes = m_model.networkTab().nodes();
    const QFontMetrics metrics(m_treeView1->font());
    // The text's margins in the cell as the style lays a tree row out, and the branch indicator.
    const int margin =
        2 * (m_treeView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_treeView1) + 1) + 4;
    int widest = 0;
    // A short text deep in the tree can reach further right than a long one near the root, so
    // every node is measured. At depth 2, a text of 100 pixels with a style margin of 2 needs 19 *
    // 3 + 100 + 10 = 167 pixels. The column can also shrink again, as the widest value starts from
    // 0 each time.
    for (const auto& node : nodes)
        widest = std::max(widest, kTreeIndent * (node.depth + 1) +
                                      metrics.horizontalAdvance(velkor::qtText(node.text)) + margin);
    m_treeView1->header()->resizeSection(0, widest);
}

void TForm3::scrollTreeToCurrent() {
    // The selected node: while the selection changes, the tree's current item may still be the old one.
    const QList<QTreeWidgetItem*> selected = m_treeView1->selectedItems();
    QTreeWidgetItem* current = selected.isEmpty() ? m_treeView1->currentItem() : selected.front();
    if (current == nullptr)
        return;
    m_treeView1->scrollToItem(current);
    // The item's rectangle starts at its text, after the indentation of its depth.
    const QRect rect = m_treeView1->visualItemRect(current);
    const int width = m_treeView1->viewport()->width();
    QScrollBar* bar = m_treeView1->horizontalScrollBar();
    // The view moves sideways only when the text starts left of the view or in its last third. In
    // a view 300 pixels wide, a text starting at 180 stays put, while one starting at 230 is
    // brought in.
    if (rect.left() < 0 || rect.left() > width * 2 / 3) {
        // The column may have just been widened: the bar's range follows it at the next layout only.
        bar->setRange(0, std::max({bar->maximum(), m_treeView1->header()->length() - width, 0}));
        // Leaves the text one indentation from the left edge: with the bar at 0 and the text at
        // 230 the new value is 211, and the text then starts at 19. The same sum moves back to the
        // left when rect.left() is negative.
        bar->setValue(bar->value() + rect.left() - kTreeIndent);
    }
}

void TForm3::showSchematicIfChanged() {
    if (schematicState() != m_schematicShown)
        showSchematic();
}

std::string TForm3::schematicState() const {
    // The state is one string of the module type, the module count, the network's rukavIndex and
    // the hydraulicsDone flag, with -2 where there is no network. Changes to the sections
    // themselves are not in it, because the handlers that make them call showNetwork, which always
    // draws. A further input of the picture that changes without showNetwork has to be added here.
    const velkor::ObjectEntry& work = m_model.workingCopy();
    return m_model.moduleText() + '|' + std::to_string(work.header.moduleCount) + '|' +
           std::to_string(work.network ? work.network->rukavIndex : -2) + '|' +
           std::to_string(work.header.hydraulicsDone);
}

void TForm3::fitZoneGridCaptions() {
    for (int c = 0; c < static_cast<int>(std::size(kGridColumns)); ++c)
        m_stringGrid1->setColumnWidth(c, kGridColumns[c]);
    const int columns = velkor::fitHeaderCaptions(m_stringGrid1);
    // The grid has no horizontal scroll bar, so its minimum width has to cover all columns and the
    // frame on both sides; otherwise the last column could be cut off with no way to reach it.
    m_stringGrid1->setMinimumWidth(columns + 2 * m_stringGrid1->frameWidth());
}

void TForm3::fitZoneGridCells() {
    int columns = 0;
    for (int c = 0; c < m_stringGrid1->columnCount(); ++c) {
        QFont font = m_stringGrid1->font();
        // The delegate paints the count column in bold, which is wider, so the text is measured in
        // the same weight.
        font.setBold(c == kCountColumn);
        // The text, the cell's inset on both sides, and the style's text margin, which the item view
        // takes on both sides twice (once laying the cell out, once drawing its text), the grid line.
        const int margin =
            m_stringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_stringGrid1) + 1;
        // For a text of 100 pixels and a margin of 3 this gives 100 + 2 * (3 + 6) + 1 = 119, so a
        // column of 101 pixels is widened to 119.
        const int needed = QFontMetrics(font).horizontalAdvance(m_stringGrid1->item(0, c)->text()) +
                           2 * (kCellInset + 2 * margin) + 1;
        // Columns only grow here. One that was widened for a long value keeps its width when a
        // shorter value follows, so the grid does not change its layout with every calculation.
        if (m_stringGrid1->columnWidth(c) < needed)
            m_stringGrid1->setColumnWidth(c, needed);
        columns += m_stringGrid1->columnWidth(c);
    }
    m_stringGrid1->setMinimumWidth(columns + 2 * m_stringGrid1->frameWidth());
}

void TForm3::showSectionsTab(bool shown) {
    const int index = tabIndex(EditorTab::Sections);
    // showModel calls this on every refresh; without the early return a screen reader would be
    // told each time that the tab has appeared or gone.
    if (m_pageControl1->isTabVisible(index) == shown)
        return;
    m_pageControl1->setTabVisible(index, shown);
    // The tab bar's child of the tab appears or goes, and its invisible state changes with it.
    QTabBar* bar = m_pageControl1->tabBar();
    QAccessibleEvent appearance(bar, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    appearance.setChild(index);
    QAccessible::updateAccessibility(&appearance);
    // A state change event names the states that have changed, not their new values, so invisible
    // is set both when the tab is shown and when it is hidden.
    QAccessible::State invisible;
    invisible.invisible = true;
    QAccessibleStateChangeEvent state(bar, invisible);
    state.setChild(index);
    QAccessible::updateAccessibility(&state);
}

void TForm3::rememberSizeIn(QSize& size) {
    // Only the address is kept, and done writes the window's size through it, so the caller's
    // QSize has to live until the window is closed. An invalid size, such as a default QSize,
    // leaves the default size of the constructor in place.
    m_rememberedSize = &size;
    if (size.isValid())
        velkor::centreOnScreen(this, size);
}

void TForm3::done(int result) {
    // Save, exit and Esc all close the window through this override, so the size is stored
    // whichever way the window is left. Without a call of rememberSizeIn there is nowhere to store
    // it and it is dropped.
    if (m_rememberedSize != nullptr)
        *m_rememberedSize = size();
    QDialog::done(result);
}

void TForm3::showNetwork() {
    // Clearing the tree changes its selection. With the flag set TreeView1Change ignores that, so
    // the model's own selection survives and can be restored once the items are back.
    m_showing = true;
    m_treeView1->clear();
    const auto& nodes = m_model.networkTab().nodes();
    // Remembers which sections the tree was built from, so that SpeedButton8Click can tell whether
    // the tree still fits.
    m_shownSections.clear();
    for (const auto& node : nodes)
        m_shownSections.push_back(node.section);
    // Works as a stack, for nodes that come parent first and at most one level deeper than the
    // node before. For the depths 0, 1, 2, 1 the last node cuts the stack to one entry, the root,
    // and becomes its second child. A skipped level would make resize add a null parent.
    std::vector<QTreeWidgetItem*> parents; // the last item of every depth
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto depth = static_cast<std::size_t>(nodes[i].depth);
        parents.resize(depth);
        auto* item = depth == 0 || parents.empty() ? new QTreeWidgetItem(m_treeView1)
                                                   : new QTreeWidgetItem(parents.back());
        item->setText(0, velkor::qtText(nodes[i].text));
        item->setToolTip(0, item->text(0));
        // The node's index is the link from an item back to the model. It holds only as long as
        // the model's node list keeps its order, which is why a changed network needs this method
        // and not just showTreeTexts.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        parents.push_back(item);
    }
    m_treeView1->expandAll();
    // The column gets its width before scrollTreeToCurrent reads the header's length further down.
    fitTreeColumn();
    // The selection comes from the model, not from the old tree, so a selection that a command has
    // moved to another node is shown as well. expandAll has already opened the branches above it.
    if (const auto selected = m_model.networkTab().selected()) {
        QTreeWidgetItemIterator it(m_treeView1);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toULongLong() == *selected) {
                m_treeView1->setCurrentItem(*it);
                break;
            }
    }
    m_showing = false;
    // Both calls follow the restored selection: the tree scrolls to it, and the schematic
    // highlights its section.
    scrollTreeToCurrent();
    showSchematic();
}

void TForm3::showSchematic(bool withFault) {
    velkor::SchematicOptions options = velkor::schematicOptions(m_model);
    // Right after a calculation the part at fault is shown in red; otherwise, and once the user has
    // changed anything, the chosen section is drawn in the selection colour.
    if (!withFault)
        options.highlight = {};
    // A fault to be shown comes first; the chosen section is highlighted only when the options
    // name neither the battery nor a section. With withFault false they have just been cleared, so
    // the choice is always the one considered.
    const auto selected = m_model.networkTab().selected();
    if (!options.highlight.battery && !options.highlight.section && selected) {
        options.highlight.section = m_model.networkTab().nodes()[*selected].section;
        options.highlightColour = m_schematic1->selectionColour();
    }
    m_schematic1->setNetwork(&m_model.workingCopy(), &m_model.state(), options);
    // Recorded with every drawing, so the comparison in showSchematicIfChanged is made against
    // what is really on the screen.
    m_schematicShown = schematicState();
}

// A section chosen on the picture (which has highlighted it) selects its node in the tree, as a click
// on the tree would.
void TForm3::Schematic1Click(const velkor::SectionRecord* section) {
    // The node is found by the address of its section record, so the pointer has to come from the
    // model's current network. When no node matches, the selection stays as it was.
    const auto& nodes = m_model.networkTab().nodes();
    for (QTreeWidgetItemIterator it(m_treeView1); *it; ++it) {
        const auto node = static_cast<std::size_t>((*it)->data(0, Qt::UserRole).toULongLong());
        if (node < nodes.size() && nodes[node].section == section) {
            // Making the item current runs TreeView1Change, which tells the model of the selection
            // as usual. The flag only keeps it from highlighting the section again and from
            // scrolling, which is done here once the choice is complete.
            m_choosingOnSchematic = true;
            m_treeView1->setCurrentItem(*it);
            m_choosingOnSchematic = false;
            scrollTreeToCurrent();
            return;
        }
    }
}

void TForm3::focusRequestedBox() {
    // Meant to be the last step of a handler: a showModel after it could set the box's text and
    // lose the selection. Selecting the whole text lets the user type a new value straight over
    // the old one. Without a requested box the focus stays where it is.
    if (const auto box = m_model.focusedBox()) {
        QLineEdit* edit = m_boxes[static_cast<std::size_t>(*box)];
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

// --- Handlers ----------------------------------------------------------------------------------------

void TForm3::BoxChange(EditorBox box) {
    if (m_showing)
        return;
    // The model gets every keystroke and the whole window is then shown from it, so results that
    // depend on the box follow at once. Passing the box lets showModel treat its caret separately.
    m_model.setText(box, m_boxes[static_cast<std::size_t>(box)]->text().toStdString());
    showModel(box);
}

void TForm3::ComboBox2Change(int index) {
    if (m_showing)
        return;
    m_model.chooseModule(index);
    showModel();
}

void TForm3::DateTimePicker1Change() {
    if (m_showing)
        return;
    const QDate date = m_dateTimePicker1->date();
    // The braces fill the model's date in the order day, month, year, the reverse of QDate's
    // constructor. showModel reads the fields by name.
    m_model.setContractDate({date.day(), date.month(), date.year()});
}

void TForm3::CheckBox1Click(bool checked) {
    if (m_showing)
        return;
    m_model.setAutomaticMode(checked);
}

void TForm3::PageControl1Change(int index) {
    if (m_showing)
        return;
    // The model has the last word on the tab: showModel sets the control to the model's current
    // tab, so a change the model does not take over is turned back.
    m_model.setCurrentTab(static_cast<EditorTab>(index));
    showModel();
}

void TForm3::UpDown1Click(bool up) {
    if (up)
        m_model.moduleCountUp();
    else
        m_model.moduleCountDown();
    showModel();
}

namespace {

// The keys of the window's undo and redo.
bool isUndoRedoKey(const QKeyEvent* event) {
    // The keypad flag is masked out so that it does not spoil the comparison. The other modifiers
    // have to match exactly: Ctrl+Z and Ctrl+Shift+Z count and so does Ctrl+Y, but Ctrl+Alt+Z does
    // not. The set has to agree with the first three entries in buildKeys.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Z &&
            (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) ||
           (event->key() == Qt::Key_Y && mods == Qt::ControlModifier);
}

} // namespace

void TForm3::buildKeys() {
    const struct {
        QKeySequence keys;
        void (TForm3::*handler)();
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm3::Undo1Click},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm3::Redo1Click},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm3::Redo1Click},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &TForm3::Save1Click},
        {QKeySequence(Qt::CTRL | Qt::Key_P), &TForm3::Print1Click},
    };
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.keys, this);
        // The keys work wherever the focus is in this window, not just when the dialog itself has
        // it.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, k.handler);
    }
    // Shift+Tab reaches Qt as Backtab on many platforms, so the backward step is listed with both
    // keys.
    const struct {
        QKeySequence keys;
        int step;
    } tabKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& k : tabKeys) {
        auto* shortcut = new QShortcut(k.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The step is copied for the lambda, since k refers to a local table that is gone by the
        // time the key is pressed.
        const int step = k.step;
        connect(shortcut, &QShortcut::activated, this, [this, step] { switchTab(step); });
    }
    // The boxes keep their own undo of the last typing from taking the window's keys.
    for (QLineEdit* box : m_boxes)
        box->installEventFilter(this);
    // The date box has an inner editor state of its own and the grid needs its Enter handled, so
    // both get the filter beside the plain boxes.
    m_dateTimePicker1->installEventFilter(this);
    m_stringGrid1->installEventFilter(this);
}

void TForm3::setToolTips() {
    // Runs before the first showModel, which replaces the hint of a read-only box by its value;
    // run later, it would put the hints back over the values.
    for (int i = 0; i < velkor::kEditorBoxCount; ++i)
        m_boxes[static_cast<std::size_t>(i)]->setToolTip(boxHint(static_cast<EditorBox>(i)));
    m_dateTimePicker1->setToolTip(QStringLiteral("Дата договора — стрелка открывает календарь"));
    m_comboBox1->setToolTip(QStringLiteral("Газовое огнетушащее вещество — всегда третье из справочника"));
    m_comboBox2->setToolTip(QStringLiteral("Тип модуля из справочника модулей"));
    m_upButton->setToolTip(QStringLiteral("Больше модулей"));
    m_downButton->setToolTip(QStringLiteral("Меньше модулей"));
    m_checkBox1->setToolTip(
        QStringLiteral("Подбирать площадь насадков по нормативному времени; без отметки — рассчитать время"));
    m_treeView1->setToolTip(QStringLiteral(
        "Участки сети — выбранный участок можно добавить, изменить, удалить, копировать ветвь"));
    m_stringGrid1->setToolTip(
        QStringLiteral("Зона и ее насадки — двойной щелчок или клавиша Ввод открывает параметры зоны"));
    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {
        {"SpeedButton8", "Рассчитать массу ГОТВ и количество модулей"},
        {"SpeedButton9", "Напечатать расчет массы в документ Word"},
        {"SpeedButton1", "Добавить участок после выбранного"},
        {"SpeedButton2", "Изменить выбранный участок или батарею"},
        {"SpeedButton3", "Удалить выбранный участок со всеми следующими"},
        {"SpeedButton7", "Гидравлический расчет сети"},
        {"SpeedButton10", "Напечатать гидравлический расчет в Word или в текстовый файл"},
        {"SpeedButton11", "Напечатать спецификацию оборудования"},
        {"BitBtn1", "Сохранить объект и закрыть редактор"},
        {"BitBtn2", "Закрыть редактор; при изменениях сети спросит о сохранении"},
    };
    for (const auto& b : buttons)
        findChild<QPushButton*>(QLatin1String(b.name))->setToolTip(QString::fromUtf8(b.hint));
}

void TForm3::switchTab(int step) {
    const int count = m_pageControl1->count();
    int index = m_pageControl1->currentIndex();
    for (int i = 0; i < count; ++i) {
        // Adding count before the remainder keeps the index from going negative: from tab 0 of 3,
        // a step of -1 gives (0 - 1 + 3) % 3 = 2. If tab 2 is hidden, the next turn tries 1. With
        // no other tab available the loop comes back to the current one and stops there.
        index = (index + step + count) % count;
        if (m_pageControl1->isTabVisible(index) && m_pageControl1->isTabEnabled(index)) {
            // This emits currentChanged, so PageControl1Change tells the model and refreshes the
            // window before the focus is looked at.
            m_pageControl1->setCurrentIndex(index);
            // The focus goes into the tab, as a click on its caption and Tab would take it.
            if (QWidget* page = m_pageControl1->currentWidget(); page && !page->isAncestorOf(focusWidget()))
                m_pageControl1->tabBar()->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TForm3::Undo1Click() {
    if (!m_model.undo()) {
        m_ui.beep();
        return;
    }
    // An undone step may have changed the network, so the tree is rebuilt before the other widgets
    // are shown. The focus goes last to the box the model names. With nothing to undo the window
    // stays untouched but for the beep.
    showNetwork();
    showModel();
    focusRequestedBox();
}

void TForm3::Redo1Click() {
    if (!m_model.redo()) {
        m_ui.beep();
        return;
    }
    showNetwork();
    showModel();
    focusRequestedBox();
}

void TForm3::Save1Click() {
    // Takes the same path as the button, so Ctrl+S also closes the editor when the save succeeds.
    BitBtn1Click();
}

void TForm3::Print1Click() {
    // The "Печать" of the tab shown: the hydraulic results on "Участки", the mass calculation elsewhere.
    QPushButton* print = m_model.currentTab() == EditorTab::Sections
                             ? findChild<QPushButton*>(QStringLiteral("SpeedButton10"))
                             : m_speedButton9;
    // The mass print button lies inside m_results and is disabled with it, but the one on the
    // sections tab does not, so the state of the results is asked separately. Going through click
    // runs the same handler as the mouse.
    if (print->isEnabled() && m_results->isEnabled())
        print->click();
    else
        m_ui.beep();
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter) {
        // A command button with the focus (a tool button of the schematic too) answers Enter itself.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        if (focused && focused->isEnabled() && focused->isVisible() &&
            (qobject_cast<QPushButton*>(focused) || qobject_cast<QToolButton*>(focused))) {
            focused->click();
            return;
        }
    }
    // Any other Enter is left to QDialog, which presses the default button and so saves; Esc ends
    // in reject and so in the exit handler.
    QDialog::keyPressEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Z and the redo keys in a box are the window's: the editor undoes whole steps.
    if (event->type() == QEvent::ShortcutOverride && isUndoRedoKey(static_cast<QKeyEvent*>(event))) {
        // An accepted ShortcutOverride would tell Qt that the box wants the key for itself.
        // Ignoring the event and stopping it here keeps the box from accepting it, so the key goes
        // on to the window's QShortcut.
        event->ignore();
        return true;
    }
    // Enter on the zone grid opens the zone parameters, as a double click does.
    if (watched == m_stringGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The event has to stop here as well: passed on, the Enter could reach the dialog and
            // press its default button, saving the object and closing the window.
            StringGrid1DblClick();
            return true;
        }
    }
    if (watched == m_treeView1 && event->type() == QEvent::KeyPress &&
        TreeView1KeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    // The arrow keys in the module count box move its up-down.
    if (watched == m_boxes[static_cast<std::size_t>(EditorBox::ModuleCount)] &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // While the results are disabled the arrow keys do nothing special and go on to the box,
        // so the count cannot be changed from the keyboard when the arrows are greyed.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_model.resultsEnabled()) {
            UpDown1Click(key == Qt::Key_Up);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::TreeView1Change() {
    if (m_showing)
        return;
    // An empty selection is passed on as no node at all; otherwise the index stored in the item
    // names the node. In both cases the selection is then read back from the model, so the picture
    // follows what the model has taken over.
    const QList<QTreeWidgetItem*> items = m_treeView1->selectedItems();
    if (items.isEmpty())
        m_model.networkTab().select(std::nullopt);
    else
        m_model.networkTab().select(
            static_cast<std::size_t>(items.front()->data(0, Qt::UserRole).toULongLong()));
    const auto selected = m_model.networkTab().selected();
    if (!m_choosingOnSchematic) {
        m_schematic1->setHighlighted(selected ? m_model.networkTab().nodes()[*selected].section : nullptr);
        scrollTreeToCurrent();
    }
}

void TForm3::SpeedButton1Click() {
    // The tab's model does the work and asks its questions through m_dialogs. The window is then
    // rebuilt from the model whether or not anything was added, which is harmless as the selection
    // is restored from there too.
    m_model.networkTab().addClick(m_dialogs);
    showNetwork();
    showModel();
}

void TForm3::SpeedButton2Click() {
    m_model.networkTab().editClick(m_dialogs);
    showNetwork();
    showModel();
}

void TForm3::SpeedButton3Click() {
    m_model.networkTab().deleteClick();
    showNetwork();
    showModel();
}

void TForm3::SpeedButton7Click() {
    // Only whether a result came back matters here; its figures are read from the model by
    // showModel.
    const bool ran = m_model.calculateHydraulics().has_value();
    // Must come before showModel. It draws with the fault marked and records the new state, so
    // showModel finds the picture up to date; the other way round, a changed state would first be
    // drawn without the fault.
    showSchematic(true);
    showModel();
    // The zone row shows the result, the discharge time: the focus goes there.
    if (ran)
        m_stringGrid1->setFocus(Qt::OtherFocusReason);
    // Comes after the grid has taken the focus, so a box that the model asks for wins over the
    // result row.
    focusRequestedBox();
}

void TForm3::SpeedButton8Click() {
    const bool valid = m_model.calculateMass();
    // A network kept from the file is not built again: its tree stands, its texts follow in showModel.
    bool sameTree = m_shownSections.size() == m_model.networkTab().nodes().size();
    // The remembered addresses are only compared, never followed, so it does not matter if the old
    // sections no longer exist. With equal lengths, one differing address is enough to rebuild the
    // tree; with different lengths the loop is not entered.
    for (std::size_t i = 0; sameTree && i < m_shownSections.size(); ++i)
        sameTree = m_shownSections[i] == m_model.networkTab().nodes()[i].section;
    if (!sameTree)
        showNetwork();
    showModel();
    // The button hides itself: the focus goes to the first result rather than to the tab bar.
    if (valid)
        m_boxes[static_cast<std::size_t>(EditorBox::TotalMass)]->setFocus(Qt::OtherFocusReason);
    focusRequestedBox();
}

void TForm3::SpeedButton9Click() {
    // The report talks to busy instead of m_ui, and wordDocumentOf tells it which file a chosen
    // name will lead to. finish comes after the handler has returned and before the window is
    // shown again.
    BusyUi busy(m_ui, this, wordDocumentOf);
    velkor::runHandler(busy, [&] {
        velkor::printMassCalculation(m_model.workingCopy(), velkor::massReportBoxes(m_model), busy);
    });
    busy.finish();
    showModel();
}

void TForm3::SpeedButton10Click() {
    BusyUi busy(m_ui, this, hydraulicDocumentOf);
    velkor::runHandler(busy, [&] {
        velkor::printHydraulicResults(m_model.workingCopy(), m_model.state(),
                                      velkor::hydraulicReportInputs(m_model), busy);
    });
    busy.finish();
    showModel();
}

// Only a name without any extension gets one: "mass" becomes "mass.docx", while "mass.rtf" stays.
// A dot inside the name counts as well, so "mass.v2" is taken to have the extension ".v2".
std::string TForm3::wordDocumentOf(const velkor::FileChoice& choice) {
    // Word saves a name without an extension as a .docx.
    return std::filesystem::path(choice.path).has_extension() ? choice.path : choice.path + ".docx";
}

// The file type decides, not the name: with the text type "net" becomes "net.txt" and "net.doc"
// becomes "net.doc.txt", and for other types the Word rule applies. The result has to match the
// name the report really writes.
std::string TForm3::hydraulicDocumentOf(const velkor::FileChoice& choice) {
    // The text report adds ".txt" to the name as chosen.
    return choice.filterIndex == velkor::kTextFileType ? choice.path + ".txt" : wordDocumentOf(choice);
}

void TForm3::StringGrid1DblClick() {
    // The model decides whether the dialog opens and supplies its data; the lambda only shows the
    // form and answers true when it was accepted. The form lives just for the call. Enter on the
    // grid comes here as well, through eventFilter.
    m_model.zoneGridDoubleClick([this](velkor::ZoneParamsDialogModel& dialog) {
        TForm10 form(dialog, m_ui, this);
        return form.exec() == QDialog::Accepted;
    });
    showModel();
}

void TForm3::BitBtn1Click() {
    // A successful save closes the window at once. Otherwise it stays open, is shown again from
    // the model, and the focus goes to the box the model names, if any.
    if (m_model.save()) {
        done(QDialog::Accepted);
        return;
    }
    showModel();
    focusRequestedBox();
}

void TForm3::BitBtn2Click() {
    if (m_model.close()) {
        // Leaving by the exit button can still hand over a result, for instance when the network
        // was saved on the way out; the caller then sees Accepted. It should judge by the return
        // code, not by the button pressed.
        done(m_model.hasResult() ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    showModel();
    focusRequestedBox();
}

void TForm3::reject() {
    // QDialog calls reject for Esc and for the title bar's close button, so both ask the model as
    // the exit button does. The base class is not called: the handler ends the dialog through
    // done, or leaves it open when the model does not agree to close.
    BitBtn2Click();
}

// --- The equipment list and the tree's keys and menu -------------------------------------------------

void TForm3::SpeedButton11Click() {
    // Named as the hydraulic results are: a Word document, or the chosen name with ".txt".
    BusyUi busy(m_ui, this, hydraulicDocumentOf);
    // Works as the other two print handlers do, but with its own inputs, which are gathered from
    // the model when the button is pressed.
    velkor::runHandler(busy, [&] {
        velkor::printPartsList(m_model.workingCopy(), m_model.state(), velkor::partsReportInputs(m_model),
                               busy);
    });
    busy.finish();
    showModel();
}

void TForm3::buildTreePopup() {
    m_popupMenu1 = new QMenu(m_treeView1);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_popupMenu1->setAccessibleName(QStringLiteral("Участки"));
    const struct {
        const char* objectName;
        QString text;
        QKeySequence keys;
        velkor::TreeKey key;
    } items[] = {
        {"Add1", QStringLiteral("&Добавить"), QKeySequence(Qt::Key_Insert), velkor::TreeKey::Insert},
        {"Edit1", QStringLiteral("&Изменить"), QKeySequence(Qt::Key_Enter), velkor::TreeKey::Enter},
        {"Delete1", QStringLiteral("&Удалить"), QKeySequence(Qt::Key_Delete), velkor::TreeKey::Delete},
        {"CopyBranch1", QStringLiteral("&Копировать ветвь"), QKeySequence::Copy, velkor::TreeKey::Copy},
        {"PasteBranch1", QStringLiteral("&Вставить ветвь"), QKeySequence::Paste, velkor::TreeKey::Paste},
    };
    for (const auto& item : items) {
        // The separator divides the commands for a single node from the two for a whole branch, so
        // Copy has to stay the first of the branch commands in the table.
        if (item.key == velkor::TreeKey::Copy)
            m_popupMenu1->addSeparator();
        QAction* action = m_popupMenu1->addAction(item.text);
        action->setObjectName(QLatin1String(item.objectName));
        // The keys are shown in the menu; the tree's own key handler runs them.
        action->setShortcut(item.keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        // Copied for the lambda, because item refers to the local table, which is gone when the
        // menu is used.
        const velkor::TreeKey key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { runTreeKey(key); });
    }
    m_treeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_treeView1, &QWidget::customContextMenuRequested, this, &TForm3::TreeView1ContextPopup);
    // The same filter serves two purposes here: it passes key presses to TreeView1KeyDown and
    // keeps the undo keys for the window.
    m_treeView1->installEventFilter(this);
}

// The tree's keys: Insert, Enter, Delete, Ctrl+C and Ctrl+V run the tab's commands.
bool TForm3::TreeView1KeyDown(QKeyEvent* event) {
    std::optional<velkor::TreeKey> key;
    // matches follows the platform's own key lists, so where Ctrl+Insert copies and Shift+Insert
    // pastes, these work too. The plain keys below are accepted only without modifiers, so such a
    // combination is not mistaken for Insert.
    if (event->matches(QKeySequence::Copy))
        key = velkor::TreeKey::Copy;
    else if (event->matches(QKeySequence::Paste))
        key = velkor::TreeKey::Paste;
    else if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Insert:
            key = velkor::TreeKey::Insert;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = velkor::TreeKey::Enter;
            break;
        case Qt::Key_Delete:
            key = velkor::TreeKey::Delete;
            break;
        default:
            break;
        }
    }
    // An unknown key is reported as not handled and goes on to the tree, which needs the arrow
    // keys and the letters for its own navigation.
    if (!key)
        return false;
    // The keys act on the node with the focus frame, which the tree may show before anything is selected.
    if (QTreeWidgetItem* current = m_treeView1->currentItem(); current != nullptr && !current->isSelected())
        current->setSelected(true);
    // By now a selection made just above has reached the model, since itemSelectionChanged runs
    // TreeView1Change directly, so the command acts on the node the user sees framed.
    runTreeKey(*key);
    return true;
}

// The context menu opens on the node under the mouse, its items enabled as the model allows.
void TForm3::TreeView1ContextPopup(const QPoint& pos) {
    // Selecting comes first because canCopy and canPaste below are to answer for the node under
    // the mouse. A click on empty space keeps the earlier selection, and the menu then applies to
    // that.
    if (QTreeWidgetItem* item = m_treeView1->itemAt(pos))
        m_treeView1->setCurrentItem(item);
    const velkor::NetworkTabModel& network = m_model.networkTab();
    m_popupMenu1->findChild<QAction*>(QStringLiteral("CopyBranch1"))->setEnabled(network.canCopy());
    m_popupMenu1->findChild<QAction*>(QStringLiteral("PasteBranch1"))->setEnabled(network.canPaste());
    // The position is given in the coordinates of the viewport, not of the tree widget. popup
    // returns at once; the chosen command runs later through the action's triggered signal.
    m_popupMenu1->popup(m_treeView1->viewport()->mapToGlobal(pos));
}

void TForm3::runTreeKey(velkor::TreeKey key) {
    // The common end of the menu and the keyboard. The tree is rebuilt after every command,
    // including a copy that leaves the network as it was, so no item with an outdated node index
    // remains.
    m_model.networkTab().treeKey(key, m_dialogs);
    showNetwork();
    showModel();
}
