#include "network/Hydraulics.h"

#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "network/NetworkValidation.h"
#include "objects/MassCalc.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace velkor {

namespace {

// Constants of the method.
constexpr double kPi = 3.14159;                   // pi as the method takes it, in every area and volume
constexpr double kLocalResistanceLength = 76.4;   // equivalent pipe length of a local resistance
constexpr double kEquivLengthExponent = 1.25;     // diameter exponent in equivalent lengths
constexpr double kCharacteristicExponent = 5.25;  // diameter exponent in characteristics
constexpr double kFirstChainCoefficient = 1.1e-8; // characteristic from the battery to the first node
constexpr double kBranchCoefficient = 1.21e-8;    // characteristic of every further section
constexpr double kPipeVolumeLimit = 0.8;          // liquid agent in the pipes / zone mass must stay below
constexpr double kNozzleAreaLimit = 0.8;          // nozzle area / pipe area of the nozzle sections
constexpr double kDischargedShare = 0.95;         // share of the zone mass counted in the discharge time
constexpr double kMinReducedFlowShare = 0.95;     // lower limit of the reduced flow / agent's reduced flow
constexpr double kMinNozzleArea = 1e-9;           // smallest admissible total nozzle area, m2
constexpr double kTimeTolerance = 0.1;            // admissible discharge time error in automatic mode, s
constexpr int kRepeatedPasses = 1000;             // passes of the fit after the first one
constexpr double kMillimetre = 0.001;             // m per mm
constexpr double kSquareMillimetre = 1e-6;        // m2 per mm2
constexpr double kHoseLengthUnit = 0.001;         // m per mm: hose lengths are kept in mm

constexpr const char* kNoHoseMessage = "Для батареи должен быть указан рукав высокого давления.";
constexpr const char* kNoZoneMessage = "В объекте не задана ни одна зона";
constexpr const char* kNoZoneNozzlesMessage = "Кол-во насадок зоны должно быть больше 0!";

// The name of a section in the failure messages of the calculation.
std::string sectionName(const SectionRecord& section) {
    if (section.number < 0)
        return "Коллектор";
    return "Участок №" + std::to_string(section.number);
}

// The failures of the checks in the walks over the sections. Out of line and cold: a check that builds
// its message in its own frame is too large to inline and gets a stack guard of its own, which the walks
// over a large network pay for at every section.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void failValue(const char* what) {
    throw VelkorError(std::string("Ошибка вычисления: недопустимое значение (") + what + ")");
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void fail(const char* message) {
    throw VelkorError(message);
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void failSection(const SectionRecord& section,
                                                              const char* what) {
    throw VelkorError(sectionName(section) + what);
}

// A value that must go into a result: a non-finite one stops the run with the message.
double requireFinite(double value, const char* what) {
    if (!std::isfinite(value))
        failValue(what);
    return value;
}

// base^exponent for a diameter (or a diameter ratio) that must not be negative.
double diameterPower(double base, double exponent, const SectionRecord& section) {
    if (base < 0)
        failSection(section, ": диаметр трубопровода не может быть отрицательным");
    return std::pow(base, exponent);
}

// A pipe of negative length or diameter, read from a file made elsewhere, would subtract from the volume
// and the characteristics as if it were pipe: the run stops naming the first such section, depth first.
void checkSectionSizes(const std::optional<SectionList>& sections) {
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        if (section->length < 0)
            throw VelkorError(sectionName(*section) + ": длина участка не может быть отрицательной");
        if (section->diameter < 0)
            throw VelkorError(sectionName(*section) + ": диаметр трубопровода не может быть отрицательным");
        checkSectionSizes(section->children);
    }
}

std::int64_t zoneNozzlesBelow(const SectionRecord& section, int z) {
    std::int64_t count = ownZoneNozzles(section, z);
    if (section.children) {
        for (const auto& child : *section.children) {
            if (child)
                count += zoneNozzlesBelow(*child, z);
        }
    }
    return count;
}

[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void failNozzleCount() {
    throw VelkorError("Слишком большое количество насадков");
}

int narrowCount(std::int64_t count) {
    if (count > std::numeric_limits<int>::max() || count < std::numeric_limits<int>::min())
        failNozzleCount();
    return static_cast<int>(count);
}

// The term of one piece of pipe in a characteristic: N^2 * equivalent length / (D, m)^5.25 * coefficient,
// with D in mm. A piece that feeds none of the zone's nozzles adds nothing, but its diameter must still
// give a term: a negative or zero one stops the run.
double pipeTerm(double nozzles, double equivLength, double diameterMm, double coefficient,
                const SectionRecord& section) {
    const double power = diameterPower(diameterMm * kMillimetre, kCharacteristicExponent, section);
    if (power == 0)
        failSection(section, ": деление на ноль, диаметр трубопровода равен 0");
    return requireFinite(nozzles * nozzles * equivLength / power * coefficient, "характеристика участка");
}

int countNozzlesIn(std::optional<SectionList>& sections, std::vector<ZoneRecord>& zones) {
    if (!sections)
        return 0;
    std::int64_t total = 0;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        std::int64_t own = 0;
        if (section->fittings) {
            for (const FitingUse& use : *section->fittings) {
                if (use.fitingIndex != kNozzleFiting)
                    continue;
                own += use.count;
                // Cross-section of the pipe carrying the nozzle, m2; one term per nozzle entry.
                const double d = section->diameter;
                const double area = kPi * d * kMillimetre * d * kMillimetre * 0.25;
                ZoneRecord& zone = itemAt(zones, use.zoneIndex, kZoneListName);
                zone.pipeArea = requireFinite(zone.pipeArea + area, "площадь трубопроводов");
            }
        }
        const std::int64_t below = countNozzlesIn(section->children, zones);
        section->nozzlesBelow = narrowCount(own + below);
        total += own + below;
    }
    return narrowCount(total);
}

// One walk of the characteristic distribution for one zone. The nozzle counts of every section are
// gathered once, in pre-order, so that the walk stays linear in the number of sections.
class Distributor final {
public:
    Distributor(std::vector<ZoneRecord>& zones, const std::vector<FitingRecord>& fitings, int z,
                bool groupZones)
        : m_zones(zones), m_fitings(fitings), m_z(z), m_groupZones(groupZones) {}

