// The input filters on the Qt boxes: run them from a box's textChanged.
#include "ui/BoxFilters.h"

#include "core/UserInterface.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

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

namespace {

// The text a box held after its last edit that passed, kept on the box itself.
constexpr const char* kAcceptedText = "velkorAcceptedText";

// The characters (not UTF-16 units) that two texts share at their start.
int commonPrefixChars(const QString& a, const QString& b) {
    qsizetype same = 0;
    while (same < a.size() && same < b.size() && a.at(same) == b.at(same))
        ++same;
    if (same > 0 && same < a.size() && a.at(same).isLowSurrogate())
        --same; // not inside a character beyond the BMP
    return static_cast<int>(a.left(same).toUcs4().size());
}

} // namespace

void filterCp1251(UserInterface& ui, QLineEdit* edit) {
    const QString text = edit->text();
    LineEditBox box(edit);
    const FilterResult r = velkor::filterCp1251(box.text());
    if (!r.changed) {
        edit->setProperty(kAcceptedText, text);
        return;
    }
    ui.beep();
    // The edit is refused whole, typed or pasted: the box goes back to what it held before it, the
    // caret where the edit began. A box that never held an accepted text keeps what can be stored.
    const QVariant accepted = edit->property(kAcceptedText);
    if (accepted.isValid())
        box.setText(accepted.toString().toStdString(), commonPrefixChars(accepted.toString(), text));
    else
        box.setText(r.text, r.caret);
}

void filterDecimal(UserInterface& ui, QComboBox* combo, int decimals, const char* message) {
    if (combo->lineEdit() != nullptr)
        filterDecimal(ui, combo->lineEdit(), decimals, message);
}

} // namespace velkor
