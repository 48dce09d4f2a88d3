// Battery dialog: the module type and count of the battery, and the choice of its high-pressure hose.
#include "ui/Ed_batarey.h"

#include "editor/NetworkTabModel.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Shows the battery's module type and count, which cannot be edited here, and lets the user pick a
// hose. The constructor fills the boxes from the model before it connects any signal; from then on
// each new choice goes to chooseHose at once, and "Сохранить" calls save, which decides whether
// the dialog may close as accepted. The model is held by reference and must outlive the dialog.
constexpr int kBoxWidth = 260; // the boxes hold a module type name and a hose name
} // namespace

TEdBatarey::TEdBatarey(velkor::BatareyDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_label1(new QLabel(QStringLiteral("Тип балона:"), this)),
      m_edit1(new QLineEdit(this)), m_label2(new QLabel(QStringLiteral("Кол-во:"), this)),
      m_edit2(new QLineEdit(this)), m_label3(new QLabel(QStringLiteral("Рукав высокого давления:"), this)),
      m_comboBox1(new QComboBox(this)), m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
    setObjectName(QStringLiteral("EdBatarey"));
    setWindowTitle(velkor::qtText(velkor::kBatareyCaption));
    setModal(true);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // labelBox reads the label's text for the accessible name, so the labels must have their
    // captions by now.
    velkor::labelBox(m_label1, m_edit1);
    velkor::labelBox(m_label2, m_edit2);
    velkor::labelBox(m_label3, m_comboBox1);

    // The module type and count belong to the object: shown here, changed in the object editor.
    m_edit1->setReadOnly(true);
    // Read-only rather than disabled: the boxes still take the focus, so their text can be
    // selected and copied, and they keep a place in the tab order.
    m_edit2->setReadOnly(true);
    m_edit1->setText(velkor::qtText(model.moduleTypeText()));
    m_edit2->setText(velkor::qtText(model.moduleCountText()));
    m_edit1->setMinimumWidth(kBoxWidth);
    m_comboBox1->setMinimumWidth(kBoxWidth);
    {
        // The first addItem makes item 0 current by itself. Blocked signals keep that passing
        // choice from being reported as the user's, even if the connections are moved above this
        // block.
        const QSignalBlocker blocker(m_comboBox1);
        for (const std::string& hose : model.hoseItems())
            m_comboBox1->addItem(velkor::qtText(hose));
        // The position counts in the order of hoseItems, so the items must be added unsorted and
        // unfiltered; a position of -1 leaves no hose chosen.
        m_comboBox1->setCurrentIndex(model.hosePosition());
    }
    // "Выход" keeps the auto-default a push button gets inside a dialog, so Enter presses it while
    // it has the focus.
    m_bitBtn1->setDefault(true);

    auto* boxes = new QGridLayout;
    boxes->addWidget(m_label1, 0, 0);
    boxes->addWidget(m_edit1, 0, 1);
    boxes->addWidget(m_label2, 1, 0);
    boxes->addWidget(m_edit2, 1, 1);
    boxes->addWidget(m_label3, 2, 0);
    boxes->addWidget(m_comboBox1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bitBtn1);
    buttons->addWidget(m_bitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Top to bottom; the dialog opens on the hose, its only choice.
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_comboBox1);
    setTabOrder(m_comboBox1, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    m_comboBox1->setFocus();

    connect(m_comboBox1, &QComboBox::currentIndexChanged, this, &TEdBatarey::ComboBox1Change);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TEdBatarey::BitBtn1Click);
    // Closes without save; a hose picked before that has already been passed to chooseHose.
    connect(m_bitBtn2, &QPushButton::clicked, this, &TEdBatarey::reject);
    m_edit1->setToolTip(QStringLiteral("Тип модуля объекта — меняется на вкладке «Объект»"));
    m_edit2->setToolTip(QStringLiteral("Количество модулей объекта — меняется на вкладке «Объект»"));
    m_comboBox1->setToolTip(QStringLiteral("Рукав высокого давления из справочника рукавов"));
    m_bitBtn1->setToolTip(QStringLiteral("Принять батарею"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть без изменений"));
    // Comes last because the dialog's size is measured from its finished contents.
    velkor::centreOnScreen(this);
}

void TEdBatarey::ComboBox1Change(int index) {
    m_model.chooseHose(index);
}

// The dialog closes as accepted only when the model reports success; otherwise it stays open with
// the choice unchanged.
void TEdBatarey::BitBtn1Click() {
    if (m_model.save())
        accept();
    else
        m_comboBox1->setFocus(); // the hose is the dialog's only choice
}
