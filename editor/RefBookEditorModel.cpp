/*
 * Fills the boxes of a one-record editor from the record's raw bytes, filters what is typed into
 * them, and packs the texts back into bytes on save. Each field's kind picks the conversion and
 * its offset says where the bytes lie. The constructor turns bytes into texts and keeps the
 * filtered result as a baseline; setText changes a text through assign; save runs check over all
 * boxes before write touches the record. storedNote, check and save compare the current text with
 * that baseline to tell whether a box still stands for its stored bytes.
 */
#include "editor/RefBookEditorModel.h"

#include "core/BoxText.h"
#include "core/Cp1251.h"
#include "core/File1.h"
#include "model/Records.h"

#include <algorithm>
#include <cstdint>

namespace velkor {

namespace {

// Characters a name field takes.
constexpr std::size_t kNameChars = 50;

// Copied with memcpy because a field may lie at an offset that is not aligned for its type. There
// is no bounds check: the offset plus 4 must stay within the image.
std::int32_t intAt(const std::string& image, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, image.data() + offset, sizeof v);
    return v;
}

double doubleAt(const std::string& image, std::size_t offset) {
    double v = 0;
    std::memcpy(&v, image.data() + offset, sizeof v);
    return v;
}

// The type of `value` decides how many bytes are overwritten, so the caller must pass exactly the
// field's type: an int32 covers 4 bytes, a double 8, and a wider type would run into the next
// field.
template <class T> void put(std::string& image, std::size_t offset, T value) {
    std::memcpy(image.data() + offset, &value, sizeof value);
}

// The text a box shows for its stored field.
std::string shownText(const RefBookField& f, const std::string& image) {
    switch (f.kind) {
    case RefBookFieldKind::Name: {
        const std::string_view field(image.data() + f.offset, f.size);
        // find gives npos when the name fills its field without a zero; min then takes the whole
        // field. Bytes after the first zero are not shown.
        return fromCp1251(field.substr(0, std::min(field.find('\0'), field.size())));
    }
    case RefBookFieldKind::Integer:
        return std::to_string(intAt(image, f.offset));
    case RefBookFieldKind::Decimal:
        // Rounded to the box's decimals and never in exponent form, so the filter keeps it whole.
        return decimalBoxText(doubleAt(image, f.offset), f.decimals);
    case RefBookFieldKind::Letter:
        return image[f.offset] == '\0' ? std::string() : fromCp1251(std::string_view(&image[f.offset], 1));
    case RefBookFieldKind::GasType: {
        const std::int32_t type = intAt(image, f.offset);
        // The items count from 0 and the stored types from 1, so type 2 shows item 1. A type
        // outside the two shows as empty text instead of indexing past the items.
        return type == Liquefied || type == Compressed ? kGasTypeItems[type - 1] : "";
    }
    case RefBookFieldKind::Text:
    case RefBookFieldKind::Shown: {
        const std::string_view field(image.data() + f.offset, f.size);
        return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
    }
    }
    return {};
}

// The note of a box whose text (after its filter) does not read back as the stored field, or empty.
std::string noteFor(const RefBookField& f, const std::string& image, const std::string& shown) {
    const std::string keeps = ". Пока поле не изменено, при сохранении остается прежнее значение.";
    switch (f.kind) {
    case RefBookFieldKind::Decimal: {
        // Differences beyond the 15 digits of the program's number texts are not worth a word.
        const double stored = doubleAt(image, f.offset);
        // Both sides pass through numberText, so only a visible difference counts. A stored
        // 0.00005 in a box of 3 decimals reads back as 0 and gets a note; a stored 0.125 reads
        // back the same and gets none.
        if (numberText(readDecimal(shown)) == numberText(stored))
            return {};
        return "Сохранено значение " + numberText(stored) + "; поле показывает его с точностью до " +
               std::to_string(f.decimals) + " знаков после точки" + keeps;
    }
    case RefBookFieldKind::Integer: {
        const std::int32_t stored = intAt(image, f.offset);
        // A stored -5 loses its minus to the digits filter, reads back as 5 and so gets the note.
        if (readInteger(shown) == stored)
            return {};
        return "Сохранено значение " + std::to_string(stored) + "; поле принимает только цифры" + keeps;
    }
    case RefBookFieldKind::Letter: {
        const char stored = image[f.offset];
        // A zero byte means no letter, so there is nothing to report. The test for an empty text
        // comes first because a letter the filter removed leaves no character to compare.
        if (stored == '\0' || (!shown.empty() && toCp1251(shown)[0] == stored))
            return {};
        return "Сохранено значение «" + fromCp1251(std::string_view(&stored, 1)) +
               "»; поле принимает только латинские буквы" + keeps;
    }
    default:
        return {};
    }
}

} // namespace

