#pragma once

// The area of the opening that relieves the overpressure of a protected room while the agent is
// discharged into it, by the recommended method of the Russian design codes for rooms protected by gas
// fire-extinguishing installations:
//
//   F = K2·K3·Mр / (0.7·K1·ρ1·t) · √( ρв / (7·10⁶ · pа · (((Pпр + pа) / pа)^0.2857 − 1)) ) − ΣF
//
// The figures of a calculation belong to the hydraulic run they follow: they are kept while its results
// are current and never stored.

#include "model/ObjectRecords.h"
#include "model/Records.h"
#include "objects/MassCalc.h"

#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Constants of the method.
inline constexpr double kVentAgentLoss = kMassReserve; // K1 = 1.05: agent lost from the modules, as the
                                                       // module count takes it
inline constexpr double kVentSafetyFactor = 1.2;       // K2: safety factor
inline constexpr double kVentPressureChange = 1;       // K3: change of pressure during the discharge (CO2)
inline constexpr double kVentFlowFactor = 0.7;         // flow factor of the opening in the denominator
inline constexpr double kVentPressureScale = 7e6;      // the method's constant under the root, 1/MPa
inline constexpr double kVentAdiabatic = 0.2857;       // exponent of the pressure ratio, (k − 1) / k of air
inline constexpr double kSeaLevelPressure = 0.1013;    // atmospheric pressure at sea level, MPa
inline constexpr double kVentRoomTemperature = 293;    // K: the temperature of the book's vapour density
inline constexpr double kAirDensityFactor = 353;       // kg·K/m3: air density ρв = 353 / T at sea level
inline constexpr double kAbsoluteZero = 273.15;        // K at 0 °C
inline constexpr double kAltitudeFactor = 2.2558e-5;   // 1/m, of the barometric formula
inline constexpr double kAltitudeExponent = 5.2559;    // of the barometric formula
inline constexpr double kPascalsPerMegapascal = 1e6;

// What the calculation reads.
struct VentInputs {
    double pressureLimit = 0; // Pпр, the largest overpressure the room withstands, Pa (above 0)
    double openArea = 0;      // ΣF, area of the openings open during the discharge, m2
    double mass = 0;          // Mр, agent mass of the zone, kg
    double dischargeTime = 0; // t, discharge time from the hydraulic calculation, s
    double density = 0;       // the agent's vapour density at 293 K and sea level, kg/m3
    int tMin = 0;             // lowest room temperature Tmin, °C
    int t0 = 0;               // room temperature T0, °C
    int altitude = 0;         // height above sea level h, m
};

// What it gives: the inputs and the figures of the formula.
struct VentFigures {
    VentInputs inputs;
    double kh = 0;       // Kh = (1 − 2.2558·10⁻⁵·h)^5.2559, the air pressure ratio to sea level
    double rho1 = 0;     // ρ1 = density · 293 / (273.15 + Tmin) · Kh, agent vapour density, kg/m3
    double rhoAir = 0;   // ρв = 353 / (273.15 + T0) · Kh, air density in the room, kg/m3
    double pa = 0;       // pа = 0.1013 · Kh, atmospheric pressure, MPa
    double area = 0;     // F, m2; 0 when no opening is needed
    bool needed = false; // the right-hand side is above 0: the room needs an opening of `area`
};

// F and its figures for the inputs. Throws VelkorError when the inputs give no figure: Pпр not above 0,
// ΣF negative, no mass or discharge time, a temperature at or below absolute zero, or a height above the
// atmosphere.
VentFigures computeVentArea(const VentInputs& inputs);

// The inputs of the first zone of `object` with its agent's vapour density and the room's temperatures
// and height as the editor's boxes hold them at the run (the header takes them only when the editor
// saves): nothing when the object has no zone or the zone's Pпр is not given. Throws VelkorError when the
// object's agent is not in the list.
std::optional<VentInputs> ventInputs(const ObjectEntry& object, const std::vector<GotvRecord>& gotvList,
                                     int tMin, int t0, int altitude);

// The zone's Pпр counts as given when it is above 0 (0 is what a file written without it holds).
bool pressureLimitGiven(const ZoneRecord& zone);

// The texts of the figures as the editor and both reports show them.
std::string ventAreaText(const VentFigures& f);     // F, m2, 4 decimals
std::string ventFigureText(double x, int decimals); // a figure of the formula

// The line of the result: "Площадь проема сброса давления, кв.м" and F, "не требуется" or, for a zone
// without Pпр, "не задано допустимое давление"; nothing after it while no figures are current.
inline constexpr const char* kVentAreaCaption = "Площадь проема сброса давления, кв.м";
inline constexpr const char* kVentNotNeeded = "не требуется";
inline constexpr const char* kVentNoPressureLimit = "не задано допустимое давление";

} // namespace velkor
