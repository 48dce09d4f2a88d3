// The free text boxes of the object editor and its dialogs: what they keep of a typed or pasted edit.
#pragma once

#include <string>
#include <string_view>

namespace velkor {

// What a single-line free text box keeps when an edit turned `previous` into `typed`.
struct FreeTextEdit {
    std::string text;     // the box's text after the edit
    int caret = 0;        // where the caret goes when `text` is not what was typed, in characters
    bool refused = false; // the edit brought a character Windows-1251 cannot store: the caller beeps
};

// A line break (CR LF, CR or LF) or a tab that came with a paste becomes one blank, so that tree rows,
// list rows and report lines stay whole; an edit that brings what the object file could not store is
// refused whole: the box keeps `previous`, the caret where the edit began.
FreeTextEdit freeTextEdit(std::string_view previous, std::string_view typed);

} // namespace velkor
