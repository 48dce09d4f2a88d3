/*
 * Turns the stored hydraulic results of an object into the strings the reports print. Each figure
 * reads the object's header, its first zone or the agent, is rounded where the report calls for
 * it, and becomes text through reportNumber or a similar helper. Values that are not finite are
 * refused instead of printed. The last function builds the pressure-relief block as caption and
 * value pairs.
 */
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
// Unlike firstZone, this accepts an object without zones and gives 0, so massForZone prints a
// zero, while pipeShare then fails on its divisor.
double mr(const ObjectEntry& entry) {
    return entry.zones.empty() ? 0.0 : entry.zones[0].mass;
}
} // namespace

std::string massForZone(const ObjectEntry& entry) {
    return reportNumber(mr(entry));
}

// The finite check comes before the rounding; 120.31 kg prints as 120.4.
std::string massTotal(const ObjectEntry& entry) {
    return reportNumber(roundUp(reportFinite(entry.header.totalMass), 1));
}

std::string networkVolume(const ObjectEntry& entry) {
    return reportNumber(entry.header.networkVolume);
}

// The share is taken from the unrounded time: 9.7 s gives 9.215, printed as 9.2.
std::string time95(const ObjectEntry& entry) {
    return reportNumber(roundHalf(reportFinite(kTimeShare95 * firstZone(entry).dischargeTime), 1));
}

std::string time100(const ObjectEntry& entry) {
    return reportNumber(roundHalf(reportFinite(firstZone(entry).dischargeTime), 1));
}

std::string nozzleArea(const ObjectEntry& entry) {
    const ZoneRecord& zone = firstZone(entry);
    // The zone's total area is split evenly over its nozzles and rounded up at the sixth decimal:
    // 0.001 / 3 prints as 0.000334.
    return pointText(reportFinite(roundUp(reportQuotient(zone.nozzleArea, zone.nozzleCount), 6)));
}

std::string agentInPipes(const ObjectEntry& entry, const GotvRecord& agent) {
    return reportNumber(roundUp(reportFinite(agent.densityUnderPressure * entry.header.networkVolume), 3));
}

// Uses the liquid density, whereas agentInPipes uses the density under pressure, so the two
// figures do not convert into each other. With 1400 kg/m3, 0.02 m3 and 100 kg the share is 28 %.
std::string pipeShare(const ObjectEntry& entry, const GotvRecord& agent) {
    const double share = reportQuotient(agent.liquidDensity * entry.header.networkVolume * 100, mr(entry));
    return reportNumber(roundUp(share, 1));
}

} // namespace figures

std::vector<ReportLine> ventReportLines(const ObjectEntry& entry, const std::optional<VentFigures>& vent) {
    std::vector<ReportLine> lines;
    if (entry.zones.empty() || !pressureLimitGiven(entry.zones.front()))
        return lines;
    const ZoneRecord& zone = entry.zones.front();
    lines.push_back({"Допустимое избыточное давление в помещении Рпр, Па", reportNumber(zone.pressureLimit)});
    lines.push_back({"Площадь проемов, открытых при выпуске ГОТВ, Fо, кв.м", reportNumber(zone.openArea)});
    // Without figures the block still shows the two zone inputs above, then ends with this line.
    if (!vent) {
        lines.push_back(
            {std::string(kVentAreaCaption) + " F", "не рассчитана: нет результатов гидравлического расчета"});
        return lines;
    }
    const VentFigures& f = *vent;
    // From here the values come from the figures' own inputs, so the printed mass and time are
    // those stored with the result.
    lines.push_back({"Масса ГОТВ для создания огнетушащей концентрации Мр, кг", reportNumber(f.inputs.mass)});
    lines.push_back({"Время выпуска ГОТВ t, с", ventFigureText(f.inputs.dischargeTime, 1)});
    lines.push_back({"Коэффициенты K1; K2; K3", reportNumber(kVentAgentLoss) + "; " +
                                                    reportNumber(kVentSafetyFactor) + "; " +
                                                    reportNumber(kVentPressureChange)});
    lines.push_back({"Коэффициент высоты над уровнем моря Kh", ventFigureText(f.kh, 4)});
    lines.push_back({"Плотность паров ГОТВ при Tmin = " + std::to_string(f.inputs.tMin) + " °C, р1, кг/куб.м",
                     ventFigureText(f.rho1, 3)});
    lines.push_back(
        {"Плотность воздуха в помещении при T0 = " + std::to_string(f.inputs.t0) + " °C, рв, кг/куб.м",
         ventFigureText(f.rhoAir, 3)});
    lines.push_back({"Атмосферное давление pа, МПа", ventFigureText(f.pa, 5)});
    // The area is printed only when an opening is needed; otherwise the fixed text takes its
    // place.
    lines.push_back(
        {std::string(kVentAreaCaption) + " F", f.needed ? ventAreaText(f) : std::string(kVentNotNeeded)});
    return lines;
}

} // namespace velkor
