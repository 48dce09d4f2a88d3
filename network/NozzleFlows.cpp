/*
 * Turns a calculated network into one row per nozzle section and judges the masses. collectNozzles
 * flattens the section tree, evaluateNozzles adds mass and pressure through the flow laws, and
 * zonePass compares the first zone's rows with their mean. All three work on the caller's vector
 * and must run in that order, since zonePass reads the masses that evaluateNozzles writes.
 */
#include "network/NozzleFlows.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/ListIndex.h"
#include "network/Hydraulics.h"
#include "objects/MassCalc.h"

#include <cmath>

namespace velkor {

namespace {

// The share of the zone's agent that the discharge time covers (the mass through a nozzle is reckoned
// for the whole agent: 1 / 0.95).
constexpr double kFullDischarge = 1.0526315789473684;

const ZoneRecord& zoneOf(const ObjectEntry& entry, std::int32_t index) {
    return itemAt(entry.zones, index, kZoneListName);
}

} // namespace

double reportQuotient(double x, double y) {
    // Tested before dividing, so 0 / 0 reports a zero divisor and not a non-finite result.
    if (y == 0)
        throw VelkorError(kDivisionByZero);
    return reportFinite(x / y);
}

double reportFinite(double x) {
    if (!std::isfinite(x))
        throw VelkorError(kNotANumber);
    return x;
}

void collectNozzles(const std::optional<SectionList>& sections, std::vector<NozzleRow>& rows) {
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        if (section->fittings) {
            for (const FitingUse& use : *section->fittings) {
                if (use.fitingIndex != kNozzleFiting)
                    continue;
                NozzleRow row;
                row.sectionName = std::string(fieldBytes(section->name));
                row.sectionNumber = section->number;
                row.zoneIndex = use.zoneIndex;
                row.characteristic = use.characteristic;
                rows.push_back(std::move(row));
                break;
            }
        }
        collectNozzles(section->children, rows);
    }
}

void evaluateNozzles(const ObjectEntry& entry, const std::vector<GotvRecord>& gotvList,
                     std::vector<NozzleRow>& rows, UserInterface& ui) {
    const std::int32_t agentIndex = entry.header.agentIndex;
    for (NozzleRow& row : rows) {
        const ZoneRecord& zone = zoneOf(entry, row.zoneIndex);
        // The opening area of one nozzle, m2.
        const double f = reportQuotient(zone.nozzleArea, zone.nozzleCount);
        // After a failure q is 0, so this row gets mass 0 and the loop goes on with the next row.
        const double q = calcReducedFlow(gotvList, agentIndex, row.characteristic, f, ui);
        // The units cancel to kg: kg/(s*m2) times m2 times s.
        row.nozzleMass =
            reportFinite(kNozzleDischargeCoefficient * q * f * zone.dischargeTime * kFullDischarge);
        row.pressure = reportFinite(calcNozzlePressure(gotvList, agentIndex, q, row.characteristic, f, ui));
    }
}

double zonePass(const ZoneRecord& zone, std::vector<NozzleRow>& rows) {
    double sum = 0;
    for (const NozzleRow& row : rows)
        if (row.zoneIndex == 0)
            sum += row.nozzleMass;
    // The mean per declared nozzle, not per row found in the network.
    const double mean = reportQuotient(sum, zone.nozzleCount);
    // With a zone mass of 100, 4 nozzles and a sum of 80, the mean is 20 and k = 100 / 20 / 4 =
    // 1.25, which scales 80 up to 100.
    const double k = reportQuotient(reportQuotient(zone.mass, mean), zone.nozzleCount);
    // A positive value means less than the mean: 18 against 20 gives 10 %.
    for (NozzleRow& row : rows)
        if (row.zoneIndex == 0)
            row.unevenness = reportQuotient((mean - row.nozzleMass) * 100, mean);
    return k;
}

} // namespace velkor
