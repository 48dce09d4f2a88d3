#pragma once

// The agent through every nozzle of the network after a hydraulic calculation, as the hydraulic reports
// print it and the design checks judge it: the nozzle rows, their masses, pressures and unevenness.

#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "model/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

class UserInterface;

// Messages of the report arithmetic that has no result.
inline constexpr const char* kDivisionByZero = "Деление на ноль.";
inline constexpr const char* kNotANumber = "Результат вычисления не является конечным числом.";

// One nozzle of the network as the hydraulic reports see it; the reports own their rows for one run.
struct NozzleRow {
    std::string sectionName;        // name of the section that carries the nozzle, Windows-1251 as stored
    std::int32_t sectionNumber = 0; // number of that section (-1 the collector)
    std::int32_t zoneIndex = 0;     // zone the nozzle discharges into
    double characteristic = 0;      // characteristic of the path battery -> nozzle
    double nozzleMass = 0;          // agent through the nozzle, kg; 0 until evaluateNozzles
    double pressure = 0;            // pressure in front of the nozzle, MPa; 0 until evaluateNozzles
    double unevenness = 0;          // deviation from the zone's mean mass, %; 0 until zonePass
};

// Appends one row per section that carries a nozzle (its first nozzle entry), for the list and everything
// below it, in depth-first pre-order: a section before its continuations, siblings in list order.
void collectNozzles(const std::optional<SectionList>& sections, std::vector<NozzleRow>& rows);

// Fills nozzleMass (kg) and pressure (MPa) of every row from its zone's nozzle area, nozzle count and
// discharge time and the agent's flow laws. Throws VelkorError for a zone that does not exist or a zone
// without nozzles; the flow laws show their own failures through `ui` and give 0.
void evaluateNozzles(const ObjectEntry& entry, const std::vector<GotvRecord>& gotvList,
                     std::vector<NozzleRow>& rows, UserInterface& ui);

// The pass over the first zone: the mean mass per declared nozzle, the unevenness (%) of each of the
// zone's rows against it, and the returned scale k = zone mass / mean / nozzle count by which the
// printed masses add up to the zone's mass. Throws VelkorError when the mean or the count is 0.
double zonePass(const ZoneRecord& zone, std::vector<NozzleRow>& rows);

// x / y, refusing a zero divisor and a result that is not a finite number.
double reportQuotient(double x, double y);
// x, refusing a value that is not a finite number.
double reportFinite(double x);

} // namespace velkor
