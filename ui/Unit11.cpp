// Warning box: the outcome of the hydraulic calculation and other notices, in bold maroon.
#include "ui/Unit11.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The box keeps one width; its height follows the text, and the user cannot resize it.
constexpr int kTextWidth = 420;
// Given in pixels like kTextWidth, so the ratio of letter size to line width does not change with
// the screen's font scaling.
constexpr int kFontPixels = 16;
const QColor kMaroon(0x80, 0x00, 0x00);
} // namespace

// The text is fixed at construction and the box only waits to be closed: OK accepts it, while Esc
// goes through QDialog's own reject.
TForm11::TForm11(const QString& text, QWidget* parent)
    : QDialog(parent), m_label1(new QLabel(text, this)),
      m_bitBtn1(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Предупреждение"));
    setModal(true);

    m_label1->setObjectName(QStringLiteral("Label1"));
    m_bitBtn1->setToolTip(QStringLiteral("Закрыть предупреждение"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setWordWrap(true);
    // Plain text keeps QLabel from detecting markup, so angle brackets in a message are shown as
    // written.
    m_label1->setTextFormat(Qt::PlainText);
    m_label1->setMinimumWidth(kTextWidth);
    // An equal minimum and maximum pin the width, so a longer text wraps and adds height instead.
    m_label1->setMaximumWidth(kTextWidth);
    m_label1->setMinimumHeight(80);
    m_label1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font = m_label1->font();
    font.setBold(true);
    font.setPixelSize(kFontPixels);
    m_label1->setFont(font);
    QPalette palette = m_label1->palette();
    // QLabel draws its text in the WindowText role, so this colours the letters and leaves the
    // background alone.
    palette.setColor(QPalette::WindowText, kMaroon);
    m_label1->setPalette(palette);

    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    m_bitBtn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1, 1);
    layout->addWidget(m_bitBtn1, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm11::BitBtn1Click);
}

void TForm11::BitBtn1Click() {
    accept();
}
