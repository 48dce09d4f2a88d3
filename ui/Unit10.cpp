// Zone parameters: the group, the nozzle count and the area of one nozzle of a zone, and the inputs of
// its pressure-relief opening.
#include "ui/Unit10.h"

#include "editor/ObjectEditorModel.h"
#include "ui/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {} // namespace

// Each edit makes a round trip: the box's slot hands its whole text to the model, then showModel
// writes the model's texts back into the four edit boxes, so what stays visible is what the model
// kept. m_showing stops those write-backs from counting as new input. The dialog is accepted only
// after the model's save succeeds; otherwise the focus moves to the box the model names. The model
// is held by reference and must outlive the dialog.
TForm10::TForm10(velkor::ZoneParamsDialogModel& model, velkor::UserInterface& /*ui*/, QWidget* parent)
    : QDialog(parent), m_model(model), m_edit1(new QLineEdit(this)), m_comboBox1(new QComboBox(this)),
      m_edit2(new QLineEdit(this)), m_edit3(new QLineEdit(this)), m_edit4(new QLineEdit(this)),
      m_bitBtn1(new QPushButton(QStringLiteral("Сохранить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Параметры зоны"));
    setModal(true);

    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_edit2->setObjectName(QStringLiteral("Edit2"));
    m_edit3->setObjectName(QStringLiteral("Edit3"));
    m_edit4->setObjectName(QStringLiteral("Edit4"));
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setDefault(true);
    m_bitBtn1->setAccessibleName(m_bitBtn1->text());
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without auto-default this button does not become the default one on taking the focus, so
    // Enter stays with the save button.
    m_bitBtn2->setAutoDefault(false);
    m_bitBtn2->setAccessibleName(m_bitBtn2->text());

    // The items keep the model's order, because chooseGroup and groupPosition both work with the
    // index in this list. Filling comes before the connects: the first item added changes the
    // current index, which would otherwise reach the model as a choice.
    for (const std::string& item : m_model.groupItems())
        m_comboBox1->addItem(velkor::qtText(item));
    m_edit2->setEnabled(m_model.areaEnabled());
    if (!m_model.areaEnabled()) {
        // A value the user cannot change is shown in the information colour.
        QPalette palette = m_edit2->palette();
        const QColor info = palette.color(QPalette::Active, QPalette::ToolTipBase);
        // Only the Disabled colours are replaced, copied from the Active tooltip pair, since the
        // box is drawn with that group while it is disabled.
        palette.setColor(QPalette::Disabled, QPalette::Base, info);
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         palette.color(QPalette::Active, QPalette::ToolTipText));
        m_edit2->setPalette(palette);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(velkor::boxLabel(QStringLiteral("Кол-во насадков:"), m_edit1, this), 0, 0);
    grid->addWidget(m_edit1, 0, 1);
    grid->addWidget(velkor::boxLabel(QStringLiteral("Группа:"), m_comboBox1, this), 1, 0);
    grid->addWidget(m_comboBox1, 1, 1);
    grid->addWidget(velkor::boxLabel(QStringLiteral("Площадь насадков:"), m_edit2, this), 2, 0);
    grid->addWidget(m_edit2, 2, 1);
    grid->addWidget(velkor::boxLabel(QStringLiteral("Допустимое избыточное давление, Па:"), m_edit3, this), 3,
                    0);
    grid->addWidget(m_edit3, 3, 1);
    grid->addWidget(velkor::boxLabel(QStringLiteral("Площадь открытых проемов, кв.м:"), m_edit4, this), 4, 0);
    grid->addWidget(m_edit4, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_bitBtn1);
    buttons->addWidget(m_bitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Not resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Filled before the signals are connected, so opening the dialog sends nothing back to the
    // model.
    showModel();

    connect(m_edit1, &QLineEdit::textChanged, this, &TForm10::Edit1Change);
    connect(m_edit2, &QLineEdit::textChanged, this, &TForm10::Edit2Change);
    connect(m_edit3, &QLineEdit::textChanged, this, &TForm10::Edit3Change);
    connect(m_edit4, &QLineEdit::textChanged, this, &TForm10::Edit4Change);
    connect(m_comboBox1, &QComboBox::currentIndexChanged, this, &TForm10::ComboBox1Change);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm10::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &TForm10::BitBtn2Click);
    m_edit1->setToolTip(QStringLiteral("Количество насадков зоны, целое число больше 0"));
    m_comboBox1->setToolTip(QStringLiteral("Группа зон, выпускаемых вместе"));
    m_edit2->setToolTip(QStringLiteral("Площадь одного насадка, кв. м — меняет только администратор"));
    m_edit3->setToolTip(QStringLiteral(
        "Наибольшее избыточное давление, которое выдерживают конструкции помещения, Па; 0 — не задано"));
    m_edit4->setToolTip(QStringLiteral("Площадь проемов, открытых во время выпуска ГОТВ, кв. м"));
    m_bitBtn1->setToolTip(QStringLiteral("Принять параметры зоны"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть без изменений"));
    m_edit1->setFocus();
    velkor::centreOnScreen(this);
}

namespace {

// Puts the model's text into the box; the caret stays where it was, less what the filter removed.
void showText(QLineEdit* edit, const QString& text) {
    // setText moves the caret to the end even when the text is the same, so an unchanged box is
    // left alone and typing in its middle is not disturbed.
    if (edit->text() == text)
        return;
    // Must be computed before setText, which loses the old caret and length. For example, typing x
    // into 125 after the 2 gives 12x5 with the caret at 3; if the model returns 125, the caret
    // goes to 3 - (4 - 3) = 2, again after the 2.
    const int caret = edit->cursorPosition() - static_cast<int>(edit->text().size() - text.size());
    edit->setText(text);
    // The shift can leave the text: with the caret at 1 and four characters cut to none, it gives
    // 1 - 4 = -3, which becomes 0.
    edit->setCursorPosition(std::clamp(caret, 0, static_cast<int>(text.size())));
}

} // namespace

void TForm10::showModel() {
    // setText and setCurrentIndex emit their change signals before they return, so the flag has to
    // cover all five calls; without it each slot would call showModel again from inside this one.
    m_showing = true;
    showText(m_edit1, velkor::qtText(m_model.countText()));
    showText(m_edit2, velkor::qtText(m_model.areaText()));
    showText(m_edit3, velkor::qtText(m_model.pressureLimitText()));
    showText(m_edit4, velkor::qtText(m_model.openAreaText()));
    m_comboBox1->setCurrentIndex(m_model.groupPosition());
    m_showing = false;
}

void TForm10::Edit1Change() {
    if (m_showing)
        return;
    m_model.setCountText(m_edit1->text().toStdString());
    showModel();
}

// While the box is disabled nobody can type in it, so the signal then comes only from showModel
// and is dropped here.
void TForm10::Edit2Change() {
    if (m_showing)
        return;
    m_model.setAreaText(m_edit2->text().toStdString());
    showModel();
}

void TForm10::Edit3Change() {
    if (m_showing)
        return;
    m_model.setPressureLimitText(m_edit3->text().toStdString());
    showModel();
}

void TForm10::Edit4Change() {
    if (m_showing)
        return;
    m_model.setOpenAreaText(m_edit4->text().toStdString());
    showModel();
}

void TForm10::ComboBox1Change(int index) {
    if (m_showing)
        return;
    // The combo box already shows the choice, so nothing is written back, unlike in the edit
    // slots.
    m_model.chooseGroup(index);
}

void TForm10::BitBtn1Click() {
    if (m_model.save())
        accept();
    else
        focusBox(m_model.focusedBox());
}

// There is no default branch, so a compiler can warn when a new ZoneParamsBox value is not
// handled; such a value would leave the focus where it is.
void TForm10::focusBox(velkor::ZoneParamsBox box) {
    switch (box) {
    case velkor::ZoneParamsBox::Count:
        m_edit1->setFocus();
        break;
    case velkor::ZoneParamsBox::Area:
        m_edit2->setFocus();
        break;
    case velkor::ZoneParamsBox::PressureLimit:
        m_edit3->setFocus();
        break;
    case velkor::ZoneParamsBox::OpenArea:
        m_edit4->setFocus();
        break;
    }
}

// The edits have already reached the model as they were typed; leaving this way only skips its
// save.
void TForm10::BitBtn2Click() {
    reject();
}
