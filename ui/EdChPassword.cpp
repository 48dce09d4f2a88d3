// Change-password dialog: a new password for the user or the administrator level.
#include "ui/EdChPassword.h"
#include "ui/Controls.h"

#include "editor/LoginModel.h"
#include "ui/BoxFilters.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Shows three masked password boxes and leaves the judgement of their texts to the model. Each
// change of a box passes through filterCp1251; "Продолжить" then hands all three texts to
// continueClick, and the dialog is accepted only when that returns true. After a refusal the
// dialog stays open with the texts in place, and the focus goes to the box the model names.
// "Выход" rejects the dialog without a call to the model.
constexpr int kButtonWidth = 100;

// The result is counted in bytes, not characters: a Cyrillic letter takes two, so six Russian
// letters reach the model as a string of size 12.
std::string utf8(const QLineEdit* edit) {
    return edit->text().toUtf8().toStdString();
}

} // namespace

// The model and the user interface are held by reference, so both must outlive the dialog.
TEdChPassword::TEdChPassword(velkor::ChangePasswordModel& model, velkor::UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_model(model), m_ui(ui), m_edit1(new QLineEdit(this)), m_edit2(new QLineEdit(this)),
      m_edit3(new QLineEdit(this)), m_bitBtn1(new QPushButton(QStringLiteral("Продолжить"), this)),
      m_bitBtn2(new QPushButton(QStringLiteral("Выход"), this)) {
    setObjectName(QStringLiteral("EdChPassword"));
    setWindowTitle(QStringLiteral("Изменение пароля"));
    setModal(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setVerticalSpacing(10);
    // The three arrays are read with one index and must keep the same order: i = 1 joins "Новый
    // пароль:", m_edit2 and the second hint under the names Label2 and Edit2.
    const QString captions[] = {QStringLiteral("Старый пароль:"), QStringLiteral("Новый пароль:"),
                                QStringLiteral("Подтверждение пароля:")};
    QLineEdit* edits[] = {m_edit1, m_edit2, m_edit3};
    const QString hints[] = {QStringLiteral("Пароль, который меняется, как он задан сейчас"),
                             QStringLiteral("Новый пароль: от 6 до 10 знаков"),
                             QStringLiteral("Новый пароль еще раз, для проверки")};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setBuddy(edits[i]);
        edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edits[i]->setMaxLength(velkor::kPasswordBoxLength);
        edits[i]->setEchoMode(QLineEdit::Password);
        edits[i]->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // shown as "*"
        edits[i]->setAccessibleName(captions[i]);
        edits[i]->setMinimumWidth(160);
        edits[i]->setToolTip(hints[i]);
        layout->addWidget(label, i, 0);
        layout->addWidget(edits[i], i, 1);
        // The pointer is copied into the lambda because the edits array is gone once the
        // constructor returns.
        connect(edits[i], &QLineEdit::textChanged, this,
                [this, edit = edits[i]] { velkor::filterCp1251(m_ui, edit); });
    }
    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setDefault(true);
    m_bitBtn1->setAutoDefault(true);
    m_bitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Without auto-default, this button does not become the default one on getting the focus, so
    // "Продолжить" keeps that role.
    m_bitBtn2->setAutoDefault(false);
    m_bitBtn1->setToolTip(QStringLiteral("Заменить старый пароль новым"));
    m_bitBtn2->setToolTip(QStringLiteral("Закрыть окно, не меняя пароль"));
    QHBoxLayout* buttons = velkor::buttonRow(m_bitBtn1, m_bitBtn2, kButtonWidth);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_edit3);
    setTabOrder(m_edit3, m_bitBtn1);
    setTabOrder(m_bitBtn1, m_bitBtn2);
    m_edit1->setFocus();

    connect(m_bitBtn1, &QPushButton::clicked, this, &TEdChPassword::BitBtn1Click);
    connect(m_bitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TEdChPassword::BitBtn1Click() {
    if (m_model.continueClick(utf8(m_edit1), utf8(m_edit2), utf8(m_edit3))) {
        accept();
        return;
    }
    // The model may name no box; the focus then goes to the old password, the first one to type.
    switch (m_model.focusedBox().value_or(velkor::PasswordBox::Old)) {
    case velkor::PasswordBox::Old:
        m_edit1->setFocus();
        break;
    case velkor::PasswordBox::New:
        m_edit2->setFocus();
        break;
    case velkor::PasswordBox::Confirmation:
        m_edit3->setFocus();
        break;
    }
}
