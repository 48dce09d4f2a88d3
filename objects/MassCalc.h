#pragma once

#include "model/ObjectRecords.h"
#include "model/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// The agent mass calculation of one object: the arithmetic, free of boxes. The object editor's model
// (objects/ObjectEditorModel.h) reads the boxes, runs these functions and shows their results.

// Constants of the method.
inline constexpr double kRoomMargin = 1.0;                  // m added to every zone dimension
inline constexpr double kMassReserve = 1.05;                // reserve factor on the stored agent
inline constexpr double kPipeFillFactor = 1.0;              // share of the pipeline volume filled with agent
inline constexpr double kNozzleDischargeCoefficient = 0.65; // discharge coefficient of a nozzle
inline constexpr double kDefaultReducedFlow = 11500.0;      // kg/(s*m2), when the object has none
inline constexpr double kDefaultDischargeTime = 30.0;       // s, set by every calculation
inline constexpr int kModuleCountMax = 100;                 // range of the module count up-down: 0..100

// Messages of the zone input check.
inline constexpr const char* kNoLengthMessage = "Не задана длина помещения!";
inline constexpr const char* kNoWidthMessage = "Не задана ширина помещения!";
inline constexpr const char* kNoHeightMessage = "Не задана высота помещения!";
inline constexpr const char* kNoNozzlesMessage = "Кол-во насадок должно быть больше 0!";
// A module type list that is empty for the agent's gas type, or no type chosen.
inline constexpr const char* kNoModuleTypeMessage = "Не выбран тип модуля!";

// The zone boxes that the calculation reads, as texts.
struct ZoneInputTexts {
    std::string length;
    std::string width;
    std::string height;
    std::string nozzleCount;
};

// Which zone box failed the input check.
enum class ZoneInputBox { None, Length, Width, Height, NozzleCount };

// Outcome of checkZoneInputs: the box to focus and its message, or None when the inputs pass.
struct ZoneInputCheck {
    ZoneInputBox box = ZoneInputBox::None;
    const char* message = nullptr;
    explicit operator bool() const { return box == ZoneInputBox::None; }
};

// The zone inputs, in this order: length, width and height each must read as a whole number of metres
// above 0 (a length below 1 m is refused), the nozzle count as an integer above 0.
ZoneInputCheck checkZoneInputs(const ZoneInputTexts& texts);

// The inputs of the arithmetic, already read from the boxes.
struct MassInputs {
    double length = 0;           // zone length L, m
    double width = 0;            // zone width W, m
    double height = 0;           // zone height H, m
    double concentration = 0;    // normative mass concentration Cn, kg/m3
    double pipeVolume = 0;       // pipeline volume V_pipe, m3
    double dischargeTime = 0;    // normative discharge time t, s
    double agentReducedFlow = 0; // the object's copy of the agent's reduced flow, kg/(s*m2)
};

// The results of the arithmetic.
struct MassResult {
    double volume = 0;            // conditional volume V = (L+1)(W+1)(H+1), m3
    double zoneMass = 0;          // agent mass of the zone, kg
    double nozzleArea = 0;        // first estimate of the zone's total nozzle area, m2
    double pipeResidue = 0;       // agent left in the pipeline, kg
    double usableCharge = 0;      // usable charge X of one module, kg
    std::int32_t moduleCount = 0; // number of modules, before the up-down's range
    double totalMass = 0;         // agent to be stored, kg (not rounded)
};

// Agent mass, modules, agent in the pipeline and the nozzle-area estimate for one zone, from the agent
// and the chosen module type. When the usable charge of a module is not above kMassReserve times the
// module's own residue, the module cannot hold its share and the count is 0, as for X <= 0.
// Throws VelkorError when the reference data or the inputs would give a value that is not a number.
MassResult computeMass(const MassInputs& inputs, const GotvRecord& agent, const BalonRecord& module);

// The modules the calculation chooses for the zone's agent mass and the agent left in the pipeline, kg:
// each delivers its usable charge X = capacity * fillCoefficient - residualAgent, and the count covers
// the reserve on the agent and on the modules' own residue; 0 when X is not above the reserve on the
// residue. Throws VelkorError when the count would not be a number.
std::int32_t moduleCountFor(double zoneMass, double pipeResidue, const GotvRecord& agent,
                            const BalonRecord& module);

// Initial total nozzle outlet area, m2, for the agent mass m (kg) discharged in t seconds through nozzles
// of discharge coefficient 0.65 at the reduced flow q (the object's, or 11500 when that is 0); 0 when t is 0.
double nozzleAreaFor(double t, double m, double agentReducedFlow);

// The new zone area after a change of the normative time t (s): roundUp to 6 decimals of the estimate for
// the zone mass, or nothing when the object's reduced flow or t is 0 (the area stays as it was).
// Throws VelkorError when the result would not be a number.
std::optional<double> recalcNozzleArea(double zoneMass, double agentReducedFlow, double t);

// The fill coefficient shown for n modules: totalMass / capacity / n rounded to 2 decimals, kg per litre;
// nothing for n = 0 (the box stays as it was). A capacity of 0 cannot give a coefficient: the result is
// nothing and `failure` receives the message to show.
std::optional<double> fillRatioFor(double totalMass, std::int32_t capacity, std::int32_t n,
                                   std::string* failure = nullptr);
inline constexpr const char* kZeroCapacityMessage =
    "Емкость модуля равна нулю: коэффициент заполнения не может быть вычислен.";

// Sets hydraulicsDone of the object.
void setHydraulicsDone(ObjectEntry& object, bool done);

} // namespace velkor
