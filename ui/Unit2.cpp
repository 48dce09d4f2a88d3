// Object list window: the objects of the object file, edited one by one in the object editor.
#include "ui/Unit2.h"
#include "ui/Controls.h"

#include "editor/ObjectEditorModel.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 736;
constexpr int kHeight = 474;
constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 33;
constexpr int kRowHeight = 20;
constexpr int kColumnWidths[velkor::kObjectListColumns] = {129, 124, 232, 216};

} // namespace

TForm2::TForm2(velkor::AppState& state, velkor::UserInterface& ui, EditorRunner runEditor, QWidget* parent)
    : QDialog(parent), m_model(state, ui,
                               [this, runEditor = std::move(runEditor)](velkor::ObjectEditorModel& editor) {
                                   if (runEditor)
                                       runEditor(editor, this);
                               }),
      m_stringGrid1(new QTableWidget(this)), m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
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
        {"Добавить", nullptr, &TForm2::SpeedButton1Click},
        {"Изменить", nullptr, &TForm2::SpeedButton2Click},
        {"Удалить", nullptr, &TForm2::SpeedButton3Click},
        {"Копировать", "Копировать выбранный объект", &TForm2::SpeedButton4Click},
        {"Вставить", "Вставить скопированный объект", &TForm2::SpeedButton5Click},
    };
    int number = 1;
    for (const Tool& t : tools) {
        auto* button = new QPushButton(QString::fromUtf8(t.text), panel1);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(number++));
        button->setFixedSize(kButtonWidth, kButtonHeight);
        button->setAutoDefault(false);
        if (t.hint != nullptr) {
            button->setToolTip(QString::fromUtf8(t.hint));
            button->setAccessibleDescription(QString::fromUtf8(t.hint));
        }
        toolbar->addWidget(button);
        connect(button, &QPushButton::clicked, this, t.handler);
    }
    toolbar->addStretch(1);

    // The grid: one header row, whole rows selected, the header in bold on one line.
    m_stringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    m_stringGrid1->setAccessibleName(QString::fromUtf8(velkor::kObjectListCaption));
    m_stringGrid1->setColumnCount(velkor::kObjectListColumns);
    QStringList header;
    for (const std::string& h : velkor::objectListHeader())
        header << velkor::qtText(h);
    m_stringGrid1->setHorizontalHeaderLabels(header);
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

    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setDefault(true); // Enter confirms, Esc leaves (asking first when something changed)
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_bitBtn2->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_bitBtn1);
    bottom->addWidget(m_bitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 8, 8);
    layout->addWidget(panel1);
    layout->addWidget(m_stringGrid1, 1);
    layout->addLayout(bottom);

    connect(m_stringGrid1, &QTableWidget::cellDoubleClicked, this, &TForm2::StringGrid1DblClick);
    connect(m_stringGrid1, &QTableWidget::currentCellChanged, this, &TForm2::takeSelection);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TForm2::reject);

    FormCreate();
}

void TForm2::FormCreate() {
    m_model.open();
    fillGrid();
}

int TForm2::execGuarded() {
    if (!m_model.openingGuard())
        return QDialog::Rejected;
    return exec();
}

void TForm2::fillGrid() {
    const QSignalBlocker blocker(m_stringGrid1);
    m_stringGrid1->setRowCount(m_model.rowCount());
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const velkor::ObjectListRow row = m_model.row(r);
        for (int c = 0; c < velkor::kObjectListColumns; ++c) {
            auto* item = new QTableWidgetItem(velkor::qtText(row[static_cast<std::size_t>(c)]));
            m_stringGrid1->setItem(r, c, item);
        }
    }
    m_stringGrid1->setCurrentCell(m_model.selectedRow(), 0);
    m_stringGrid1->selectRow(m_model.selectedRow());
}

void TForm2::takeSelection() {
    if (m_stringGrid1->currentRow() >= 0)
        m_model.selectRow(m_stringGrid1->currentRow());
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
    if (!m_model.saveClick())
        return;
    m_closing = true;
    accept();
}

void TForm2::reject() {
    if (!m_closing && !m_model.closeQuery())
        return;
    m_closing = true;
    QDialog::reject();
}
