// The input filters on the Qt boxes: run them from a box's textChanged.
#include "ui/BoxFilters.h"

#include <QComboBox>
#include <QLineEdit>

namespace velkor {

std::string LineEditBox::text() const {
    return m_edit->text().toUtf8().toStdString();
}

void LineEditBox::setText(const std::string& text, int caret) {
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The caret counts characters; Qt counts UTF-16 units, two for a character beyond the BMP.
    qsizetype position = 0;
    for (int chars = 0; chars < caret && position < qtext.size(); ++chars)
        position += qtext.at(position).isHighSurrogate() && position + 1 < qtext.size() ? 2 : 1;
    m_edit->setText(qtext);
    m_edit->setCursorPosition(static_cast<int>(position));
}

void filterChars(UserInterface& ui, QLineEdit* edit, std::string_view allowed, const char* message) {
    LineEditBox box(edit);
    filterChars(ui, box, allowed, message);
}

void filterDecimal(UserInterface& ui, QLineEdit* edit, int decimals, const char* message) {
    LineEditBox box(edit);
    filterDecimal(ui, box, decimals, message);
}

void filterCp1251(UserInterface& ui, QLineEdit* edit) {
    LineEditBox box(edit);
    filterCp1251(ui, box);
}

void filterDecimal(UserInterface& ui, QComboBox* combo, int decimals, const char* message) {
    if (combo->lineEdit() != nullptr)
        filterDecimal(ui, combo->lineEdit(), decimals, message);
}

} // namespace velkor
