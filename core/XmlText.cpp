/*
 * Escapes text for XML one byte at a time; multi-byte UTF-8 passes through intact, as none of its
 * bytes equals an escaped character.
 */
#include "core/XmlText.h"

namespace velkor {

// Apostrophes stay as they are, so attribute values need double quotes. Escaping twice turns
// "&lt;" into "&amp;lt;".
void appendXmlEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendXmlEscaped(out, text);
    return out;
}

} // namespace velkor
