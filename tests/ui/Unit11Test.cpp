/*
 * Checks the message box TForm11: its title, the look of its text, its fixed size and the OK
 * button that closes it as accepted. A second test gives it a long text and checks that the label
 * grows in height while the window stays narrow.
 */
#include "ui/Unit11.h"

#include "UiTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TForm11, ShowsItsTextInBoldMaroonAndClosesOnOk) {
    TForm11 form(QStringLiteral("Расчет выполнен успешно."));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Предупреждение"));

    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Расчет выполнен успешно."));
    EXPECT_TRUE(label->wordWrap());
    // Tests just the horizontal flag, so a vertical alignment may be combined with it.
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));

    // Not resizable: the box's smallest and largest sizes are the same.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());

    auto* ok = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(TForm11, LongTextWrapsInsideTheBox) {
    // The sentence has 42 characters with its final blank, so twelve copies make 504, far more
    // than one line of a box at most 600 pixels wide.
    const QString text = QString(QStringLiteral("Время выпуска ГОТВ превышает нормативное. ")).repeated(12);
    TForm11 form(text);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    // The whole text fits in the label: its height follows the wrapped lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(form.width(), 600);
}

} // namespace
