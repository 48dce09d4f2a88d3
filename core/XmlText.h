#pragma once

#include <string>
#include <string_view>

namespace velkor {

// Appends `text` to `out` as XML (and HTML) character data or attribute text: "&", "<", ">" and '"' as
// their entities, every other byte as it is.
void appendXmlEscaped(std::string& out, std::string_view text);

// `text` as XML character data or attribute text.
std::string xmlEscaped(std::string_view text);

} // namespace velkor
