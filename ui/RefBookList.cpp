// Reference-book list window: the base of the five list windows, which differ only by their data.
#include "ui/RefBookList.h"
#include "ui/Controls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Shows the rows of a RefBookListModel in a modal grid window; the model decides which buttons
// appear, which row is selected and whether the window may close. The constructor builds the
// widgets, fills the grid if the model was created, and widens the columns for their captions;
// run() then asks the model's guard before showing anything. Button handlers call the model and
// afterwards rebuild the grid with showGrid(), so the widgets hold no data of their own. Add and
// edit reach the derived class's runEditor() through editorRunner(). Leaving without saving goes
// through reject(), where the model can keep the window open.
constexpr int kToolbarHeight = 33;
constexpr int kToolButtonWidth = 105;
constexpr int kBottomHeight = 41;
constexpr int kRowHeight = 20;
constexpr int kCellMargin = 3; // the text keeps this distance from every side of its cell

// A font `pixels` high at the standard 96 dots per inch, in points so that it scales with the screen.
QFont gridFont(const QFont& base, int pixels) {
    QFont font = base;
    // For example, 16 pixels give 16 * 72 / 96 = 12 points; the fractional setter keeps 13 pixels
    // at 9.75 points.
    font.setPointSizeF(pixels * 72.0 / 96.0);
    return font;
}

// Data cells: cleared and drawn anew on a single line inside the cell shrunk by the margin, with the
// alignment the item carries (right-aligned, the first column left-aligned by default).
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style first draws the cell without its text (background and selection), then the text is
    // drawn by hand, because the style would apply its own margins.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text must be taken before it is cleared, or there would be nothing left to draw
        // below.
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style != nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // A 20-pixel row leaves the text at most 20 - 3 - 3 = 14 pixels of height.
        const QRect inner = opt.rect.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
        // The view uses one painter for many cells, so the font and pen set here must not leak
        // into the next one.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        painter->drawText(inner, static_cast<int>(opt.displayAlignment) | Qt::TextSingleLine,
                          opt.fontMetrics.elidedText(text, Qt::ElideRight, inner.width()));
        painter->restore();
    }
};

} // namespace

