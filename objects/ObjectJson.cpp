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

Json sectionsJson(const std::optional<SectionList>& sections) {
    Json list = Json::array();
    if (!sections)
        return list;
    for (const auto& s : *sections)
        list.push_back(Json{{"number", s->number},
                            {"name", fieldText(s->name)},
                            {"length", number(s->length)},
                            {"diameter", number(s->diameter)},
                            {"heightDiff", number(s->heightDiff)},
                            {"nozzlesBelow", s->nozzlesBelow},
                            {"fittings", fittingsJson(s->fittings)},
                            {"children", sectionsJson(s->children)}});
    return list;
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

} // namespace velkor
