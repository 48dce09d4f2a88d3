/*
 * Examines an object whose hydraulics are already calculated and returns remarks, with Russian
 * text, on nozzle orifices too large for their pipes, a nozzle count that differs from the zone's,
 * modules too small for the agent and uneven nozzle flow. designChecks tests the preconditions
 * once, then runs the checks in a fixed order, and each appends to the same vector, which sets the
 * numbering in designWarningsMessage. The nozzle checks look at the first zone only. A check that
 * lacks its data adds nothing and leaves the others to run.
 */
#include "network/DesignChecks.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/UserInterface.h"
#include "network/Hydraulics.h"
#include "network/NozzleFlows.h"
#include "objects/MassCalc.h"
#include "objects/ObjectFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velkor {

namespace {

// Zone nozzle areas are in square metres, pipe diameters in millimetres: 0.0005 sq.m becomes 500
// sq.mm before the two are compared.
constexpr double kSquareMillimetresPerSquareMetre = 1e6;

// A section as the calculation's messages name it.
std::string sectionName(std::int32_t number) {
    // The collector has a reserved number, so it is shown by its caption instead of as a numbered
    // section.
    return number == kCollectorNumber ? std::string("Коллектор") : "Участок №" + std::to_string(number);
}

std::string zoneName(const ZoneRecord& zone) {
    return "Зона «" + fieldText(zone.name) + "»";
}

std::string figure(double x, int decimals) {
    return numberText(roundHalf(x, decimals));
}

// Area (mm2) of a circle of diameter d (mm), and the diameter (mm) of a circle of area a (mm2).
double circleArea(double d) {
    return std::numbers::pi * d * d / 4;
}
// Inverse of circleArea: 20 mm gives about 314.2 sq.mm, and 314.2 sq.mm gives 20 mm back.
double circleDiameter(double a) {
    return std::sqrt(4 * a / std::numbers::pi);
}

// Depth first over the network: the orifice check of every section carrying the first zone's nozzles,
// and the count of those nozzles.
void walkNozzles(const std::optional<SectionList>& sections, const ZoneRecord& zone, double orificeArea,
                 std::vector<DesignWarning>& warnings, long long& count) {
    // An absent list ends the recursion at the end of a branch.
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        const long long own = ownZoneNozzles(*section, 0);
        // The total runs through the whole recursion by reference, so the caller must start it at
        // 0. It is added before the orifice test, so nozzles count even when the orifice area is
        // passed as 0.
        count += own;
        const double pipe = circleArea(section->diameter);
        // With the 0.8 quoted in the message, a 20 mm pipe (314.2 sq.mm) allows 251.3 sq.mm: an
        // orifice of 260 is reported, one of 250 is not. The text spells 0.8 out, so it must
        // change together with kOrificePipeShare.
        if (own > 0 && orificeArea > kOrificePipeShare * pipe) {
            DesignWarning w;
            w.code = kOrificeAbovePipe;
            w.text = sectionName(section->number) + ": площадь отверстия насадка " + figure(orificeArea, 1) +
                     " кв.мм (диаметр " + figure(circleDiameter(orificeArea), 1) +
                     " мм) больше 0.8 площади сечения трубопровода диаметром " +
                     numberText(section->diameter) + " мм (" + figure(pipe, 1) + " кв.мм)";
            w.sections = {section->number};
            w.zone = 0;
            warnings.push_back(std::move(w));
        }
        // Sections without nozzles of their own are descended into as well, since nozzles may sit
        // further down the branch.
        walkNozzles(section->children, zone, orificeArea, warnings, count);
    }
}

void checkModules(const ObjectEntry& entry, const AppState& state, int moduleTypePosition,
                  std::vector<DesignWarning>& warnings) {
    const ObjectRecord& h = entry.header;
    if (h.agentIndex < 0 || static_cast<std::size_t>(h.agentIndex) >= state.gotvList.size())
        return;
    const GotvRecord& agent = state.gotvList[static_cast<std::size_t>(h.agentIndex)];
    // The module position counts within the list for the agent's gas type, so the list has to be
    // chosen before the position is range-checked.
    const std::vector<BalonRecord>& modules =
        agent.gasType == GasType::Liquefied ? state.balonList1 : state.balonList2;
    if (moduleTypePosition < 0 || static_cast<std::size_t>(moduleTypePosition) >= modules.size())
        return;
    const BalonRecord& module = modules[static_cast<std::size_t>(moduleTypePosition)];
    // Converting the count first keeps the whole product in floating point. Four modules of 100 l
    // at 1.1 kg/l hold 440 kg, so a total mass of 450 kg is reported.
    const double holds = static_cast<double>(h.moduleCount) * module.capacity * agent.fillCoefficient;
    // A mass exactly equal to the capacity passes, and figures that are not finite give no remark.
    if (!std::isfinite(holds) || !std::isfinite(h.totalMass) || !(h.totalMass > holds))
        return;
    // Stays empty when moduleCountFor throws a VelkorError: the remark is still issued, only
    // without the suggested count.
    std::string needed;
    try {
        const double zoneMass = entry.zones.empty() ? 0.0 : entry.zones[0].mass;
        const std::int32_t n = moduleCountFor(zoneMass, h.pipeResidue, agent, module);
        needed = n > 0 ? "; расчет массы дает модулей: " + std::to_string(n)
                       : "; модуль этого типа не может вместить свою долю ГОТВ";
    } catch (const VelkorError&) {
    }
    DesignWarning w;
    w.code = kModulesTooSmall;
    w.text = "Модули не вмещают ГОТВ: общая масса " + figure(h.totalMass, 2) + " кг больше, чем " +
             std::to_string(h.moduleCount) + " x " + std::to_string(module.capacity) + " л x " +
             numberText(agent.fillCoefficient) + " кг/л = " + figure(holds, 2) + " кг" + needed;
    warnings.push_back(std::move(w));
}

