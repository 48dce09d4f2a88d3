/*
 * Turns a room's pressure limit and its zone's discharge into the area of a relief opening and the
 * text that shows it. ventInputs collects the values or returns nothing when no limit is given;
 * computeVentArea checks them and keeps the intermediate figures beside the area. Values stay
 * unrounded until the text functions, and unusable input ends in a VelkorError.
 */
#include "network/VentArea.h"

#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"

#include <cmath>

namespace velkor {

namespace {

constexpr int kAreaDecimals = 4; // F as shown: 1 cm2

const char* const kNotComputed = "Площадь проема сброса давления не может быть рассчитана: ";

void require(bool condition, const char* why) {
    if (!condition)
        throw VelkorError(std::string(kNotComputed) + why);
}

} // namespace

bool pressureLimitGiven(const ZoneRecord& zone) {
    return zone.pressureLimit > 0; // NaN is not given either
}

VentFigures computeVentArea(const VentInputs& in) {
    // Each condition states what must hold, so NaN fails the comparison; isfinite stops infinity,
    // which the comparison alone would let through.
    require(in.pressureLimit > 0 && std::isfinite(in.pressureLimit), "не задано допустимое давление.");
    require(in.openArea >= 0 && std::isfinite(in.openArea), "недопустимая площадь открытых проемов.");
    require(in.mass > 0 && std::isfinite(in.mass), "не рассчитана масса ГОТВ зоны.");
    require(in.dischargeTime > 0 && std::isfinite(in.dischargeTime), "не рассчитано время выпуска.");
    require(in.density > 0 && std::isfinite(in.density), "в справочнике ГОТВ не задана плотность.");
    require(kAbsoluteZero + in.tMin > 0 && kAbsoluteZero + in.t0 > 0, "температура ниже абсолютного нуля.");
    const double altitudeBase = 1 - kAltitudeFactor * in.altitude;
    // A negative base with a fractional exponent would make pow return NaN. The base reaches 0 at
    // about 44,330 m.
    require(altitudeBase > 0, "высота над уровнем моря выше атмосферы.");

    VentFigures f;
    f.inputs = in;
    f.kh = std::pow(altitudeBase, kAltitudeExponent);
    f.rho1 = in.density * kVentRoomTemperature / (kAbsoluteZero + in.tMin) * f.kh;
    f.rhoAir = kAirDensityFactor / (kAbsoluteZero + in.t0) * f.kh;
    f.pa = kSeaLevelPressure * f.kh;
    // Brought to the unit of pa before the two are added: 3000 Pa gives 0.003, and at sea level a
    // rise of about 0.0084.
    const double p = in.pressureLimit / kPascalsPerMegapascal; // Pпр, MPa
    const double rise = std::pow((p + f.pa) / f.pa, kVentAdiabatic) - 1;
    const double flow = kVentSafetyFactor * kVentPressureChange * in.mass /
                        (kVentFlowFactor * kVentAgentLoss * f.rho1 * in.dischargeTime);
    const double rhs = flow * std::sqrt(f.rhoAir / (kVentPressureScale * f.pa * rise)) - in.openArea;
    // A limit so small that the pressure ratio rounds to 1 leaves rise at 0 and the root infinite,
    // which ends here.
    require(std::isfinite(rhs), "результат не является конечным числом.");
    // Openings already there can cover the demand: 0.03 m2 against 0.05 m2 open gives -0.02, so
    // the area is 0.
    f.needed = rhs > 0;
    f.area = f.needed ? rhs : 0.0;
    return f;
}

std::optional<VentInputs> ventInputs(const ObjectEntry& object, const std::vector<GotvRecord>& gotvList,
                                     int tMin, int t0, int altitude) {
    // Tested before the agent is looked up, so a zone without a limit gives nothing even when its
    // agent is not in the list.
    if (object.zones.empty() || !pressureLimitGiven(object.zones.front()))
        return std::nullopt;
    const ZoneRecord& zone = object.zones.front();
    VentInputs in;
    in.pressureLimit = zone.pressureLimit;
    in.openArea = zone.openArea;
    in.mass = zone.mass;
    in.dischargeTime = zone.dischargeTime;
    in.density = itemAt(gotvList, object.header.agentIndex, kAgentListName).density;
    in.tMin = tMin;
    in.t0 = t0;
    in.altitude = altitude;
    return in;
}

std::string ventFigureText(double x, int decimals) {
    return numberText(roundHalf(x, decimals));
}

std::string ventAreaText(const VentFigures& f) {
    return ventFigureText(f.area, kAreaDecimals);
}

} // namespace velkor
