// Login dialog: the password that decides the access level of the run.
#include "ui/EdPassword.h"
#include "ui/Controls.h"

#include "editor/LoginModel.h"
#include "ui/BoxFilters.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Asks for one password and leaves the decision on it to the model. Text changes go through
// filterCp1251, and "Продолжить" passes the text on to continueClick: true accepts the dialog,
// false keeps it open. "Выход" rejects it without asking the model, so the dialog's result tells
// its opener which way it ended.
constexpr int kButtonWidth = 100;
} // namespace

// Both references are used by the slots for as long as the dialog lives, so their objects must
// outlive it.
TEdPassword::TEdPassword(velkor::LoginModel& model, velkor::UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_model(model), m_ui(ui),
      m_label1(new QLabel(QStringLiteral("Ввведите пароль:"), this)), m_edit1(new QLineEdit(this)),
      m_bitBtn1(new QPushButton(QStringLiteral("Продолжить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
    setObjectName(QStringLiteral("EdPassword"));
    setWindowTitle(QStringLiteral("Пароль"));
    setModal(true);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setBuddy(m_edit1);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMaxLength(velkor::kPasswordBoxLength);
    m_edit1->setEchoMode(QLineEdit::Password);
    m_edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // shown as "*"
    m_edit1->setAccessibleName(m_label1->text());
    m_edit1->setMinimumWidth(240);
    m_edit1->setToolTip(QStringLiteral("Пароль пользователя или администратора, как он был задан"));
    m_bitBtn1->setToolTip(QStringLiteral("Войти в программу с введенным паролем"));
    m_bitBtn2->setToolTip(QStringLiteral("Завершить программу"));
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setDefault(true);
    m_bitBtn1->setAutoDefault(true);
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Keeps "Продолжить" the default button even while the focus is on "Выход".
    m_bitBtn2->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setVerticalSpacing(10);
    layout->addWidget(m_label1, 0, 0);
    layout->addWidget(m_edit1, 1, 0);
    QHBoxLayout* buttons = velkor::buttonRow(m_bitBtn1, m_bitBtn2, kButtonWidth);
    layout->addLayout(buttons, 2, 0);
    // The window follows the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_edit1, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    m_edit1->setFocus();

    connect(m_edit1, &QLineEdit::textChanged, this, &TEdPassword::Edit1Change);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TEdPassword::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs on each change of the text, so pasted characters meet the filter as well as typed ones.
void TEdPassword::Edit1Change() {
    velkor::filterCp1251(m_ui, m_edit1);
}

// The text goes over as UTF-8, and a Cyrillic letter counts as two bytes in it.
void TEdPassword::BitBtn1Click() {
    // A wrong password keeps the dialog open with the typed text in the box, until the third.
    if (m_model.continueClick(m_edit1->text().toUtf8().toStdString()))
        accept();
    else
        m_edit1->setFocus();
}