// The definition is kept by reference, so it must outlive the editor. A new record starts as
// recordSize zero bytes.
RefBookEditorModel::RefBookEditorModel(const RefBookEditorDef& def, UserInterface& ui,
                                       std::optional<std::string> record)
    : m_def(def), m_ui(ui), m_hadRecord(record.has_value()),
      m_record(record ? std::move(*record) : std::string(def.recordSize, '\0')) {
    // A shorter image is padded with zeros and a longer one cut, so that the field offsets, which
    // are laid out for recordSize, stay inside the record.
    m_record.resize(def.recordSize, '\0');
    const std::size_t n = def.fields.size();
    // The per-box vectors get their full size before the handler runs, so text(i), caret(i) and
    // the like have an entry for each box even if the filling stops early.
    m_texts.resize(n);
    m_carets.assign(n, 0);
    m_maxLengths.assign(n, 0);
    m_comboIndex.assign(n, -1);
    runHandler(m_ui, [&] {
        for (std::size_t i = 0; i < n; ++i) {
            const RefBookField& f = def.fields[i];
            if (f.kind == RefBookFieldKind::GasType) {
                // A new record is always a compressed gas; the box cannot be changed.
                const std::int32_t type = m_hadRecord ? intAt(m_record, f.offset) : Compressed;
                // -1 stands for a stored type without an item. As this box cannot be edited, save
                // skips it in an existing record and the odd value survives.
                m_comboIndex[i] = type == Liquefied || type == Compressed ? type - 1 : -1;
                m_texts[i] = m_comboIndex[i] < 0 ? "" : kGasTypeItems[m_comboIndex[i]];
                continue;
            }
            const std::string text = m_hadRecord ? shownText(f, m_record) : std::string();
            const int length = static_cast<int>(charCount(text));
            // An opening text longer than the limit raises the limit: a 60-character name in a box
            // of 50 gets 60, so the first keystroke does not cut its tail. 0 stays unlimited.
            m_maxLengths[i] = f.maxLength == 0 ? 0 : std::max(f.maxLength, length);
            // The text set on opening runs the box's filter like any typed text.
            assign(i, text, true);
        }
    });
    // Taken after the filters, not before: a stored -5 opens as "5", and against an unfiltered
    // "-5" the untouched box would look edited and be saved as 5.
    m_opened = m_texts;
    m_notes.resize(n);
    if (m_hadRecord)
        runHandler(m_ui, [&] {
            // A second pass, since noteFor must see the texts as the filters left them. A new
            // record has no stored values and keeps empty notes.
            for (std::size_t i = 0; i < n; ++i)
                m_notes[i] = noteFor(def.fields[i], m_record, m_texts[i]);
        });
}

std::string RefBookEditorModel::boxHint(std::size_t i) const {
    const RefBookField& f = m_def.fields[i];
    std::string caption = f.caption;
    // The caption's closing colon goes so that the unit can follow the name: "Длина:" with the
    // unit "мм" becomes "Длина, мм", and the colon returns before the description.
    while (!caption.empty() && (caption.back() == ':' || caption.back() == ' '))
        caption.pop_back();
    if (f.unit != nullptr)
        caption += std::string(", ") + f.unit;
    std::string what;
    switch (f.kind) {
    case RefBookFieldKind::Name:
        what = "текст до " + std::to_string(f.maxLength > 0 ? f.maxLength : 50) + " знаков";
        break;
    case RefBookFieldKind::Integer:
        what = "целое число";
        break;
    case RefBookFieldKind::Decimal:
        what = "число с точкой, не более " + std::to_string(f.decimals) + " знаков после нее";
        break;
    case RefBookFieldKind::Letter:
        what = "одна латинская буква";
        break;
    case RefBookFieldKind::GasType:
        return caption + ": задан справочником и не меняется";
    }
    switch (f.check) {
    case RefBookCheck::None:
        what += "; пустое поле — 0";
        break;
    case RefBookCheck::Required:
        what += ", обязательно";
        break;
    case RefBookCheck::RequiredNonZero:
        what += ", обязательно и не 0";
        break;
    }
    return caption + ": " + what;
}

// The comparison is by text, not by a changed flag: typing the opening text again brings the note
// back, and save then keeps the stored bytes again.
std::string RefBookEditorModel::storedNote(std::size_t i) const {
    return m_texts[i] == m_opened[i] ? m_notes[i] : std::string();
}

void RefBookEditorModel::setText(std::size_t i, std::string_view text) {
    if (!enabled(i))
        return;
    // The cut comes before the filter, so characters the filter then removes still count towards
    // the limit.
    std::string typed =
        m_maxLengths[i] > 0 ? firstChars(text, static_cast<std::size_t>(m_maxLengths[i])) : std::string(text);
    runHandler(m_ui, [&] { assign(i, std::move(typed), true); });
}