RefBookList::RefBookList(const velkor::RefBookListDef& def, const QString& objectName,
                         velkor::AppState& state, velkor::UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_model(def, state, ui), m_panel2(new QWidget(this)),
      m_speedButton1(new QToolButton(m_panel2)), m_speedButton2(new QToolButton(m_panel2)),
      m_speedButton3(new QToolButton(m_panel2)), m_stringGrid1(new QTableWidget(this)),
      m_panel1(new QWidget(this)), m_bitBtn1(new QPushButton(QStringLiteral("&Сохранить"), m_panel1)),
      m_bitBtn2(new QPushButton(QStringLiteral("&Выход"), m_panel1)) {
    setObjectName(objectName);
    setWindowTitle(velkor::qtText(def.caption));
    setModal(true);
    setSizeGripEnabled(def.resizable);

    // The toolbar: three flat buttons side by side; the model says which show and where "Изменить" sits.
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFixedHeight(kToolbarHeight);
    // Each button has its mnemonic, and its key in the grid: Insert, Enter or F2, Delete.
    const struct {
        QToolButton* button;
        const char* name;
        const char* text;
        const char* hint;
    } tools[] = {{m_speedButton1, "SpeedButton1", "&Добавить", "Добавить запись в справочник (Insert)"},
                 {m_speedButton2, "SpeedButton2", "&Изменить", "Изменить выбранную запись (Enter, F2)"},
                 {m_speedButton3, "SpeedButton3", "&Удалить", "Удалить выбранную запись (Delete)"}};
    for (const auto& t : tools) {
        t.button->setObjectName(QLatin1String(t.name));
        t.button->setText(QString::fromUtf8(t.text));
        t.button->setAccessibleName(QString::fromUtf8(t.text).remove(QLatin1Char('&')));
        t.button->setToolTip(QString::fromUtf8(t.hint));
        t.button->setAutoRaise(true);
        t.button->setFocusPolicy(Qt::TabFocus);
    }
    m_speedButton1->setGeometry(0, 0, kToolButtonWidth, kToolbarHeight);
    m_speedButton2->setGeometry(m_model.editButtonPlace() * kToolButtonWidth, 0, kToolButtonWidth,
                                kToolbarHeight);
    m_speedButton3->setGeometry(2 * kToolButtonWidth, 0, kToolButtonWidth, kToolbarHeight);
    m_panel2->setVisible(m_model.toolbarVisible());
    m_speedButton1->setVisible(m_model.addVisible());
    m_speedButton2->setVisible(m_model.editVisible());
    m_speedButton3->setVisible(m_model.deleteVisible());

    // The grid: the header row, then one row per listed record; whole rows are selected.
    m_stringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    m_stringGrid1->setAccessibleName(velkor::qtText(def.caption));
    m_stringGrid1->setFont(gridFont(font(), def.gridFontPixels));
    m_stringGrid1->setColumnCount(m_model.columnCount());
    m_stringGrid1->verticalHeader()->hide();
    m_stringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_stringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_stringGrid1->horizontalHeader();
    QFont bold = m_stringGrid1->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setFixedHeight(kRowHeight + 2);
    for (int c = 0; c < m_model.columnCount(); ++c)
        m_stringGrid1->setColumnWidth(c, def.columns[c].width);
    m_stringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stringGrid1->setShowGrid(true);
    m_stringGrid1->setWordWrap(false);
    m_stringGrid1->setItemDelegate(new CellDelegate(m_stringGrid1));

    // The bottom panel: "Сохранить" (default, Enter) and "Выход" (Esc) at its right.
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedHeight(kBottomHeight);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_bitBtn1->setAccessibleName(QStringLiteral("Сохранить"));
    m_bitBtn2->setAccessibleName(QStringLiteral("Выход"));
    m_bitBtn1->setToolTip(QStringLiteral("Записать справочник в файл и закрыть окно"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть окно; после изменений программа спросит, сохранить ли их"));
    // Enter presses the button with the focus ("Выход" too); elsewhere outside the grid "Сохранить".
    m_bitBtn1->setDefault(true);
    m_bitBtn2->setAutoDefault(true);
    m_bitBtn1->setVisible(m_model.saveVisible());
    auto* bottom = new QHBoxLayout(m_panel1);
    bottom->setContentsMargins(8, 6, 8, 6);
    bottom->addStretch(1);
    bottom->addWidget(m_bitBtn1);
    bottom->addWidget(m_bitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel2);
    layout->addWidget(m_stringGrid1, 1);
    layout->addWidget(m_panel1);

    if (def.resizable)
        resize(def.width, def.height);
    else
        setFixedSize(def.width, def.height);

    // Tab goes from the grid to the buttons in their order on the screen, left to right, top to bottom.
    m_stringGrid1->setTabKeyNavigation(false);
    setTabOrder(m_stringGrid1, m_speedButton1);
    setTabOrder(m_speedButton1, m_speedButton2);
    setTabOrder(m_speedButton2, m_speedButton3);
    setTabOrder(m_speedButton3, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    m_stringGrid1->installEventFilter(this);
    m_stringGrid1->setFocus();

    connect(m_speedButton1, &QToolButton::clicked, this, &RefBookList::SpeedButton1Click);
    connect(m_speedButton2, &QToolButton::clicked, this, &RefBookList::SpeedButton2Click);
    connect(m_speedButton3, &QToolButton::clicked, this, &RefBookList::SpeedButton3Click);
    connect(m_bitBtn1, &QPushButton::clicked, this, &RefBookList::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &RefBookList::BitBtn2Click);
    connect(m_stringGrid1, &QTableWidget::cellDoubleClicked, this, &RefBookList::StringGrid1DblClick);
    connect(m_stringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { StringGrid1SelectCell(row); });

    if (m_model.created())
        showGrid();
    fitCaptions(def);
}

void RefBookList::fitCaptions(const velkor::RefBookListDef& def) {
    const int columns = velkor::fitHeaderCaptions(m_stringGrid1);
    int given = 0;
    for (int c = 0; c < m_model.columnCount(); ++c)
        given += def.columns[c].width;
    if (columns <= given)
        return;
    // With columns given 300 in total but needing 340, a window defined 400 wide becomes 400 + 340
    // - 300 = 440.
    const int width = def.width + columns - given;
    // A resizable window only grows here; a fixed one needs new limits, since resize() cannot pass
    // them.
    if (def.resizable)
        resize(std::max(this->width(), width), height());
    else
        setFixedSize(width, def.height);
}

int RefBookList::run() {
    // The model shows the refusal when the set-up failed.
    if (!m_model.openingGuard())
        return QDialog::Rejected;
    return exec();
}

void RefBookList::showGrid() {
    const QSignalBlocker blocker(m_stringGrid1);
    const int rows = m_model.rowCount() - 1;
    m_stringGrid1->setRowCount(rows);
    QStringList captions;
    for (int c = 0; c < m_model.columnCount(); ++c)
        captions << velkor::qtText(m_model.cell(0, c));
    m_stringGrid1->setHorizontalHeaderLabels(captions);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_model.columnCount(); ++c) {
            auto* item = new QTableWidgetItem(velkor::qtText(m_model.cell(r + 1, c)));
            const bool right =
                (c > 0 || m_model.def().firstColumnRight) && !m_model.def().columns[c].alignLeft;
            item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            m_stringGrid1->setItem(r, c, item);
        }
    }
    m_stringGrid1->setCurrentCell(m_model.selectedRow() - 1, 0);
    m_stringGrid1->selectRow(m_model.selectedRow() - 1);
}

velkor::RefBookEditorRunner RefBookList::editorRunner() {
    return [this](velkor::RefBookEditorModel& model) {
        const bool confirmed = runEditor(model);
        // The keyboard comes back to the grid; not every window manager gives it back by itself.
        activateWindow();
        m_stringGrid1->setFocus(Qt::OtherFocusReason);
        return confirmed;
    };
}

bool RefBookList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_stringGrid1 && event->type() == QEvent::KeyPress &&
        StringGrid1KeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The grid's keys: Ctrl+Tab leaves it as Tab does; Insert, Enter or F2 and Delete run the toolbar's
// commands where the window shows them.
bool RefBookList::StringGrid1KeyDown(QKeyEvent* event) {
    if (velkor::ctrlTabLeavesGrid(m_stringGrid1, event))
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    std::optional<velkor::GridKey> key;
    switch (event->key()) {
    case Qt::Key_Insert:
        key = velkor::GridKey::Insert;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        key = velkor::GridKey::Enter;
        break;
    case Qt::Key_Delete:
        key = velkor::GridKey::Delete;
        break;
    default:
        return false;
    }
    if (!m_model.gridKey(*key, editorRunner()))
        return false;
    showGrid();
    return true;
}

void RefBookList::StringGrid1SelectCell(int row) {
    // Row -1 means that no cell is current; the model then keeps its last selection.
    if (row >= 0)
        m_model.selectRow(row + 1);
}

void RefBookList::SpeedButton1Click() {
    m_model.addClick(editorRunner());
    // The grid is rebuilt even when the editor was cancelled; the row to select comes from the
    // model, which may have moved it.
    showGrid();
}

void RefBookList::SpeedButton2Click() {
    m_model.editClick(editorRunner());
    showGrid();
}

void RefBookList::SpeedButton3Click() {
    m_model.deleteClick();
    showGrid();
}

void RefBookList::StringGrid1DblClick() {
    // The clicked cell is not passed on: the press has already made its row current, and so
    // selected it in the model.
    m_model.gridDoubleClick(editorRunner());
    showGrid();
}

void RefBookList::BitBtn1Click() {
    // A book that could not be written has been reported; the window stays open with its changes.
    if (m_model.saveClick())
        done(QDialog::Accepted);
}

void RefBookList::BitBtn2Click() {
    reject();
}

void RefBookList::reject() {
    if (!m_model.closeQuery())
        return;
    // The window can report Accepted even when it was left by "Выход" or Esc, if the model says it
    // closed that way. The base class is named explicitly because a plain reject() would call this
    // override again.
    if (m_model.closedOk())
        done(QDialog::Accepted);
    else
        QDialog::reject();
}