    void gatherCounts(const std::optional<SectionList>& sections) {
        m_counts.clear();
        m_cursor = 0;
        if (sections) {
            for (const auto& section : *sections) {
                if (section)
                    gather(*section);
            }
        }
    }

    // The section next in pre-order and its count of the zone's nozzles (itself and below).
    double nextCount() { return static_cast<double>(m_counts.at(m_cursor++)); }

    // Sections below the first chain: each adds its own term, with its own diameter scaled by its share.
    void distributeBelow(std::optional<SectionList>& sections, double mUp) {
        if (!sections)
            return;
        for (const auto& section : *sections) {
            if (!section)
                continue;
            const double nozzles = nextCount();
            const double share = sectionShare(*section, m_zones, m_z, m_groupZones);
            const double m = pipeTerm(nozzles, calcEquivLength(*section, 1, m_fitings),
                                      section->diameter * share, kBranchCoefficient, *section) +
                             mUp;
            assignCharacteristic(*section, requireFinite(m, "характеристика участка"));
            distributeBelow(section->children, m);
        }
    }

    // The nozzles of the zone on the section receive the characteristic m of their path; the zone's
    // mean characteristic grows by m per declared nozzle.
    void assignCharacteristic(SectionRecord& section, double m) {
        if (!section.fittings)
            return;
        for (FitingUse& use : *section.fittings) {
            if (use.fitingIndex != kNozzleFiting || use.zoneIndex != m_z)
                continue;
            use.characteristic = m;
            ZoneRecord& zone = itemAt(m_zones, m_z, kZoneListName);
            if (zone.nozzleCount == 0)
                fail(kNoZoneNozzlesMessage);
            zone.networkCharacteristic =
                requireFinite(zone.networkCharacteristic + m / zone.nozzleCount, "характеристика сети");
        }
    }

private:
    std::int64_t gather(const SectionRecord& section) {
        const std::size_t index = m_counts.size();
        m_counts.push_back(0);
        std::int64_t count = ownZoneNozzles(section, m_z);
        if (section.children) {
            for (const auto& child : *section.children) {
                if (child)
                    count += gather(*child);
            }
        }
        m_counts[index] = count;
        return count;
    }

