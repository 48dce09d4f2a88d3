/*
 * Sizes the agent supply of a zone: room volume, agent mass, nozzle area, pipe residue, module
 * count and total mass. computeMass runs the whole chain, each step feeding the next, and takes
 * the nozzle area and module count from helpers that can also be called alone. checkZoneInputs
 * vets the typed texts, while recalcNozzleArea and fillRatioFor redo single figures from values
 * already known. Non-finite figures end in a VelkorError, except in fillRatioFor, which reports
 * through its return value and an optional text.
 */
#include "objects/MassCalc.h"

#include "core/Errors.h"
#include "core/File1.h"

#include <cmath>
#include <limits>

namespace velkor {

namespace {

// A reference value or a result that is not a finite number never reaches the object.
void requireFinite(double value, const char* what) {
    if (!std::isfinite(value))
        throw VelkorError(std::string("Расчет невозможен: недопустимое значение (") + what + ").");
}

bool isEmpty(std::string_view text) {
    return text.empty();
}

// An integer count from a double: saturated at the int32 range.
std::int32_t saturatedCount(double value) {
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

// Stops at the first box that fails, in the order length, width, height, nozzle count, so one
// message is reported at a time. Zero and negative numbers are refused like a missing entry.
ZoneInputCheck checkZoneInputs(const ZoneInputTexts& texts) {
    if (isEmpty(texts.length) || readInteger(texts.length) <= 0)
        return {ZoneInputBox::Length, kNoLengthMessage};
    if (isEmpty(texts.width) || readInteger(texts.width) <= 0)
        return {ZoneInputBox::Width, kNoWidthMessage};
    if (isEmpty(texts.height) || readInteger(texts.height) <= 0)
        return {ZoneInputBox::Height, kNoHeightMessage};
    if (readInteger(texts.nozzleCount) <= 0)
        return {ZoneInputBox::NozzleCount, kNoNozzlesMessage};
    return {};
}

// A zero flow stands for "not given" and is replaced by the default, whereas recalcNozzleArea
// returns nothing for it. A zero time gives area 0 instead of a division by zero.
double nozzleAreaFor(double t, double m, double agentReducedFlow) {
    const double q = agentReducedFlow == 0 ? kDefaultReducedFlow : agentReducedFlow;
    if (t == 0)
        return 0;
    return m / q * (1.0 / kNozzleDischargeCoefficient) / t;
}

MassResult computeMass(const MassInputs& in, const GotvRecord& agent, const BalonRecord& module) {
    requireFinite(agent.fillCoefficient, "коэффициент заполнения ГОТВ");
    requireFinite(agent.densityUnderPressure, "плотность ГОТВ под давлением");
    requireFinite(module.residualAgent, "остаток ГОТВ в модуле");
    requireFinite(in.agentReducedFlow, "приведенный расход ГОТВ");

    MassResult r;
    r.volume = (in.length + kRoomMargin) * (in.width + kRoomMargin) * (in.height + kRoomMargin);
    r.zoneMass = roundUp(in.concentration * r.volume, 1);
    // Uses the zone mass after rounding up, so the area matches the mass kept in the result.
    r.nozzleArea = roundUp(nozzleAreaFor(in.dischargeTime, r.zoneMass, in.agentReducedFlow), 6);
    double total = r.zoneMass;
    r.pipeResidue = in.pipeVolume * kPipeFillFactor * agent.densityUnderPressure;

    // The module delivers its charge less what stays in it; it must deliver more than the reserve on its
    // own residue, or no number of such modules can hold the agent.
    r.usableCharge = module.capacity * agent.fillCoefficient - module.residualAgent;
    r.moduleCount = moduleCountFor(total, r.pipeResidue, agent, module);
    // Needs the module count first, because every module adds its own undelivered residue to the
    // mass to be stored.
    r.totalMass = kMassReserve * (total + r.pipeResidue + r.moduleCount * module.residualAgent);

    requireFinite(r.volume, "объем помещения");
    requireFinite(r.zoneMass, "масса ГОТВ зоны");
    requireFinite(r.nozzleArea, "площадь насадков");
    requireFinite(r.pipeResidue, "остаток ГОТВ в трубопроводе");
    requireFinite(r.totalMass, "общая масса ГОТВ");
    return r;
}

std::int32_t moduleCountFor(double zoneMass, double pipeResidue, const GotvRecord& agent,
                            const BalonRecord& module) {
    const double x = module.capacity * agent.fillCoefficient - module.residualAgent;
    // Keeps the divisor below positive. Written as a negation so that a NaN charge also gives 0
    // modules.
    if (!(x > 0 && x > kMassReserve * module.residualAgent))
        return 0;
    // Solves N * x = reserve * (zone + pipe + N * residue) for N, since each added module also
    // adds residue. With reserve 1.05, x = 98, residue 2 and 900 kg in zone and pipe, 945 / 95.9 =
    // 9.85 gives 10 modules; they deliver 980 kg against a total of 966.
    const double modules = std::ceil(kMassReserve * (zoneMass + pipeResidue) / x /
                                     (1.0 - kMassReserve * module.residualAgent / x));
    requireFinite(modules, "количество модулей");
    return saturatedCount(modules);
}

std::optional<double> recalcNozzleArea(double zoneMass, double agentReducedFlow, double t) {
    if (agentReducedFlow == 0 || t == 0)
        return std::nullopt;
    const double area = roundUp(zoneMass / agentReducedFlow * (1.0 / kNozzleDischargeCoefficient) / t, 6);
    requireFinite(area, "площадь насадков");
    return area;
}

std::optional<double> fillRatioFor(double totalMass, std::int32_t capacity, std::int32_t n,
                                   std::string* failure) {
    // Checked before the capacity, so with no modules the result is empty and the failure text
    // stays untouched.
    if (n == 0)
        return std::nullopt;
    if (capacity == 0) {
        if (failure)
            *failure = kZeroCapacityMessage;
        return std::nullopt;
    }
    // Dividing twice avoids the int32 product of capacity and n, which could overflow. A total of
    // 966 over 10 modules of 100 gives 0.97.
    const double ratio = roundHalf(totalMass / capacity / n, 2);
    if (!std::isfinite(ratio)) {
        if (failure)
            *failure = "Расчет невозможен: недопустимое значение (коэффициент заполнения).";
        return std::nullopt;
    }
    return ratio;
}

void setHydraulicsDone(ObjectEntry& object, bool done) {
    object.header.hydraulicsDone = done ? 1 : 0;
}

} // namespace velkor
