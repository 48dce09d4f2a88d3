#include "objects/ObjectJson.h"

#include "core/Cp1251.h"

#include <cmath>

namespace velkor {

namespace {

using Json = nlohmann::ordered_json;

Json number(double x) {
    return std::isfinite(x) ? Json(x) : Json(nullptr);
}

Json fittingsJson(const std::optional<std::vector<FitingUse>>& fittings) {
    Json list = Json::array();
    if (fittings)
        for (const FitingUse& use : *fittings)
            list.push_back(Json{{"fitingIndex", use.fitingIndex},
                                {"count", use.count},
                                {"zoneIndex", use.zoneIndex},
                                {"characteristic", number(use.characteristic)}});
    return list;
}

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
    struct Pending {
        const SectionList* list;
        std::size_t next;
        Json::array_t* target;
    };
    std::vector<Pending> stack;
    if (sections && !sections->empty()) {
        top.get_ref<Json::array_t&>().reserve(sections->size());
        stack.push_back({&*sections, 0, &top.get_ref<Json::array_t&>()});
    }
    while (!stack.empty()) {
        Pending& p = stack.back();
        if (p.next == p.list->size()) {
            stack.pop_back();
            continue;
        }
        const SectionRecord& section = *(*p.list)[p.next++];
        Json::array_t* target = p.target; // `p` may move when the stack grows
        target->push_back(sectionJson(section));
        if (section.children && !section.children->empty()) {
            auto& children = target->back()["children"].get_ref<Json::array_t&>();
            children.reserve(section.children->size());
            stack.push_back({&*section.children, 0, &children});
        }
    }
    return top;
}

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
                {"mass", number(z.mass)},
                {"dischargeTime", number(z.dischargeTime)},
                {"group", z.group},
                {"nozzleArea", number(z.nozzleArea)},
                {"nozzleCount", z.nozzleCount},
                {"networkCharacteristic", number(z.networkCharacteristic)},
                {"pipeArea", number(z.pipeArea)}};
}

} // namespace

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
    return Json{{"objects", std::move(objects)}};
}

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
            out += Json(it.key()).dump();
            out += ": ";
        }
        begin(*it); // may grow the stack: `open` is not used after this
    }
    return out;
}

} // namespace velkor