    std::vector<ZoneRecord>& m_zones;
    const std::vector<FitingRecord>& m_fitings;
    int m_z;
    bool m_groupZones;
    std::vector<std::int64_t> m_counts;
    std::size_t m_cursor = 0;
};

// The steps of the run; a failure propagates to runHydraulics, which shows it.
std::optional<HydraulicsResult> runSteps(ObjectEntry& object, const AppState& refs,
                                         const HydraulicsInputs& inputs, UserInterface& ui,
                                         const HydraulicsHooks& hooks) {
    if (!checkNetwork(object, inputs.moduleCountText, ui))
        return std::nullopt;
    if (object.zones.empty())
        throw VelkorError(kNoZoneMessage);
    checkSectionSizes(object.network->sections);
    object.zones[0].pipeArea = 0;

    std::optional<SectionList>& sections = object.network->sections;
    countNozzles(sections, object.zones);

    if (!checkPipeVolume(object, refs.gotvList)) {
        ui.warning("Слишком большой объем трубопроводов!");
        return std::nullopt;
    }

    collectServedZones(sections);
    if (checkZoneGroups(sections, object.zones, ui) == -1)
        return std::nullopt;

    // Every run starts the fit from the estimate for the normative time.
    if (hooks.recalcNozzleArea)
        hooks.recalcNozzleArea();
    object.header.hydraulicsDone = 0;

    distributeCharacteristics(object, refs, inputs.moduleTypePosition, inputs.groupZones);

    const HydraulicsResult result = solveZones(object, refs.gotvList, inputs, ui);
    if (result == HydraulicsResult::Success) {
        if (hooks.refreshZoneRow)
            hooks.refreshZoneRow();
        object.header.hydraulicsDone = 1;
    } else {
        ui.warning(hydraulicsResultMessage(static_cast<int>(result)));
    }
    return result;
}

} // namespace

std::int64_t ownZoneNozzles(const SectionRecord& section, int z) {
    std::int64_t count = 0;
    if (section.fittings) {
        for (const FitingUse& use : *section.fittings) {
            if (use.fitingIndex == kNozzleFiting && use.zoneIndex == z)
                count += use.count;
        }
    }
    return count;
}

std::string hydraulicsResultMessage(int result) {
    switch (result) {
    case static_cast<int>(HydraulicsResult::Success):
        return {};
    case static_cast<int>(HydraulicsResult::NozzleAreaTooLarge):
        return "Площадь насадков превышает площадь трубопроводов!\n"
               "Необходимо изменить параметры трубопроводной разводки!";
    case static_cast<int>(HydraulicsResult::ReducedFlowOutOfLimits):
        return "Значение приведенного расхода вышло за ограничения!\n"
               "Необходимо изменить параметры трубопроводной разводки!";
    case static_cast<int>(HydraulicsResult::NoDischargeTime):
        return "Не задано нормативное время выпуска ГОТВ!";
    case static_cast<int>(HydraulicsResult::NotConverged):
        return "Процесс расчета не сошелся!\nНеобходимо изменить параметры трубопроводной разводки!";
    default:
        return kUnknownError;
    }
}

std::optional<HydraulicsResult> runHydraulics(ObjectEntry& object, const AppState& refs,
                                              const HydraulicsInputs& inputs, UserInterface& ui,
                                              const HydraulicsHooks& hooks) {
    std::optional<HydraulicsResult> result;
    runHandler(ui, [&] { result = runSteps(object, refs, inputs, ui, hooks); });
    return result;
}