// Stores the text first and filters it in place. The text and caret are replaced only when the
// filter changed something; otherwise the caret keeps its previous value.
void RefBookEditorModel::assign(std::size_t i, std::string text, bool warn) {
    const RefBookField& f = field(i);
    m_texts[i] = std::move(text);
    FilterResult r;
    const char* message = nullptr;
    switch (f.kind) {
    case RefBookFieldKind::Integer:
        r = filterChars(m_texts[i], kDigits);
        message = kIntegerMessage;
        break;
    case RefBookFieldKind::Decimal:
        r = filterDecimal(m_texts[i], f.decimals);
        message = kDecimalMessage;
        break;
    case RefBookFieldKind::Letter:
        r = filterChars(m_texts[i], kLatinLetters);
        message = kLettersMessage;
        break;
    default:
        return;
    }
    if (warn && r.warn) {
        m_ui.beep();
        m_ui.message(message);
    }
    if (r.changed) {
        m_texts[i] = r.text;
        m_carets[i] = r.caret;
    }
}

// The note is looked at before the rule: a stored 0.00005 in a box of 3 decimals reads as 0 and
// would fail RequiredNonZero, yet an untouched box passes because its bytes are kept.
bool RefBookEditorModel::check(std::size_t i) const {
    const RefBookField& f = field(i);
    // A box left as it opened on a stored value it cannot show keeps that value, as its note says.
    if (!storedNote(i).empty())
        return true;
    const std::string trimmed = trimBlanks(m_texts[i]);
    switch (f.check) {
    case RefBookCheck::None:
        return true;
    case RefBookCheck::Required:
        return !trimmed.empty();
    case RefBookCheck::RequiredNonZero:
        return !trimmed.empty() && readDecimal(trimmed) != 0.0;
    }
    return true;
}

void RefBookEditorModel::write(std::size_t i) {
    const RefBookField& f = field(i);
    const std::string& text = m_texts[i];
    switch (f.kind) {
    case RefBookFieldKind::Name: {
        const std::string bytes = toCp1251(firstChars(trimBlanks(text), kNameChars));
        // The whole field is cleared first so that no tail of a longer old name stays behind the
        // new one. Copying at most size - 1 bytes keeps the closing zero: a field of 51 bytes
        // holds 50, so size must be at least 1.
        std::memset(m_record.data() + f.offset, 0, f.size);
        std::memcpy(m_record.data() + f.offset, bytes.data(), std::min(bytes.size(), f.size - 1));
        break;
    }
    case RefBookFieldKind::Integer:
        put(m_record, f.offset, readInteger(text));
        break;
    case RefBookFieldKind::Decimal:
        put(m_record, f.offset, readDecimal(text));
        break;
    case RefBookFieldKind::Letter: {
        // Only the letter's byte: the rest of the field stays as it is.
        const std::string letter = firstChars(trimBlanks(text), 1);
        m_record[f.offset] = letter.empty() ? '\0' : toCp1251(letter)[0];
        break;
    }
    case RefBookFieldKind::GasType:
        // The cast fixes the width at 4 bytes. Only a new record gets here, with item 1, which is
        // stored as 2.
        put(m_record, f.offset, static_cast<std::int32_t>(m_comboIndex[i] + 1));
        break;
    case RefBookFieldKind::Text: {
        const std::string bytes = firstChars(trimBlanks(text), static_cast<std::size_t>(f.maxLength));
        std::memset(m_record.data() + f.offset, 0, f.size);
        std::memcpy(m_record.data() + f.offset, bytes.data(), std::min(bytes.size(), f.size - 1));
        break;
    }
    case RefBookFieldKind::Shown:
        break;
    }
}

// Works in two passes, so a failed check returns before any byte has changed. `saved` turns true
// only after the last write; a failed check or an exception leaves it false.
bool RefBookEditorModel::save() {
    bool saved = false;
    runHandler(m_ui, [&] {
        for (std::size_t i = 0; i < fieldCount(); ++i) {
            if (!check(i)) {
                m_ui.message(field(i).message);
                m_focus = i;
                return;
            }
        }
        // Written into a copy first, so that a failure leaves the record as it was.
        const std::string before = m_record;
        // A new record is built from zeros at each save, so nothing of an earlier attempt remains
        // in bytes that write does not touch, such as those after a letter.
        if (!m_hadRecord)
            m_record.assign(m_def.recordSize, '\0');
        try {
            for (std::size_t i = 0; i < fieldCount(); ++i) {
                // A box left as it opened keeps its stored bytes.
                if (m_hadRecord && m_texts[i] == m_opened[i])
                    continue;
                write(i);
            }
        } catch (...) {
            // The old bytes are put back before the exception goes on to runHandler, so record()
            // does not show a half-written image.
            m_record = before;
            throw;
        }
        saved = true;
    });
    return saved;
}

} // namespace velkor
