#include "reports/ResultFigures.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "network/Hydraulics.h"

#include <cmath>

namespace velkor {

namespace {

constexpr double kTimeShare95 = 0.95;

const ZoneRecord& zoneOf(const ObjectEntry& entry, std::int32_t index) {
    return itemAt(entry.zones, index, kZoneListName);
}

const ZoneRecord& firstZone(const ObjectEntry& entry) {
    return zoneOf(entry, 0);
}

} // namespace

std::string reportNumber(double x) {
    return numberText(reportFinite(x));
}

const GotvRecord& reportAgent(const ObjectEntry& entry, const std::vector<GotvRecord>& gotvList) {
    return itemAt(gotvList, entry.header.agentIndex, kAgentListName);
}

namespace figures {

namespace {
double mr(const ObjectEntry& entry) {
    return entry.zones.empty() ? 0.0 : entry.zones[0].mass;
}
} // namespace

std::string massForZone(const ObjectEntry& entry) {
    return reportNumber(mr(entry));
}

std::string massTotal(const ObjectEntry& entry) {
    return reportNumber(roundUp(reportFinite(entry.header.totalMass), 1));
}

std::string networkVolume(const ObjectEntry& entry) {
    return reportNumber(entry.header.networkVolume);
}

std::string time95(const ObjectEntry& entry) {
    return reportNumber(roundHalf(reportFinite(kTimeShare95 * firstZone(entry).dischargeTime), 1));
}

std::string time100(const ObjectEntry& entry) {
    return reportNumber(roundHalf(reportFinite(firstZone(entry).dischargeTime), 1));
}

std::string nozzleArea(const ObjectEntry& entry) {
    const ZoneRecord& zone = firstZone(entry);
    return pointText(reportFinite(roundUp(reportQuotient(zone.nozzleArea, zone.nozzleCount), 6)));
}

std::string agentInPipes(const ObjectEntry& entry, const GotvRecord& agent) {
    return reportNumber(roundUp(reportFinite(agent.densityUnderPressure * entry.header.networkVolume), 3));
}

std::string pipeShare(const ObjectEntry& entry, const GotvRecord& agent) {
    const double share = reportQuotient(agent.liquidDensity * entry.header.networkVolume * 100, mr(entry));
    return reportNumber(roundUp(share, 1));
}

} // namespace figures

} // namespace velkor
