/*
 * Turns loaded objects into indented JSON text by two routes. One builds an nlohmann document with
 * objectJson or objectsJson and prints it with jsonText; the other, ObjectsJsonWriter, formats the
 * records straight into a buffer that it hands to a sink in pieces, so that no document is built.
 * The two routes name the same members in the same order and share the layout at an indent of 2,
 * so a member added, renamed or moved in one has to change in the other too. The writer needs its
 * calls in order: the constructor opens the document, add appends one object, finish closes the
 * document and reports whether the sink accepted everything.
 */
#include "objects/ObjectJson.h"

#include "core/Cp1251.h"

#include <array>
#include <charconv>
#include <cmath>

namespace velkor {

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so a value that is not finite becomes null in the document itself
// and a reader has to accept null wherever a double is expected.
Json number(double x) {
    return std::isfinite(x) ? Json(x) : Json(nullptr);
}

// An absent list and an empty one both give an empty array: the difference between them is lost in
// the JSON.
Json fittingsJson(const std::optional<FitingUseList>& fittings) {
    Json list = Json::array();
    if (fittings)
        for (const FitingUse& use : *fittings)
            list.push_back(Json{{"fitingIndex", use.fitingIndex},
                                {"count", use.count},
                                {"zoneIndex", use.zoneIndex},
                                {"characteristic", number(use.characteristic)}});
    return list;
}

// Converts one section without its continuations. "children" is left as an empty array for
// sectionsJson to fill, which keeps this function free of recursion; a section with no
// continuations keeps the empty array.
Json sectionJson(const SectionRecord& s) {
    Json j = Json::object();
    j["number"] = s.number;
    j["name"] = fieldText(s.name);
    j["length"] = number(s.length);
    j["diameter"] = number(s.diameter);
    j["heightDiff"] = number(s.heightDiff);
    j["nozzlesBelow"] = s.nozzlesBelow;
    j["fittings"] = fittingsJson(s.fittings);
    j["children"] = Json::array();
    return j;
}

// The section tree as JSON, walked with an explicit stack so that the depth of the tree costs no stack.
// Every array is reserved to its final size before it is filled, so the element a pending entry points
// into never moves.
Json sectionsJson(const std::optional<SectionList>& sections) {
    Json top = Json::array();
    // A list still being converted: the index of its next section and the JSON array that receives
    // the results. Both pointers are borrowed, one from the object's tree and one from the
    // document under construction.
    struct Pending {
        const SectionList* list;
        std::size_t next;
        Json::array_t* target;
    };
    std::vector<Pending> stack;
    if (sections && !sections->empty()) {
        // The reserve comes before the address is taken and before the first push_back. Without it
        // a later sibling could reallocate the array while a pending entry still points at the
        // "children" of an earlier one.
        top.get_ref<Json::array_t&>().reserve(sections->size());
        stack.push_back({&*sections, 0, &top.get_ref<Json::array_t&>()});
    }
    while (!stack.empty()) {
        Pending& p = stack.back();
        if (p.next == p.list->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the continuations are pushed, so when this entry is on top
        // again it resumes with the next sibling. This gives depth-first order: a section's whole
        // subtree is filled before its sibling is converted.
        const SectionRecord& section = *(*p.list)[p.next++];
        Json::array_t* target = p.target; // `p` may move when the stack grows
        target->push_back(sectionJson(section));
        if (section.children && !section.children->empty()) {
            // The reference is taken from the element already stored in the array, not from a
            // temporary, because its address goes on the stack and is written through in later
            // rounds.
            auto& children = target->back()["children"].get_ref<Json::array_t&>();
            children.reserve(section.children->size());
            stack.push_back({&*section.children, 0, &children});
        }
    }
    return top;
}

// ordered_json keeps members in the order of insertion, so the order of this list is the order in
// the text.
Json headerJson(const ObjectRecord& h) {
    return Json{{"contractNo", fieldText(h.contractNo)},
                {"contractDate", fieldText(h.contractDate)},
                {"customer", fieldText(h.customer)},
                {"objectName", fieldText(h.objectName)},
                {"objectAddress", fieldText(h.objectAddress)},
                {"agentIndex", h.agentIndex},
                {"moduleIndex", h.moduleIndex},
                {"tMin", h.tMin},
                {"t0", h.t0},
                {"altitude", h.altitude},
                {"pipeVolume", number(h.pipeVolume)},
                {"massDone", h.massDone},
                {"hydraulicsDone", h.hydraulicsDone},
                {"totalMass", number(h.totalMass)},
                {"moduleCount", h.moduleCount},
                {"pipeResidue", number(h.pipeResidue)},
                {"fillRatio", number(h.fillRatio)},
                {"dischargeTimeNorm", number(h.dischargeTimeNorm)},
                {"agentReducedFlow", number(h.agentReducedFlow)},
                {"networkVolume", number(h.networkVolume)},
                {"massConcentrationNorm", number(h.massConcentrationNorm)}};
}

Json zoneJson(const ZoneRecord& z) {
    return Json{{"name", fieldText(z.name)},
                {"length", number(z.length)},
                {"width", number(z.width)},
                {"height", number(z.height)},
                {"pressureLimit", number(z.pressureLimit)},
                {"openArea", number(z.openArea)},
                {"mass", number(z.mass)},
                {"dischargeTime", number(z.dischargeTime)},
                {"group", z.group},
                {"nozzleArea", number(z.nozzleArea)},
                {"nozzleCount", z.nozzleCount},
                {"networkCharacteristic", number(z.networkCharacteristic)},
                {"pipeArea", number(z.pipeArea)}};
}

} // namespace

// An object without a network gets "network": null, while a network without sections gets an
// object with an empty "sections" array, so a reader can tell the two apart.
nlohmann::ordered_json objectJson(const ObjectEntry& entry) {
    Json zones = Json::array();
    for (const ZoneRecord& z : entry.zones)
        zones.push_back(zoneJson(z));
    Json network = nullptr;
    if (entry.network)
        network = Json{{"rukavIndex", entry.network->rukavIndex},
                       {"sections", sectionsJson(entry.network->sections)}};
    return Json{
        {"header", headerJson(entry.header)}, {"zones", std::move(zones)}, {"network", std::move(network)}};
}

nlohmann::ordered_json objectsJson(const ObjectList& list) {
    Json objects = Json::array();
    for (const ObjectEntry& entry : list)
        objects.push_back(objectJson(entry));
    // nlohmann takes a braced list of pairs that start with a string as an object, so the double
    // braces give an object with one member and not an array.
    return Json{{"objects", std::move(objects)}};
}

// Prints the document with an explicit stack, where nlohmann's own dump would recurse into nested
// containers. The stack size is the current depth: with indent 2, {"a":[1]} puts "a" after 2
// spaces, 1 after 4, the closing bracket after 2 and the closing brace after none. An indent of 0
// still breaks the lines; a negative one is not allowed, since it is converted to an unsigned
// size.
std::string jsonText(const nlohmann::ordered_json& document, int indent) {
    std::string out;
    // One open container: the value, and how many of its members or elements are written.
    struct Open {
        const Json* value;
        Json::const_iterator next;
        bool first;
    };
    std::vector<Open> stack;
    auto newline = [&](std::size_t depth) {
        out += '\n';
        out.append(depth * static_cast<std::size_t>(indent), ' ');
    };
    // Adds the start of a value; what an opened container holds is written by the loop below. dump
    // therefore sees just scalars and empty containers, and does not recurse.
    auto begin = [&](const Json& value) {
        // Scalars and empty containers are written whole; others are opened.
        if (!value.is_structured() || value.empty()) {
            out += value.dump();
            return;
        }
        out += value.is_object() ? '{' : '[';
        stack.push_back({&value, value.cbegin(), true});
    };
    begin(document);
    while (!stack.empty()) {
        Open& open = stack.back();
        if (open.next == open.value->cend()) {
            // The kind is read before the pop, which destroys the entry that `open` refers to.
            // After the pop the stack size is the depth of the line the container began on, so the
            // closing bracket lines up with it.
            const bool object = open.value->is_object();
            stack.pop_back();
            newline(stack.size());
            out += object ? '}' : ']';
            continue;
        }
        if (!open.first)
            out += ',';
        open.first = false;
        newline(stack.size());
        const auto it = open.next++;
        if (open.value->is_object()) {
            // The key goes through dump to be quoted and escaped like any other string.
            out += Json(it.key()).dump();
            out += ": ";
        }
        begin(*it); // may grow the stack: `open` is not used after this
    }
    return out;
}

namespace {

// The buffered size in bytes from which the writer hands its text to the sink.
constexpr std::size_t kPieceSize = 64 * 1024;
// Spaces per level in the writer's text; jsonText gives the same layout when called with this
// indent.
constexpr int kIndent = 2;

// The UTF-8 text of every Windows-1251 byte, made once by the program's own conversion.
const std::array<std::string, 256>& utf8OfByte() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            t[static_cast<std::size_t>(b)] = fromCp1251(std::string_view(&c, 1));
        }
        return t;
    }();
    return table;
}

} // namespace

