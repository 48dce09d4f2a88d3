#include "ui/BoxFilters.h"

#include "core/UserInterface.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace velkor {
namespace {

// A decimal box wired as the windows wire theirs: the filter runs on every change of the text.
TEST(BoxFilters, TypedCommaIsRemovedWithOneWarning) {
    RecordingUi ui;
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { filterDecimal(ui, &edit, 5, kDecimalMessage); });
    edit.show();
    QTest::keyClicks(&edit, "12,5");
    EXPECT_EQ(edit.text(), QStringLiteral("125"));
    EXPECT_EQ(edit.cursorPosition(), 3); // typing goes on at the end
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kDecimalMessage});
    EXPECT_EQ(ui.beeps(), 1);
}

TEST(BoxFilters, TextBoxRefusesWhatWindows1251CannotStoreWithABeepOnly) {
    RecordingUi ui;
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { filterCp1251(ui, &edit); });
    edit.show();
    edit.insert(QStringLiteral("Зона")); // typed through an input method: QTest types Latin keys only
    edit.insert(QStringLiteral("✓"));
    QTest::keyClicks(&edit, " 1");
    EXPECT_EQ(edit.text(), QStringLiteral("Зона 1"));
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.texts().empty());
}

// A paste is refused whole, as a typed character is: the box keeps its text, one beep, no message.
TEST(BoxFilters, TextBoxRefusesAPasteWithWhatWindows1251CannotStore) {
    RecordingUi ui;
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { filterCp1251(ui, &edit); });
    edit.show();
    QTest::keyClicks(&edit, "Herr ");
    edit.insert(QStringLiteral("Müller 😀"));
    EXPECT_EQ(edit.text(), QStringLiteral("Herr "));
    EXPECT_EQ(edit.cursorPosition(), 5);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.texts().empty());
    // Pasted in the middle: the caret goes back to where the paste began.
    edit.setCursorPosition(2);
    edit.insert(QStringLiteral("日本"));
    EXPECT_EQ(edit.text(), QStringLiteral("Herr "));
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(ui.beeps(), 2);
    // What Windows-1251 holds passes whole.
    edit.setCursorPosition(5);
    edit.insert(QStringLiteral("Мюллер №5 €"));
    EXPECT_EQ(edit.text(), QStringLiteral("Herr Мюллер №5 €"));
    EXPECT_EQ(ui.beeps(), 2);
}

TEST(BoxFilters, PastedTextIsCleanedAndTheCaretSetInCharacters) {
    RecordingUi ui;
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [&] { filterChars(ui, &edit, kSignedDigits, kIntegerMessage); });
    edit.setText(QStringLiteral("жж1𝟘2я3")); // 𝟘 lies beyond the BMP: two UTF-16 units, one character
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kIntegerMessage});

    // A kept character beyond the BMP counts as one character for the caret.
    RecordingUi ui2;
    QLineEdit edit2;
    edit2.setText(QStringLiteral("𝟘𝟘x1"));
    filterChars(ui2, &edit2, "𝟘1", nullptr);
    EXPECT_EQ(edit2.text(), QStringLiteral("𝟘𝟘1"));
    EXPECT_EQ(edit2.cursorPosition(), 4);
    EXPECT_TRUE(ui2.events.empty());
}

TEST(BoxFilters, EditableComboBoxTextIsFiltered) {
    RecordingUi ui;
    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QStringLiteral("1.2.3a"));
    filterDecimal(ui, &combo, 3, kDecimalMessage);
    EXPECT_EQ(combo.currentText(), QStringLiteral("1.23"));
    EXPECT_EQ(ui.beeps(), 1);
}

} // namespace
} // namespace velkor