// The nozzles' figures as the hydraulic reports print them, worked out on a copy of the object.
void checkUnevenness(const ObjectEntry& entry, const AppState& state, int moduleTypePosition,
                     std::vector<DesignWarning>& warnings) {
    // A VelkorError anywhere in the recalculation drops this check alone; remarks gathered earlier
    // remain.
    try {
        ObjectEntry copy = copyObject(entry);
        distributeCharacteristics(copy, state, moduleTypePosition, /*groupZones=*/false);
        std::vector<NozzleRow> rows;
        collectNozzles(copy.network->sections, rows);
        RecordingUi silent;
        evaluateNozzles(copy, state.gotvList, rows, silent);
        const ZoneRecord& zone = copy.zones.front();
        const double k = zonePass(zone, rows);
        const NozzleRow* least = nullptr;
        const NozzleRow* most = nullptr;
        bool beyond = false;
        for (const NozzleRow& row : rows) {
            if (row.zoneIndex != 0)
                continue;
            // Compared after rounding to one decimal, the precision the message prints, so a value
            // that rounds to exactly the limit is not reported.
            if (std::fabs(roundHalf(row.unevenness, 1)) > kUnevennessLimit)
                beyond = true;
            // Strict comparisons keep the first row on a tie; with a single nozzle, least and most
            // point to the same row.
            if (!least || row.nozzleMass < least->nozzleMass)
                least = &row;
            if (!most || row.nozzleMass > most->nozzleMass)
                most = &row;
        }
        // Once beyond is set, at least one row of the zone was seen, so least and most are not
        // null below.
        if (!beyond)
            return;
        auto nozzle = [k](const NozzleRow& row) {
            return sectionName(row.sectionNumber) + " " + figure(reportFinite(k * row.nozzleMass), 1) +
                   " кг (" + figure(row.unevenness, 1) + " %)";
        };
        DesignWarning w;
        w.code = kUnevenFlow;
        w.text = zoneName(zone) + ": неравномерность расхода ГОТВ через насадки больше ±" +
                 numberText(kUnevennessLimit) + " %: " + nozzle(*least) + ", " + nozzle(*most);
        w.sections = {least->sectionNumber, most->sectionNumber};
        w.zone = 0;
        warnings.push_back(std::move(w));
    } catch (const VelkorError&) {
    }
}

} // namespace

std::vector<DesignWarning> designChecks(const ObjectEntry& entry, const AppState& state,
                                        int moduleTypePosition) {
    std::vector<DesignWarning> warnings;
    // The checks below rely on this: they dereference the network and take the first zone without
    // testing again.
    if (entry.header.hydraulicsDone == 0 || entry.zones.empty() || !entry.network)
        return warnings;
    const ZoneRecord& zone = entry.zones.front();

    // The orifice of one nozzle, mm2, as the fit sized it.
    const double orificeArea =
        zone.nozzleCount > 0 ? zone.nozzleArea / zone.nozzleCount * kSquareMillimetresPerSquareMetre : 0;
    long long count = 0;
    // An area that is not finite goes in as 0, which silences the orifice remark but still yields
    // the count.
    walkNozzles(entry.network->sections, zone, std::isfinite(orificeArea) ? orificeArea : 0, warnings, count);

    // For example, 0.002 sq.m sized for 4 nozzles is 0.0005 each; 5 nozzles in the network make
    // 0.0025 sq.m installed instead of 0.002.
    if (count != zone.nozzleCount && zone.nozzleCount > 0) {
        const double one = zone.nozzleArea / zone.nozzleCount;
        DesignWarning w;
        w.code = kNozzleCountDiffers;
        w.text = zoneName(zone) + ": в сети насадков " + std::to_string(count) + ", а в зоне задано " +
                 std::to_string(zone.nozzleCount) + "; площадь подобрана на " +
                 std::to_string(zone.nozzleCount) + " насадков по " + pointText(roundHalf(one, 6)) +
                 " кв.м, в сети установлено " + pointText(roundHalf(one * static_cast<double>(count), 6)) +
                 " кв.м вместо " + pointText(roundHalf(zone.nozzleArea, 6)) + " кв.м";
        w.zone = 0;
        warnings.push_back(std::move(w));
    }

    checkModules(entry, state, moduleTypePosition, warnings);
    checkUnevenness(entry, state, moduleTypePosition, warnings);
    return warnings;
}

// No remarks give an empty string, without the heading. Otherwise each remark starts on a new
// line, numbered from 1, with no trailing line break.
std::string designWarningsMessage(const std::vector<DesignWarning>& warnings) {
    if (warnings.empty())
        return {};
    std::string text = std::string(kRemarksHeading) + ":";
    for (std::size_t i = 0; i < warnings.size(); ++i)
        text += "\n" + std::to_string(i + 1) + ". " + warnings[i].text;
    return text;
}

} // namespace velkor
