// Object list window: the objects of the object file, edited one by one in the object editor.
#include "ui/Unit2.h"
#include "ui/Controls.h"

#include "editor/ObjectEditorModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 736;
constexpr int kHeight = 474;
constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 33;
constexpr int kRowHeight = 20;
constexpr int kLockWatchMs = 2000; // how often a list open to read only looks whether it was freed
constexpr int kColumnWidths[velkor::kObjectListColumns] = {129, 124, 232, 216};

// Shows the wait cursor while a command that may take a while on a large file (reading or writing the
// object file) runs, and paints first what is waiting to be painted, so that no window is left half drawn
// meanwhile. Only paintings are run: no click or timer gets in before the command.
class BusyCursor final {
public:
    BusyCursor() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Runs `show` with the usual cursor when a command's wait cursor is up: a message or a question that
// comes in the middle of the work waits for the user, not the other way round.
template <typename Show> auto withUsualCursor(Show show) {
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor == nullptr || cursor->shape() != Qt::WaitCursor)
        return show();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    return show();
}

// Cells whose text is wider than the cell show it whole in their tooltip.
class CellTipDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QStyle* style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (!text.isEmpty() && opt.fontMetrics.horizontalAdvance(text) > option.rect.width() - 2 * margin) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
};

} // namespace

// The program's interface as the list and its editor use it: every box and question with the usual
// cursor, also while the file is being read or written.
class ObjectListUi final : public velkor::ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;
    void message(const std::string& text) override {
        withUsualCursor([&] { m_ui.message(text); });
    }
    void warning(const std::string& text) override {
        withUsualCursor([&] { m_ui.warning(text); });
    }
    velkor::Answer ask(const std::string& text, bool withCancel) override {
        return withUsualCursor([&] { return m_ui.ask(text, withCancel); });
    }
    velkor::Answer askDefaultCancel(const std::string& text) override {
        return withUsualCursor([&] { return m_ui.askDefaultCancel(text); });
    }
    std::optional<velkor::FileChoice> chooseOpenFile(const velkor::FileDialogRequest& r) override {
        return withUsualCursor([&] { return m_ui.chooseOpenFile(r); });
    }
    std::optional<velkor::FileChoice> chooseSaveFile(const velkor::FileDialogRequest& r) override {
        return withUsualCursor([&] { return m_ui.chooseSaveFile(r); });
    }
};

