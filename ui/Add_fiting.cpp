// Fitting dialog: the type and count of one fitting entry of a section, and the zone of a nozzle.
#include "ui/Add_fiting.h"

#include "editor/NetworkTabModel.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
constexpr int kLabelWidth = 90;  // the label column, so the strip's box lines up with the boxes above
constexpr int kBoxWidth = 220;   // the type and zone lists
constexpr int kCountLength = 50; // characters of the count box
} // namespace

// Builds the widgets, fills them from the model, and only then connects the handlers that write
// edits back to it. The model is held by reference and must outlive the dialog. Members are
// initialised in the order the header declares them, so each panel has to stay declared before the
// widgets that take it as parent.
TAddFiting::TAddFiting(velkor::FitingDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_panel1(new QFrame(this)),
      m_label1(new QLabel(QStringLiteral("Тип фитинга:"), m_panel1)), m_comboBox1(new QComboBox(m_panel1)),
      m_label2(new QLabel(QStringLiteral("Кол-во:"), m_panel1)), m_edit1(new QLineEdit(m_panel1)),
      m_panel2(new QFrame(this)), m_label3(new QLabel(QStringLiteral("Зона:"), m_panel2)),
      m_comboBox2(new QComboBox(m_panel2)), m_panel3(new QFrame(this)),
      m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"), m_panel3)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), m_panel3)) {
    setObjectName(QStringLiteral("AddFiting"));
    setWindowTitle(velkor::qtText(velkor::kFitingCaption));
    setModal(true);

    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel3->setObjectName(QStringLiteral("Panel3"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_comboBox2->setObjectName(QStringLiteral("ComboBox2"));
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    m_panel2->setAccessibleName(QStringLiteral("Зона"));
    velkor::labelBox(m_label1, m_comboBox1);
    velkor::labelBox(m_label2, m_edit1);
    velkor::labelBox(m_label3, m_comboBox2);

    // The type and zone lists take only a choice from their items.
    m_comboBox1->setEditable(false);
    m_comboBox2->setEditable(false);
    m_comboBox1->setMinimumWidth(kBoxWidth);
    m_comboBox2->setMinimumWidth(kBoxWidth);
    // The limit holds for typed and pasted text and for setText() alike.
    m_edit1->setMaxLength(kCountLength);
    for (QLabel* label : {m_label1, m_label2, m_label3})
        label->setMinimumWidth(kLabelWidth);
    {
        // The first item added becomes current by itself, before the model's position is set.
        // Neither step may look like a user's choice, so the signals are blocked while the lists
        // fill.
        const QSignalBlocker types(m_comboBox1);
        const QSignalBlocker zones(m_comboBox2);
        for (const std::string& type : model.typeItems())
            m_comboBox1->addItem(velkor::qtText(type));
        m_comboBox1->setCurrentIndex(model.typePosition());
        for (const std::string& zone : model.zoneItems())
            m_comboBox2->addItem(velkor::qtText(zone));
        m_comboBox2->setCurrentIndex(model.zonePosition());
    }
    // Edit1Change is not connected yet, so showing the model's text does not send it back to the
    // model.
    m_edit1->setText(velkor::qtText(model.countText()));
    // Enter in the count box presses this button.
    m_bitBtn1->setDefault(true);

    auto* upper = new QGridLayout(m_panel1);
    upper->addWidget(m_label1, 0, 0);
    upper->addWidget(m_comboBox1, 0, 1);
    upper->addWidget(m_label2, 1, 0);
    upper->addWidget(m_edit1, 1, 1);
    upper->setColumnStretch(1, 1);
    // The strip has a grid of its own and shares no columns with the one above; the common minimum
    // label width is what keeps the boxes aligned.
    auto* strip = new QGridLayout(m_panel2);
    strip->setContentsMargins(9, 0, 9, 6);
    strip->addWidget(m_label3, 0, 0);
    strip->addWidget(m_comboBox2, 0, 1);
    strip->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout(m_panel3);
    buttons->addStretch(1);
    buttons->addWidget(m_bitBtn1);
    buttons->addWidget(m_bitBtn2);
    // No spacing between the parts: hiding the strip makes the dialog shorter by the strip's height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel1);
    layout->addWidget(m_panel2);
    layout->addWidget(m_panel3);
    // Ties the dialog to its size hint: the user cannot resize it, and it follows when the strip
    // is hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_comboBox1, m_edit1);
    setTabOrder(m_edit1, m_comboBox2);
    setTabOrder(m_comboBox2, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    m_comboBox1->setFocus();

    connect(m_comboBox1, &QComboBox::currentIndexChanged, this, &TAddFiting::ComboBox1Change);
    connect(m_edit1, &QLineEdit::textChanged, this, &TAddFiting::Edit1Change);
    connect(m_comboBox2, &QComboBox::currentIndexChanged, this, &TAddFiting::ComboBox2Change);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TAddFiting::BitBtn1Click);
    // Closes without calling save(). The handlers have already passed the edits to the model by
    // then, so a caller has to go by the dialog's result.
    connect(m_bitBtn2, &QPushButton::clicked, this, &TAddFiting::reject);
    // Sets the strip for the initial type, and comes before the centring so that the dialog is
    // placed by its final size.
    showZoneStrip();
    m_comboBox1->setToolTip(QStringLiteral("Тип фитинга из справочника фитингов"));
    m_edit1->setToolTip(QStringLiteral("Количество таких фитингов на участке, целое число"));
    m_comboBox2->setToolTip(QStringLiteral("Зона, в которую подает ГОТВ насадок"));
    m_bitBtn1->setToolTip(QStringLiteral("Принять фитинг"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть без изменений"));
    velkor::centreOnScreen(this);
}

// The model alone decides whether the strip is shown; this runs once at construction and again
// after each change of type.
void TAddFiting::showZoneStrip() {
    m_panel2->setVisible(m_model.zoneStripVisible());
    adjustSize();
}

void TAddFiting::ComboBox1Change(int index) {
    // The model must learn the type first, because showZoneStrip() asks it about the strip.
    m_model.chooseType(index);
    showZoneStrip();
}

void TAddFiting::Edit1Change(const QString& text) {
    m_model.setCountText(text.toStdString());
    // The model may keep something other than what was typed, so its text is read back and the box
    // is rewritten only if they differ. Should it keep "12" of "12a", the box returns to "12".
    // Unneeded rewrites are avoided because setText() moves the caret to the end.
    const QString kept = velkor::qtText(m_model.countText());
    if (kept != text) {
        // Without the blocker the correction would raise textChanged and enter this handler again.
        const QSignalBlocker blocker(m_edit1);
        m_edit1->setText(kept);
    }
}

void TAddFiting::ComboBox2Change(int index) {
    m_model.chooseZone(index);
}

void TAddFiting::BitBtn1Click() {
    // The dialog closes as accepted only when the model saves; otherwise it stays open with the
    // entries as they are.
    if (m_model.save()) {
        accept();
        return;
    }
    // Read after the failed save() to find the box that needs attention.
    switch (m_model.focus()) {
    case velkor::DialogBox::Zone:
        m_comboBox2->setFocus();
        break;
    // Every answer except Zone leads to the count box, whose text is selected so that typing
    // replaces it.
    default:
        m_edit1->setFocus();
        m_edit1->selectAll();
        break;
    }
}
