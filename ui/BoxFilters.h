// The input filters on the Qt boxes: run them from a box's textChanged.
#pragma once

#include "core/File1.h"

#include <string_view>

class QComboBox;
class QLineEdit;

namespace velkor {

class UserInterface;

// A QLineEdit as the filters see it; the caret counts characters (not UTF-16 units).
class LineEditBox final : public TextBox {
public:
    explicit LineEditBox(QLineEdit* edit) : m_edit(edit) {}
    std::string text() const override;
    void setText(const std::string& text, int caret) override;

private:
    QLineEdit* m_edit;
};

void filterChars(UserInterface& ui, QLineEdit* edit, std::string_view allowed, const char* message);
void filterDecimal(UserInterface& ui, QLineEdit* edit, int decimals, const char* message);
// A text box: an edit (typed or pasted) that brings a character Windows-1251 cannot store is refused
// whole with the beep; the box keeps the text it had, the caret where the edit began.
void filterCp1251(UserInterface& ui, QLineEdit* edit);
// The text part of an editable combo box.
void filterDecimal(UserInterface& ui, QComboBox* combo, int decimals, const char* message);

} // namespace velkor
