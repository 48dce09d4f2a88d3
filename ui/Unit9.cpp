// About box: what the program does, for whom, and where it runs.
#include "ui/Unit9.h"

#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The paragraphs of the box, in their order.
const char* const kAboutText[] = {
    "Программа выполняет гидравлические расчеты автоматических установок газового пожаротушения "
    "с использованием газовых огнетушащих веществ хладон 125, хладон 227еа и двуокись углерода.",
    "Методика расчета разработана ФГБУ ВНИИПО МЧС России (свод правил СП 5.13130).",
    "Программа предназначена для организаций, проектирующих автоматические установки газового "
    "пожаротушения, и охватывает три стадии проектирования: расчет массы газового огнетушащего вещества, "
    "гидравлический расчет установки и печать результатов.",
    "Программа работает в операционных системах Linux (Debian, Ubuntu и другие дистрибутивы с Qt 6) "
    "в графическом окружении X11 или Wayland.",
    "Москва, 2026",
};

// The window is fixed at this size in device-independent pixels, so text that outgrows it is
// reached through the vertical scroll bar.
constexpr int kWidth = 440;
constexpr int kHeight = 330;

} // namespace

// Both child widgets get the dialog as parent, which deletes them with itself; no destructor needs
// to do it.
TForm9::TForm9(QWidget* parent)
    : QDialog(parent), m_richEdit1(new QTextEdit(this)),
      m_bitBtn1(new QPushButton(QStringLiteral("ОК"), this)) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    m_richEdit1->setObjectName(QStringLiteral("RichEdit1"));
    m_richEdit1->setReadOnly(true);
    m_richEdit1->setAccessibleName(QStringLiteral("О программе"));
    m_bitBtn1->setToolTip(QStringLiteral("Закрыть окно"));
    m_richEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The texts are narrow UTF-8 strings, hence fromUtf8. An empty paragraph follows each one as a
    // spacer, the last included.
    for (const char* paragraph : kAboutText) {
        m_richEdit1->append(QString::fromUtf8(paragraph));
        // Alignment applies to the paragraph at the cursor, and append copies that paragraph's
        // format, so the spacers are centred too.
        m_richEdit1->setAlignment(Qt::AlignCenter);
        m_richEdit1->append(QString());
    }
    // Appending can leave the view scrolled to the end; this brings the first paragraph back into
    // sight.
    m_richEdit1->moveCursor(QTextCursor::Start);

    m_bitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter presses the default button; Esc goes through QDialog's own reject instead of
    // BitBtn1Click.
    m_bitBtn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_richEdit1, 1);
    layout->addWidget(m_bitBtn1, 0, Qt::AlignHCenter);
    // Without this the text box, created first, would come first in the focus order.
    m_bitBtn1->setFocus();

    connect(m_bitBtn1, &QPushButton::clicked, this, &TForm9::BitBtn1Click);
}

void TForm9::BitBtn1Click() {
    accept();
}