// Writes the text up to the value of "objects"; the bracket of the array is left to add or finish,
// which know whether there is an object. The extra 4096 bytes leave room for text that runs past
// the piece size before the next check.
ObjectsJsonWriter::ObjectsJsonWriter(std::function<bool(std::string_view)> sink) : m_sink(std::move(sink)) {
    m_out.reserve(kPieceSize + 4096);
    m_out += '{';
    member(1, "objects", true);
}

// Hands the buffer over once it holds at least kPieceSize bytes. After the sink has refused a
// piece it is not called again, but the buffer is still emptied, so the rest of the run does not
// pile up in memory. A piece can end in the middle of a line, and its bytes are valid only during
// the call: the sink has to join the pieces in order and copy what it keeps.
void ObjectsJsonWriter::flushIfFull() {
    if (m_out.size() < kPieceSize)
        return;
    if (!m_failed && !m_sink(m_out))
        m_failed = true;
    m_out.clear();
}

void ObjectsJsonWriter::newline(int depth) {
    m_out += '\n';
    m_out.append(static_cast<std::size_t>(depth * kIndent), ' ');
}

// Starts a member on its own line, after a comma unless it is the first of its object. The name is
// written as it stands, without escaping, so it must hold no quote, backslash or control
// character.
void ObjectsJsonWriter::member(int depth, std::string_view name, bool first) {
    if (!first)
        m_out += ',';
    newline(depth);
    m_out += '"';
    m_out += name;
    m_out += "\": ";
}