int countNozzles(std::optional<SectionList>& sections, std::vector<ZoneRecord>& zones) {
    return countNozzlesIn(sections, zones);
}

double calcNetworkVolume(const std::optional<SectionList>& sections) {
    if (!sections)
        return 0;
    double volume = 0;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        // Pipe volume, m3, of a section of diameter D mm and length L m.
        const double d = section->diameter;
        volume += kPi * d * d * kSquareMillimetre * section->length * 0.25;
        volume += calcNetworkVolume(section->children);
    }
    return volume;
}

bool checkPipeVolume(ObjectEntry& object, const std::vector<GotvRecord>& gotvList) {
    const double volume = requireFinite(object.network ? calcNetworkVolume(object.network->sections) : 0,
                                        "объем трубопроводов");
    object.header.networkVolume = requireFinite(roundUp(volume, 6), "объем трубопроводов");
    const double zoneMass = itemAt(object.zones, 0, kZoneListName).mass;
    const GotvRecord& agent = itemAt(gotvList, object.header.agentIndex, kAgentListName);
    // The agent that fills the pipes in its liquid phase, kg, must stay below 80 % of the zone's mass.
    return kPipeVolumeLimit * zoneMass > agent.liquidDensity * volume;
}

double calcEquivLength(const SectionRecord& section, double x, const std::vector<FitingRecord>& fitings) {
    double length = section.length;
    if (section.fittings) {
        for (const FitingUse& use : *section.fittings) {
            const double resistance = itemAt(fitings, use.fitingIndex, kFitingListName).resistance;
            // Pipe length, m, with the same loss as the fitting's local resistance.
            length += diameterPower(section.diameter * x * kMillimetre, kEquivLengthExponent, section) *
                      kLocalResistanceLength * resistance * use.count;
        }
    }
    return requireFinite(length, "эквивалентная длина");
}

double zoneShare(const std::vector<ZoneRecord>& zones, int z, bool groupZones) {
    const ZoneRecord& zone = itemAt(zones, z, kZoneListName);
    // The zones of the calculation: the first zone only.
    const double allMass = zones.front().mass;
    double zoneMass = zone.mass;
    if (groupZones && zone.group > 0 && z != 0 && zones.front().group == zone.group)
        zoneMass += zones.front().mass;
    if (allMass == 0)
        return 1;
    const double ratio = zoneMass / allMass;
    if (ratio < 0)
        fail("Ошибка вычисления: отрицательная масса ГОТВ зоны");
    return requireFinite(std::sqrt(ratio), "доля расхода зоны");
}

double sectionShare(const SectionRecord& section, const std::vector<ZoneRecord>& zones, int z,
                    bool groupZones) {
    const ZoneRecord& zone = itemAt(zones, z, kZoneListName);
    double allMass = 0;
    double zoneMass = zone.mass;
    if (section.servedZones) {
        for (std::int32_t served : *section.servedZones) {
            const ZoneRecord& other = itemAt(zones, served, kZoneListName);
            allMass += other.mass;
            if (groupZones && zone.group > 0 && served != z && other.group == zone.group)
                zoneMass += other.mass;
        }
    }
    if (allMass == 0)
        return 1;
    const double ratio = zoneMass / allMass;
    if (ratio < 0)
        fail("Ошибка вычисления: отрицательная масса ГОТВ зоны");
    return requireFinite(std::sqrt(ratio), "доля расхода участка");
}

int countZoneNozzles(const SectionRecord& section, int z) {
    return narrowCount(zoneNozzlesBelow(section, z));
}

