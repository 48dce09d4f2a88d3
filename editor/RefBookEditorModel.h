#pragma once

#include "core/UserInterface.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velkor {

// What a reference-book editor box holds and how it is stored.
enum class RefBookFieldKind {
    Name,    // text, trimmed and cut to 50 characters, in a zero-terminated field
    Integer, // int32, digits only
    Decimal, // double, a number with at most `decimals` decimals
    Letter,  // one Latin letter in the field's first byte; the other bytes are left as they are
    GasType, // int32 gas type in a disabled combo box ("Сжиженный", "Сжатый"); "Сжатый" for a new record
    Text,    // UTF-8 text, trimmed and cut to `maxLength` characters, in a zero-terminated field
    Shown,   // UTF-8 text shown in a read-only box: what the record is for; never written
};

// How a box is checked when the editor saves.
enum class RefBookCheck {
    None,
    Required,        // fails when the trimmed text is empty
    RequiredNonZero, // fails also when the text reads as 0
};

// One box of an editor: its control, caption, record field, input rules and check.
struct RefBookField {
    const char* box;     // object name of the control ("Edit1", "ComboBox1")
    const char* caption; // label before the box
    const char* unit;    // text after the box, or nullptr
    RefBookFieldKind kind;
    std::size_t offset; // where the field lies in the record
    std::size_t size;   // bytes of the field (names: their capacity)
    int maxLength;      // characters the box takes, 0 for no limit
    int decimals;       // Decimal: the decimals the filter admits
    RefBookCheck check;
    const char* message; // the check's message
    bool lowerPanel;     // in the lower panel headed by the editor's `lowerCaption`
};

// One member of the editor family: its window, its record size and its boxes in the order of the checks.
struct RefBookEditorDef {
    const char* caption; // window caption
    int width;           // inner size of the dialog, logical pixels
    int height;
    std::size_t recordSize;
    std::vector<RefBookField> fields;
    const char* lowerCaption; // heading of the lower panel, or nullptr when there is none
};

// The items of a gas-type combo box; the stored value is the item index plus 1.
inline constexpr const char* kGasTypeItems[] = {"Сжиженный", "Сжатый"};

// The editor of one reference record ("ГОТВ", "Модуль", ...). It works on a copy of the record's bytes
// and hands the changed image back on a successful save; the list window writes it into the book.
// Every box is filled in a form that its filter admits. A box whose text is still the one it was opened
// with keeps the stored value byte for byte, so opening a record and saving it changes nothing, also for
// values the box cannot show exactly (coefficients below the box's last decimal, long names).
class RefBookEditorModel final {
public:
    // `record`: the image of the record to change (def.recordSize bytes), or nothing to make a new one.
    RefBookEditorModel(const RefBookEditorDef& def, UserInterface& ui, std::optional<std::string> record);

    const RefBookEditorDef& def() const { return m_def; }
    std::size_t fieldCount() const { return m_def.fields.size(); }
    const RefBookField& field(std::size_t i) const { return m_def.fields[i]; }
    bool editsRecord() const { return m_hadRecord; }

    // The box's text (a gas type: the caption of its item, empty when the stored value has none).
    const std::string& text(std::size_t i) const { return m_texts[i]; }
    // As the user types: cut to the box's length, then its filter (beep and message at the first removal).
    void setText(std::size_t i, std::string_view text);
    // Where the caret goes after the filter rewrote the text, in characters.
    int caret(std::size_t i) const { return m_carets[i]; }
    // The characters the box takes: its own limit, or more when its opening text is longer.
    int maxLength(std::size_t i) const { return m_maxLengths[i]; }
    // Gas type: the selected item, -1 for none.
    int comboIndex(std::size_t i) const { return m_comboIndex[i]; }
    // Every box can be typed into but the gas type and a shown text.
    bool enabled(std::size_t i) const {
        return field(i).kind != RefBookFieldKind::GasType && field(i).kind != RefBookFieldKind::Shown;
    }

    // What the box says about a stored value it cannot show within its filter (a value with more decimals
    // than the box takes, 5E-5 in a box of 3 decimals, a negative number in a digits-only box, a letter
    // that is not Latin), while its text is still the one it opened with; empty otherwise. The stored value
    // stays as it is on "Сохранить" until the box is changed.
    std::string storedNote(std::size_t i) const;
    // What the box takes, in one line for its tooltip: "Длина, мм: целое число, обязательно".
    std::string boxHint(std::size_t i) const;

    // The box that the last failed check focused.
    std::optional<std::size_t> focusedField() const { return m_focus; }

    // "Сохранить": the checks in order; the first that fails shows its message, focuses its box and
    // returns false. Otherwise the record takes the boxes' values and the dialog closes (true). A failure
    // while writing (a name with a character Windows-1251 lacks) is shown and keeps the dialog open.
    bool save();
    // The record after a successful save.
    const std::string& record() const { return m_record; }

private:
    void assign(std::size_t i, std::string text, bool warn);
    bool check(std::size_t i) const;
    void write(std::size_t i);

    const RefBookEditorDef& m_def;
    UserInterface& m_ui;
    bool m_hadRecord;
    std::string m_record;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_opened; // the texts as the editor opened, after their filters
    std::vector<std::string> m_notes;  // per box: the stored value it cannot show, or empty
    std::vector<int> m_carets;
    std::vector<int> m_maxLengths;
    std::vector<int> m_comboIndex;
    std::optional<std::size_t> m_focus;
};

// The byte image of a record and back.
template <class Record> std::string recordImage(const Record& r) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

template <class Record> Record recordFromImage(std::string_view image) {
    static_assert(std::is_trivially_copyable_v<Record>);
    Record r{};
    std::memcpy(&r, image.data(), image.size() < sizeof r ? image.size() : sizeof r);
    return r;
}

} // namespace velkor