// A JSON string of a Windows-1251 text, escaped as nlohmann's dump escapes it.
void ObjectsJsonWriter::text(std::string_view cp1251) {
    static const char* const kHex = "0123456789abcdef";
    const auto& utf8 = utf8OfByte();
    m_out += '"';
    for (const char c : cp1251) {
        // char may be signed: without the cast a Cyrillic byte such as 0xC0 would be negative,
        // pass for a control character below 0x20 and give a wrong index.
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '\b':
            m_out += "\\b";
            break;
        case '\t':
            m_out += "\\t";
            break;
        case '\n':
            m_out += "\\n";
            break;
        case '\f':
            m_out += "\\f";
            break;
        case '\r':
            m_out += "\\r";
            break;
        case '"':
            m_out += "\\\"";
            break;
        case '\\':
            m_out += "\\\\";
            break;
        default:
            if (b < 0x20) {
                m_out += "\\u00";
                m_out += kHex[b >> 4];
                m_out += kHex[b & 0xF];
            } else if (b < 0x80) {
                m_out += c;
            } else {
                // One byte from 0x80 up becomes several in UTF-8: 0xC0, the Cyrillic capital A,
                // becomes D0 90.
                m_out += utf8[b];
            }
        }
    }
    m_out += '"';
}

void ObjectsJsonWriter::integer(std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room and its error code is not looked at.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    m_out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// A number as nlohmann's dump writes a double (the shortest text that reads back the same), or null for
// a NaN or an infinity.
void ObjectsJsonWriter::number(double value) {
    if (!std::isfinite(value)) {
        m_out += "null";
        return;
    }
    char buffer[64];
    // This is nlohmann's own formatter, used so that both routes print the same digits: 30 comes
    // out as 30.0, where std::to_chars would give 30. It takes finite values only, hence the check
    // above, and adds no terminating zero, hence the length taken from `end`.
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// The depths are fixed by the place in the document: objects stand at 2, their members at 3, and
// so the header's members at 4 with its closing brace back at 3.
void ObjectsJsonWriter::header(const ObjectRecord& h) {
    m_out += '{';
    member(4, "contractNo", true);
    text(fieldBytes(h.contractNo));
    member(4, "contractDate");
    text(fieldBytes(h.contractDate));
    member(4, "customer");
    text(fieldBytes(h.customer));
    member(4, "objectName");
    text(fieldBytes(h.objectName));
    member(4, "objectAddress");
    text(fieldBytes(h.objectAddress));
    member(4, "agentIndex");
    integer(h.agentIndex);
    member(4, "moduleIndex");
    integer(h.moduleIndex);
    member(4, "tMin");
    integer(h.tMin);
    member(4, "t0");
    integer(h.t0);
    member(4, "altitude");
    integer(h.altitude);
    member(4, "pipeVolume");
    number(h.pipeVolume);
    member(4, "massDone");
    integer(h.massDone);
    member(4, "hydraulicsDone");
    integer(h.hydraulicsDone);
    member(4, "totalMass");
    number(h.totalMass);
    member(4, "moduleCount");
    integer(h.moduleCount);
    member(4, "pipeResidue");
    number(h.pipeResidue);
    member(4, "fillRatio");
    number(h.fillRatio);
    member(4, "dischargeTimeNorm");
    number(h.dischargeTimeNorm);
    member(4, "agentReducedFlow");
    number(h.agentReducedFlow);
    member(4, "networkVolume");
    number(h.networkVolume);
    member(4, "massConcentrationNorm");
    number(h.massConcentrationNorm);
    newline(3);
    m_out += '}';
}

// A zone is an element of the array at depth 3, so its braces stand at 4 and its members at 5. The
// caller has already placed the opening brace's line.
void ObjectsJsonWriter::zone(const ZoneRecord& z) {
    m_out += '{';
    member(5, "name", true);
    text(fieldBytes(z.name));
    member(5, "length");
    number(z.length);
    member(5, "width");
    number(z.width);
    member(5, "height");
    number(z.height);
    member(5, "pressureLimit");
    number(z.pressureLimit);
    member(5, "openArea");
    number(z.openArea);
    member(5, "mass");
    number(z.mass);
    member(5, "dischargeTime");
    number(z.dischargeTime);
    member(5, "group");
    integer(z.group);
    member(5, "nozzleArea");
    number(z.nozzleArea);
    member(5, "nozzleCount");
    integer(z.nozzleCount);
    member(5, "networkCharacteristic");
    number(z.networkCharacteristic);
    member(5, "pipeArea");
    number(z.pipeArea);
    newline(4);
    m_out += '}';
}

// The fittings array of a section whose members stand at `depth`.
void ObjectsJsonWriter::fittings(const std::optional<FitingUseList>& list, int depth) {
    if (!list || list->empty()) {
        m_out += "[]";
        return;
    }
    m_out += '[';
    bool first = true;
    for (const FitingUse& use : *list) {
        if (!first)
            m_out += ',';
        first = false;
        newline(depth + 1);
        m_out += '{';
        member(depth + 2, "fitingIndex", true);
        integer(use.fitingIndex);
        member(depth + 2, "count");
        integer(use.count);
        member(depth + 2, "zoneIndex");
        integer(use.zoneIndex);
        member(depth + 2, "characteristic");
        number(use.characteristic);
        newline(depth + 1);
        m_out += '}';
    }
    newline(depth);
    m_out += ']';
}

// A section array opened at `depth`. The tree is walked with an explicit stack, so that its depth costs
// no stack.
void ObjectsJsonWriter::sections(const std::optional<SectionList>& top, int depth) {
    if (!top || top->empty()) {
        m_out += "[]";
        return;
    }
    struct Open {
        const SectionList* list;
        std::size_t next;
        int depth; // of the array's opening line; its sections stand one deeper
    };
    std::vector<Open> stack{{&*top, 0, depth}};
    m_out += '[';
    while (!stack.empty()) {
        Open& open = stack.back();
        if (open.next == open.list->size()) {
            // The array ends, and with it the section whose continuations it holds.
            const int d = open.depth;
            stack.pop_back();
            newline(d);
            m_out += ']';
            // The top array belongs to no section, so after it there is no brace to write here;
            // add closes the network object.
            if (!stack.empty()) {
                newline(d - 1);
                m_out += '}';
            }
            continue;
        }
        // The reference leads into the object's tree, not into the stack, so it stays valid when
        // the stack grows.
        const SectionRecord& s = *(*open.list)[open.next];
        if (open.next++ > 0)
            m_out += ',';
        const int d = open.depth + 1;
        newline(d);
        m_out += '{';
        member(d + 1, "number", true);
        integer(s.number);
        member(d + 1, "name");
        text(fieldBytes(s.name));
        member(d + 1, "length");
        number(s.length);
        member(d + 1, "diameter");
        number(s.diameter);
        member(d + 1, "heightDiff");
        number(s.heightDiff);
        member(d + 1, "nozzlesBelow");
        integer(s.nozzlesBelow);
        member(d + 1, "fittings");
        fittings(s.fittings, d + 1);
        // "children" has to stay the last member: the end of its array also closes the section.
        member(d + 1, "children");
        // Checked once per section, so a large network goes out in pieces instead of gathering in
        // the buffer.
        flushIfFull();
        if (s.children && !s.children->empty()) {
            m_out += '[';
            stack.push_back({&*s.children, 0, d + 1}); // `open` is not used after this
        } else {
            m_out += "[]";
            newline(d);
            m_out += '}';
        }
    }
}

// Appends one object, which is needed only during the call. The first object opens the array that
// the constructor left pending, and later ones put a comma before themselves.
void ObjectsJsonWriter::add(const ObjectEntry& entry) {
    m_out += m_empty ? '[' : ',';
    m_empty = false;
    newline(2);
    m_out += '{';
    member(3, "header", true);
    header(entry.header);
    member(3, "zones");
    if (entry.zones.empty()) {
        m_out += "[]";
    } else {
        m_out += '[';
        bool first = true;
        for (const ZoneRecord& z : entry.zones) {
            if (!first)
                m_out += ',';
            first = false;
            newline(4);
            zone(z);
            flushIfFull();
        }
        newline(3);
        m_out += ']';
    }
    member(3, "network");
    if (entry.network) {
        m_out += '{';
        member(4, "rukavIndex", true);
        integer(entry.network->rukavIndex);
        member(4, "sections");
        sections(entry.network->sections, 4);
        newline(3);
        m_out += '}';
    } else {
        m_out += "null";
    }
    newline(2);
    m_out += '}';
    flushIfFull();
}

// Closes the array and the document and hands over what is left in the buffer, however short. With
// no object added the text is an object whose "objects" is []. Call it once, after the last add:
// the closing brace is already out when it returns. The result is false when the sink has refused
// any piece, including an earlier one.
bool ObjectsJsonWriter::finish() {
    if (m_empty) {
        m_out += "[]";
    } else {
        newline(1);
        m_out += ']';
    }
    newline(0);
    m_out += '}';
    if (!m_failed && !m_out.empty() && !m_sink(m_out))
        m_failed = true;
    m_out.clear();
    return !m_failed;
}

// Collects the writer's pieces in one string. The sink here accepts every piece, so the result of
// finish carries no news and is dropped.
std::string objectsJsonText(const ObjectList& list) {
    std::string text;
    ObjectsJsonWriter writer([&](std::string_view piece) {
        text += piece;
        return true;
    });
    for (const ObjectEntry& entry : list)
        writer.add(entry);
    writer.finish();
    return text;
}

} // namespace velkor
