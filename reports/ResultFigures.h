#pragma once

// The figures of the hydraulic results as both reports print them: the characteristic block and the
// nozzle rows. The text report and the Word report lay them out each in its own way.

#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "model/Records.h"
#include "network/NozzleFlows.h"
#include "network/VentArea.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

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
// The text of x as both reports print it (numberText), refusing a value that is not a finite number.
std::string reportNumber(double x);

} // namespace velkor