// The grid's rows as the list model gives them: each cell's text is produced when the grid shows it, so
// a list of any length costs only the rows on the screen.
class ObjectListGrid final : public QAbstractTableModel {
public:
    ObjectListGrid(const velkor::ObjectListModel& list, QObject* parent)
        : QAbstractTableModel(parent), m_list(list) {
        for (const std::string& h : velkor::objectListHeader())
            m_header << velkor::qtText(h);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_list.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : velkor::kObjectListColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return velkor::qtText(m_list.cellText(index.row(), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_header.size())
            return m_header[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    // The list changed: every row is read again. Until then a painting reads the cells by their old
    // places, and a row past the list's end as empty.
    void refill() {
        beginResetModel();
        endResetModel();
    }

private:
    const velkor::ObjectListModel& m_list;
    QStringList m_header;
};

TForm2::TForm2(velkor::AppState& state, velkor::UserInterface& ui, EditorRunner runEditor, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<ObjectListUi>(ui)),
      m_model(state, *m_ui,
              [this, runEditor = std::move(runEditor)](velkor::ObjectEditorModel& editor) {
                  if (runEditor)
                      runEditor(editor, this);
              }),
      m_rows(new ObjectListGrid(m_model, this)), m_stringGrid1(new QTableView(this)),
      m_bitBtn1(new QPushButton(QStringLiteral("&Сохранить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Вы&ход"), this)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8(velkor::kObjectListCaption));
    setModal(true);
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);

    // The toolbar.
    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* toolbar = new QHBoxLayout(panel1);
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->setSpacing(2);
    struct Tool {
        const char* text;
        const char* hint;
        void (TForm2::*handler)();
    };
    const Tool tools[] = {
        {"&Добавить", "Добавить новый объект и открыть его в окне «Объект»", &TForm2::SpeedButton1Click},
        {"&Изменить", "Открыть выбранный объект в окне «Объект» (двойной щелчок по строке)",
         &TForm2::SpeedButton2Click},
        {"&Удалить", "Удалить выбранный объект из списка", &TForm2::SpeedButton3Click},
        {"&Копировать", "Копировать выбранный объект", &TForm2::SpeedButton4Click},
        {"&Вставить", "Вставить скопированный объект", &TForm2::SpeedButton5Click},
    };
    int number = 1;
    for (const Tool& t : tools) {
        auto* button = new QPushButton(QString::fromUtf8(t.text), panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(number++));
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
        button->setFixedSize(kButtonWidth, kButtonHeight);
        button->setAutoDefault(false);
        button->setToolTip(QString::fromUtf8(t.hint));
        button->setAccessibleDescription(QString::fromUtf8(t.hint));
        toolbar->addWidget(button);
        connect(button, &QPushButton::clicked, this, t.handler);
        m_tools.push_back(button);
    }
    toolbar->addStretch(1);

    // Opened to read only: why, and, once the other copy has closed the list, the offer to change it.
    m_readOnlyPanel = new QWidget(this);
    m_readOnlyPanel->setObjectName(QStringLiteral("ReadOnlyPanel"));
    auto* readOnly = new QHBoxLayout(m_readOnlyPanel);
    readOnly->setContentsMargins(4, 2, 4, 2);
    m_readOnlyLabel = new QLabel(m_readOnlyPanel);
    m_readOnlyLabel->setObjectName(QStringLiteral("ReadOnlyLabel"));
    m_readOnlyLabel->setWordWrap(true); // the window keeps its width
    m_reopenButton = new QPushButton(QStringLiteral("&Открыть для изменения"), m_readOnlyPanel);
    m_reopenButton->setObjectName(QStringLiteral("ReopenButton"));
    m_reopenButton->setAccessibleName(QStringLiteral("Открыть для изменения"));
    m_reopenButton->setToolTip(QStringLiteral("Прочитать файл заново и открыть список для изменения"));
    m_reopenButton->setAutoDefault(false);
    readOnly->addWidget(m_readOnlyLabel, 1);
    readOnly->addWidget(m_reopenButton);
    m_readOnlyPanel->hide();
    m_lockWatch = new QTimer(this);
    m_lockWatch->setInterval(kLockWatchMs);
    connect(m_lockWatch, &QTimer::timeout, this, &TForm2::showReadOnly);
    connect(m_reopenButton, &QPushButton::clicked, this, &TForm2::ReopenButtonClick);

    // The grid: one header row, whole rows selected, the header in bold on one line; its cells are read
    // from the list as they come into view.
    m_stringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    m_stringGrid1->setAccessibleName(QString::fromUtf8(velkor::kObjectListCaption));
    m_stringGrid1->setModel(m_rows);
    QFont bold = m_stringGrid1->horizontalHeader()->font();
    bold.setBold(true);
    m_stringGrid1->horizontalHeader()->setFont(bold);
    m_stringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_stringGrid1->horizontalHeader()->setHighlightSections(false);
    m_stringGrid1->verticalHeader()->setVisible(false);
    m_stringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_stringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    for (int c = 0; c < velkor::kObjectListColumns; ++c)
        m_stringGrid1->setColumnWidth(c, kColumnWidths[c]);
    m_stringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stringGrid1->setShowGrid(true);
    m_stringGrid1->setWordWrap(false);
    m_stringGrid1->setTabKeyNavigation(false);
    m_stringGrid1->installEventFilter(this); // Ctrl+Tab leaves the grid as Tab does
    m_stringGrid1->setItemDelegate(new CellTipDelegate(m_stringGrid1));

    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setAccessibleName(QStringLiteral("Сохранить"));
    m_bitBtn1->setToolTip(QStringLiteral("Записать список в файл объектов и закрыть окно"));
    m_bitBtn1->setDefault(true); // Enter confirms, Esc leaves (asking first when something changed)
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_bitBtn2->setAccessibleName(QStringLiteral("Выход"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть окно; после изменений программа спросит, сохранить ли их"));
    m_bitBtn2->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_bitBtn1);
    bottom->addWidget(m_bitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 8, 8);
    layout->addWidget(panel1);
    layout->addWidget(m_readOnlyPanel);
    layout->addWidget(m_stringGrid1, 1);
    layout->addLayout(bottom);

    connect(m_stringGrid1, &QTableView::doubleClicked, this, &TForm2::StringGrid1DblClick);
    connect(m_stringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TForm2::takeSelection);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TForm2::reject);

    // Tab follows the layout: the grid, then the buttons from left to right.
    QWidget* previous = m_stringGrid1;
    for (QWidget* next : {static_cast<QWidget*>(m_tools[0]), static_cast<QWidget*>(m_tools[1]),
                          static_cast<QWidget*>(m_tools[2]), static_cast<QWidget*>(m_tools[3]),
                          static_cast<QWidget*>(m_tools[4]), static_cast<QWidget*>(m_reopenButton),
                          static_cast<QWidget*>(m_bitBtn1), static_cast<QWidget*>(m_bitBtn2)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    FormCreate();
}

TForm2::~TForm2() = default;

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_stringGrid1 && event->type() == QEvent::KeyPress &&
        velkor::ctrlTabLeavesGrid(m_stringGrid1, static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TForm2::FormCreate() {
    {
        const BusyCursor busy;
        m_model.open();
    }
    fillGrid();
    showReadOnly();
}

void TForm2::showReadOnly() {
    setWindowTitle(velkor::qtText(m_model.caption()));
    const bool editing = m_model.editingAllowed();
    for (int i : {0, 2, 4}) // "Добавить", "Удалить", "Вставить"
        m_tools[static_cast<std::size_t>(i)]->setEnabled(editing);
    m_bitBtn1->setEnabled(editing);
    m_readOnlyPanel->setVisible(m_model.readOnly());
    if (!m_model.readOnly()) {
        m_lockWatch->stop();
        return;
    }
    const bool freed = m_model.lockFreed();
    m_readOnlyLabel->setText(velkor::qtText(freed ? velkor::kListFreedText : m_model.readOnlyText()));
    m_reopenButton->setVisible(freed);
    if (freed)
        m_lockWatch->stop();
    else if (!m_lockWatch->isActive())
        m_lockWatch->start();
}

void TForm2::ReopenButtonClick() {
    {
        const BusyCursor busy;
        m_model.reopenForChange();
    }
    fillGrid();
    showReadOnly();
    m_stringGrid1->setFocus();
}

int TForm2::execGuarded() {
    if (!m_model.openingGuard())
        return QDialog::Rejected;
    return exec();
}

void TForm2::fillGrid() {
    // Read first: making a row the grid's current one hands that row back to the model as the selection.
    const int row = m_model.selectedRow();
    m_rows->refill();
    const QModelIndex selected = m_rows->index(row, 0);
    m_stringGrid1->setCurrentIndex(selected);
    m_stringGrid1->selectRow(row);
    m_stringGrid1->scrollTo(selected);
}

void TForm2::takeSelection() {
    const QModelIndex current = m_stringGrid1->currentIndex();
    if (current.isValid())
        m_model.selectRow(current.row());
}

void TForm2::SpeedButton1Click() {
    m_model.addClick();
    fillGrid();
}

void TForm2::SpeedButton2Click() {
    takeSelection();
    m_model.changeClick();
    fillGrid();
}

void TForm2::SpeedButton3Click() {
    takeSelection();
    m_model.deleteClick();
    fillGrid();
}

void TForm2::SpeedButton4Click() {
    takeSelection();
    m_model.copyClick();
}

void TForm2::SpeedButton5Click() {
    m_model.pasteClick();
    fillGrid();
}

void TForm2::StringGrid1DblClick() {
    SpeedButton2Click();
}

void TForm2::BitBtn1Click() {
    // A file that cannot be written keeps the window open with its changes; the message has been shown.
    if (!save())
        return;
    m_closing = true;
    accept();
}

bool TForm2::save() {
    const BusyCursor busy;
    return m_model.saveClick();
}

void TForm2::reject() {
    if (m_closing) {
        QDialog::reject();
        return;
    }
    bool close = false;
    {
        const BusyCursor busy; // the question is asked with the usual cursor, the save runs under this one
        close = m_model.closeQuery();
    }
    if (!close)
        return;
    m_closing = true;
    QDialog::reject();
}
