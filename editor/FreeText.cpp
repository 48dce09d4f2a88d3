// The free text boxes of the object editor and its dialogs: what they keep of a typed or pasted edit.
#include "editor/FreeText.h"

#include "core/BoxText.h"
#include "core/Cp1251.h"

#include <algorithm>

namespace velkor {

namespace {

// A single-line box holds one line: a line break (CR LF, CR or LF) or a tab that came with a paste
// becomes one blank, so that the list row and the report lines stay whole.
std::string blankLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // CR LF: the LF gives the blank
        out += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
    }
    return out;
}

// The characters two UTF-8 texts share at their start: where an edit that turned `before` into
// `after` began.
int commonPrefixChars(std::string_view before, std::string_view after) {
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    // Back to the start of the character the texts differ in.
    while (same > 0 && same < before.size() && (static_cast<unsigned char>(before[same]) & 0xC0) == 0x80)
        --same;
    return static_cast<int>(charCount(before.substr(0, same)));
}

// Where an edit that turned `before` into `after` ended in `after`, in characters: after its last
// character that differs from the end of `before`.
int editEndChars(std::string_view before, std::string_view after) {
    const std::size_t prefix = std::min(before.size(), after.size());
    std::size_t same = 0;
    while (same < prefix && before[before.size() - 1 - same] == after[after.size() - 1 - same])
        ++same;
    std::size_t end = after.size() - same;
    // Forward to the end of the character the texts differ in.
    while (end < after.size() && (static_cast<unsigned char>(after[end]) & 0xC0) == 0x80)
        ++end;
    return static_cast<int>(charCount(after.substr(0, end)));
}

} // namespace

FreeTextEdit freeTextEdit(std::string_view previous, std::string_view typed) {
    FreeTextEdit edit;
    edit.text = blankLineBreaks(typed);
    edit.caret = edit.text == typed ? static_cast<int>(charCount(typed)) : editEndChars(previous, edit.text);
    if (!representableInCp1251(edit.text)) {
        edit.refused = true;
        edit.caret = commonPrefixChars(previous, edit.text);
        edit.text = std::string(previous);
    }
    return edit;
}

} // namespace velkor
