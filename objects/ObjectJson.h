#pragma once

#include "objects/ObjectFile.h"

#include <nlohmann/json.hpp>

namespace velkor {

// Objects as JSON for the command-line companion: every named field under its own name, in record
// order; texts in UTF-8 (a field without its terminator reads to its end); a NaN or an infinity read
// from a damaged record becomes null; absent lists become [].

nlohmann::ordered_json objectJson(const ObjectEntry& entry);

// {"objects": [OBJECT, ...]}
nlohmann::ordered_json objectsJson(const ObjectList& list);

} // namespace velkor
