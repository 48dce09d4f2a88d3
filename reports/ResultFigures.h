#pragma once

// The figures of the hydraulic results as both reports print them: the characteristic block and the
// nozzle rows. The text report and the Word report lay them out each in its own way.

#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "model/Records.h"
#include "network/VentArea.h"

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
    std::string sectionName;    // name of the section that carries the nozzle, Windows-1251 as stored
    std::int32_t zoneIndex = 0; // zone the nozzle discharges into
    double characteristic = 0;  // characteristic of the path battery -> nozzle
    double nozzleMass = 0;      // agent through the nozzle, kg; 0 until evaluateNozzles
    double pressure = 0;        // pressure in front of the nozzle, MPa; 0 until evaluateNozzles
    double unevenness = 0;      // deviation from the zone's mean mass, %; 0 until zonePass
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

// The agent of the object. Throws VelkorError when the object's agent is not in the list.
const GotvRecord& reportAgent(const ObjectEntry& entry, const std::vector<GotvRecord>& gotvList);

// The figures of the characteristic block, each as both reports print it. Those that divide throw
// VelkorError when the divisor is 0.
namespace figures {
std::string massForZone(const ObjectEntry& entry);   // Мр, kg: the first zone's mass
std::string massTotal(const ObjectEntry& entry);     // Мг, kg, rounded up to 0.1
std::string networkVolume(const ObjectEntry& entry); // m3
std::string time95(const ObjectEntry& entry);        // s, 95 % of the agent
std::string time100(const ObjectEntry& entry);       // s
std::string nozzleArea(const ObjectEntry& entry);    // m2, of one nozzle
std::string agentInPipes(const ObjectEntry& entry, const GotvRecord& agent); // kg left in the pipes
std::string pipeShare(const ObjectEntry& entry, const GotvRecord& agent);    // %, pipes against liquid agent
} // namespace figures

// The block of the pressure-relief opening that ends both hydraulic reports, for a first zone whose Pпр
// is given: the zone's inputs, and the formula's figures and F when `vent` holds the figures of the
// current hydraulic results, or a line saying they are not calculated. Empty for a zone without Pпр.
struct ReportLine {
    std::string caption;
    std::string value;
};
inline constexpr const char* kVentHeading = "ПЛОЩАДЬ ПРОЕМА ДЛЯ СБРОСА ИЗБЫТОЧНОГО ДАВЛЕНИЯ";
inline constexpr const char* kVentFormula =
    "F = K2*K3*Мр / (0.7*K1*р1*t) * sqrt(рв / (7E6*pа*(((Рпр + pа) / pа)^0.2857 - 1))) - Fо";
std::vector<ReportLine> ventReportLines(const ObjectEntry& entry, const std::optional<VentFigures>& vent);

// x / y, refusing a zero divisor and a result that is not a finite number.
double reportQuotient(double x, double y);
// x, refusing a value that is not a finite number.
double reportFinite(double x);
// The text of x as both reports print it (numberText), refusing a value that is not a finite number.
std::string reportNumber(double x);

} // namespace velkor