void distributeCharacteristics(ObjectEntry& object, const AppState& refs, int moduleTypePosition,
                               bool groupZones) {
    constexpr int z = 0;
    ZoneRecord& zone = itemAt(object.zones, z, kZoneListName);
    zone.networkCharacteristic = 0;
    if (!object.network || !object.network->sections)
        return;
    std::optional<SectionList>& sections = object.network->sections;
    checkSectionSizes(sections);
    const ObjectRecord& header = object.header;

    Distributor distributor(object.zones, refs.fitingList, z, groupZones);
    distributor.gatherCounts(sections);

    for (const auto& top : *sections) {
        if (!top)
            continue;
        const SectionRecord& t = *top;
        const double ownCount = distributor.nextCount();

        if (object.network->rukavIndex < 0)
            throw VelkorError(kNoHoseMessage);
        const RukavRecord& hose = itemAt(refs.rukavList, object.network->rukavIndex, kHoseListName);
        if (moduleTypePosition < 0)
            throw VelkorError("Не выбран тип модуля");
        const GotvRecord& agent = itemAt(refs.gotvList, header.agentIndex, kAgentListName);
        const std::vector<BalonRecord>& modules = agent.gasType == 1 ? refs.balonList1 : refs.balonList2;
        const BalonRecord& module = itemAt(modules, moduleTypePosition, kModuleListName);
        const int n = header.moduleCount;
        if (n == 0)
            throw VelkorError("Количество модулей должно быть больше 0!");
        if (hose.diameter <= 0)
            throw VelkorError("Диаметр рукава высокого давления должен быть больше 0!");
        if (t.diameter == 0)
            throw VelkorError(sectionName(t) + ": деление на ноль, диаметр трубопровода равен 0");

        // The hose and the module valve as an equivalent length at the diameter of the first section, m;
        // each module carries 1/n of the flow.
        double g = (diameterPower(t.diameter / hose.diameter, kEquivLengthExponent, t) *
                        (hose.length * kHoseLengthUnit) +
                    module.equivLength) /
                   n / n;
        // The zone's share of the flow and the diameter that governs the first chain, mm.
        const double e = zoneShare(object.zones, z, groupZones);
        double f = t.diameter * e;
        double h = 0; // equivalent length of the first chain at diameter f, m
        if (t.number == kCollectorNumber) {
            if (t.children && t.children->size() == 1 && t.children->front())
                f = e * t.children->front()->diameter;
            const double scale = diameterPower(f / t.diameter, kCharacteristicExponent, t);
            if (n > 1) {
                // The n module connections on the collector, each a through-tee, at diameter f.
                const double teeResistance =
                    itemAt(refs.fitingList, kThroughTeeFiting, kFitingListName).resistance;
                g += scale * diameterPower(t.diameter * kMillimetre, kEquivLengthExponent, t) *
                     kLocalResistanceLength * teeResistance * n;
            }
            h = scale * calcEquivLength(t, 1, refs.fitingList) + g;
        } else {
            h = g + calcEquivLength(t, e, refs.fitingList);
        }

        // The chain of single continuations adds its equivalent lengths as they are.
        SectionRecord* s = top.get();
        double nozzles = ownCount;
        while (s->children && s->children->size() == 1 && s->children->front()) {
            s = s->children->front().get();
            nozzles = distributor.nextCount();
            h += calcEquivLength(*s, e, refs.fitingList);
        }
        requireFinite(h, "эквивалентная длина");

        // Characteristic from the battery to the end of the first chain.
        const double m = pipeTerm(nozzles, h, f, kFirstChainCoefficient, *s);
        distributor.assignCharacteristic(*s, m);
        distributor.distributeBelow(s->children, m);
    }
}

HydraulicsResult solveZones(ObjectEntry& object, const std::vector<GotvRecord>& gotvList,
                            const HydraulicsInputs& inputs, UserInterface& ui) {
    if (object.zones.empty())
        return HydraulicsResult::NothingComputed;
    // A failure inside the fit shows its message and leaves nothing computed.
    HydraulicsResult result = HydraulicsResult::NothingComputed;
    runHandler(ui, [&] { result = fitNozzleArea(object.zones[0], object.header, gotvList, inputs, ui); });
    return result;
}

