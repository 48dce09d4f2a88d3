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

// The text of a JSON document as nlohmann's dump(indent) writes it, but without recursion: a network
// nested as deep as a file may hold prints within any stack. Use it for every document that holds
// objects.
std::string jsonText(const nlohmann::ordered_json& document, int indent = 2);

} // namespace velkor
