#pragma once

#include "objects/ObjectFile.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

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

// Writes the text of {"objects": [OBJECT, ...]} exactly as jsonText(objectsJson(list)) does, straight from
// the records, one object at a time, handing the text on in pieces: a listing of a large file never
// holds its whole text, nor a JSON tree of it.
class ObjectsJsonWriter final {
public:
    // `sink` takes each piece of the text; it returns false when it could not, and nothing more is written.
    explicit ObjectsJsonWriter(std::function<bool(std::string_view)> sink);

    // The next object of the list.
    void add(const ObjectEntry& entry);
    // Closes the document and hands on the rest of it. False when the sink refused a piece.
    bool finish();

private:
    void flushIfFull();
    void newline(int depth);
    void member(int depth, std::string_view name, bool first = false);
    void text(std::string_view cp1251);
    void integer(std::int64_t value);
    void number(double value);
    void header(const ObjectRecord& h);
    void zone(const ZoneRecord& z);
    void fittings(const std::optional<FitingUseList>& fittings, int depth);
    void sections(const std::optional<SectionList>& sections, int depth);

    std::function<bool(std::string_view)> m_sink;
    std::string m_out;
    bool m_empty = true;
    bool m_failed = false;
};

// The whole text of {"objects": [...]} for `list`, as ObjectsJsonWriter writes it.
std::string objectsJsonText(const ObjectList& list);

} // namespace velkor