HydraulicsResult fitNozzleArea(ZoneRecord& zone, const ObjectRecord& header,
                               const std::vector<GotvRecord>& gotvList, const HydraulicsInputs& inputs,
                               UserInterface& ui) {
    const double normTime = readDecimal(inputs.dischargeTimeText); // t_n, s
    if (normTime == 0)
        return HydraulicsResult::NoDischargeTime;
    requireFinite(normTime, "нормативное время выпуска ГОТВ");

    double area = zone.nozzleArea; // F, total nozzle area, m2
    double delta = 0;              // t - t_n of the last pass, s
    double time = 0;               // t, discharge time, s
    int repeats = 0;
    const double minReducedFlow =
        kMinReducedFlowShare * itemAt(gotvList, header.agentIndex, kAgentListName).reducedFlow;

    for (;;) {
        // Scale the area by t / t_n of the previous pass (unchanged on the first pass).
        area = requireFinite((delta / normTime + 1) * area, "площадь насадков");
        if (kNozzleAreaLimit * zone.pipeArea < area)
            return HydraulicsResult::NozzleAreaTooLarge;
        if (area < kMinNozzleArea)
            return HydraulicsResult::ReducedFlowOutOfLimits;
        if (zone.nozzleCount == 0)
            throw VelkorError(kNoZoneNozzlesMessage);
        const double oneNozzle = area / zone.nozzleCount; // f, m2
        const double q =
            calcReducedFlow(gotvList, header.agentIndex, zone.networkCharacteristic, oneNozzle, ui);
        if (q < minReducedFlow)
            return HydraulicsResult::ReducedFlowOutOfLimits;
        // Agent flow of the zone, kg/s, and the time to discharge 95 % of its mass, s.
        const double flow = q * kNozzleDischargeCoefficient * area;
        if (flow == 0)
            throw VelkorError("Ошибка вычисления: деление на ноль, расход ГОТВ равен 0");
        time = requireFinite(kDischargedShare * zone.mass / flow, "время выпуска ГОТВ");
        if (!inputs.automaticMode)
            break;
        delta = time - normTime;
        if (std::fabs(delta) <= kTimeTolerance)
            break;
        if (repeats++ >= kRepeatedPasses)
            break;
    }
    const bool converged = !inputs.automaticMode || std::fabs(delta) <= kTimeTolerance;
    zone.nozzleArea = requireFinite(roundUp(area, 6), "площадь насадков");
    zone.dischargeTime = time;
    return converged ? HydraulicsResult::Success : HydraulicsResult::NotConverged;
}

double calcReducedFlow(const std::vector<GotvRecord>& gotvList, std::int32_t agentIndex, double S, double f,
                       UserInterface& ui) {
    try {
        const GotvRecord& agent = itemAt(gotvList, agentIndex, kAgentListName);
        if (!(S > 0))
            throw VelkorError(
                "Ошибка расчета приведенного расхода: характеристика сети должна быть больше 0");
        if (f == 0)
            throw VelkorError(
                "Ошибка расчета приведенного расхода: деление на ноль, площадь насадка равна 0");
        // a = 1 / (sqrt(S) * mu * f); q by the agent's cubic law, kg/(s*m2).
        const double a = 1 / (std::sqrt(S) * (kNozzleDischargeCoefficient * f));
        const double q = agent.coefA + agent.coefB * a + agent.coefC * a * a + agent.coefD * a * a * a;
        return requireFinite(q, "приведенный расход");
    } catch (const std::exception& e) {
        ui.message(e.what());
    }
    return 0;
}

double calcNozzlePressure(const std::vector<GotvRecord>& gotvList, std::int32_t agentIndex, double q,
                          double S, double f, UserInterface& ui) {
    try {
        const GotvRecord& agent = itemAt(gotvList, agentIndex, kAgentListName);
        // y = (mu * f * q)^2 * S; pressure in front of the nozzle by the agent's quadratic law, MPa.
        const double flow = kNozzleDischargeCoefficient * f * q;
        const double y = flow * flow * S;
        const double p = agent.coefA1 + agent.coefB1 * y + agent.coefC1 * y * y;
        return requireFinite(p, "давление перед насадком");
    } catch (const std::exception& e) {
        ui.message(e.what());
    }
    return 0;
}

} // namespace velkor
