// Main-inscription dialog: the organisation, stage, names and sheet of the documents' main inscription.
#include "ui/Ed_stamp.h"

#include "editor/TitleBlock.h"
#include "ui/Controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <iterator>

namespace {

constexpr int kButtonWidth = 100;
constexpr int kBoxWidth = 320;
// setMaxLength counts UTF-16 units and also cuts text already in the box. A hundred Cyrillic
// letters fit and become 200 bytes of UTF-8 when they go back to the model.
constexpr int kBoxLength = 100; // characters a box takes

// What each box holds, in the order of velkor::titleBlockFields().
constexpr const char* kFieldHints[] = {
    "Организация, выпускающая документы: графа основной надписи",
    "Стадия проектирования: П, Р и т. п.",
    "Фамилия разработчика: строка «Разраб.» основной надписи",
    "Фамилия проверившего: строка «Пров.» основной надписи",
    "Фамилия нормоконтролера: строка «Н. контр.» основной надписи",
    "Фамилия утвердившего: строка «Утв.» основной надписи",
};
// The constructor indexes the hints by field number, so a field added without a hint stops the
// build here instead of reading past the array. Only the count is checked; the order has to be
// kept by hand.
static_assert(std::size(kFieldHints) == velkor::kTitleBlockFields);

} // namespace

// The dialog keeps a reference to the model, which must outlive it. Values are read from the model
// once, here, and go back only in BitBtn1Click.
TEdStamp::TEdStamp(velkor::TitleBlockModel& model, QWidget* parent)
    : QDialog(parent), m_model(model),
      m_checkBox1(new QCheckBox(QStringLiteral("Спецификация на листах &A4 (по умолчанию A3)"), this)),
      m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
    setObjectName(QStringLiteral("EdStamp"));
    setWindowTitle(QStringLiteral("Основная надпись"));
    setModal(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setVerticalSpacing(8);
    const auto& fields = velkor::titleBlockFields();
    QWidget* previous = nullptr;
    // One index ties together the caption, the model's text, the hint, the grid row and the slot
    // in m_edits. Object names count from one: index 0 gives Label1 and Edit1.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(QString::fromUtf8(fields[i].caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* edit = new QLineEdit(velkor::qtText(m_model.text(i)), this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setMaxLength(kBoxLength);
        edit->setMinimumWidth(kBoxWidth);
        edit->setToolTip(QString::fromUtf8(kFieldHints[i]));
        velkor::labelBox(label, edit);
        layout->addWidget(label, static_cast<int>(i), 0);
        layout->addWidget(edit, static_cast<int>(i), 1);
        m_edits[i] = edit;
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    // The first free row under the boxes: six fields fill rows 0 to 5, the check box takes row 6
    // and the buttons row 7, across both columns.
    const int rows = static_cast<int>(fields.size());
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_checkBox1->setAccessibleName(QStringLiteral("Спецификация на листах A4"));
    m_checkBox1->setChecked(m_model.a4());
    m_checkBox1->setToolTip(QStringLiteral("Печатать спецификацию оборудования на листах A4 вместо A3"));
    layout->addWidget(m_checkBox1, rows, 1);
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setAccessibleName(m_bitBtn1->text());
    m_bitBtn1->setToolTip(
        QStringLiteral("Записать основную надпись в настройки пользователя и закрыть окно"));
    // Enter in a text box presses this button. The exit button has autoDefault off, so it does not
    // take over that role when it gets the focus.
    m_bitBtn1->setDefault(true);
    m_bitBtn1->setAutoDefault(true);
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_bitBtn2->setAccessibleName(m_bitBtn2->text());
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть окно, ничего не меняя"));
    m_bitBtn2->setAutoDefault(false);
    layout->addLayout(velkor::buttonRow(m_bitBtn1, m_bitBtn2, kButtonWidth), rows + 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // `previous` is now the last text box, so the Tab chain runs on from it to the check box and
    // the buttons.
    setTabOrder(previous, m_checkBox1);
    setTabOrder(m_checkBox1, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    m_edits[0]->setFocus();

    connect(m_bitBtn1, &QPushButton::clicked, this, &TEdStamp::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The model takes the typed values before the save is tried, so they stay in it even if the save
// fails; pressing the button again copies the boxes afresh.
void TEdStamp::BitBtn1Click() {
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        m_model.setText(i, m_edits[i]->text().toUtf8().toStdString());
    m_model.setA4(m_checkBox1->isChecked());
    // A file that cannot be written has been told; the dialog stays with what was typed.
    if (m_model.save())
        accept();
}
