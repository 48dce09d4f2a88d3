#pragma once

#include "core/UserInterface.h"
#include "model/AppState.h"
#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "model/Records.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Outcome of the nozzle-area fit of a hydraulic calculation.
enum class HydraulicsResult : int {
    NothingComputed = -1, // no zone, or a failure inside the fit
    Success = 0,
    NozzleAreaTooLarge = 1,     // nozzle area above 0.8 x the pipe area of the zone's nozzle sections
    ReducedFlowOutOfLimits = 2, // reduced flow below its lower limit, or nozzle area below 1e-9 m2
    NoDischargeTime = 3,        // the normative discharge time is not set
    NotConverged = 5,           // the fit did not reach the normative time within its passes
};

// The warning-box text of a result: empty for Success, "Unknown ERROR" for a code without a text.
std::string hydraulicsResultMessage(int result);

// Nozzles of zone z on the section itself (not below it), summed wide so that counts from a damaged file
// cannot overflow.
std::int64_t ownZoneNozzles(const SectionRecord& section, int z);

// What the hydraulic calculation reads from the object editor's boxes.
struct HydraulicsInputs {
    std::string moduleCountText; // module count box ("Количество модулей"), read by the network check
    int moduleTypePosition = -1; // selected item of "Тип модуля" in the agent's module list; -1 = none
    std::string dischargeTimeText; // "Нормативное время выпуска ГОТВ", s
    bool automaticMode = true;     // "Режим автоматического расчета"
    bool groupZones = true;        // zones of one group share their flow; off while a report re-runs
};

// What the calculation asks the object editor to do.
struct HydraulicsHooks {
    // The editor's reaction to a change of the normative time box: the first zone's nozzleArea receives
    // the estimate for that time (when the object's agentReducedFlow and the time are not 0). Every run
    // starts the fit from this estimate. The run clears hydraulicsDone itself afterwards.
    std::function<void()> recalcNozzleArea;
    // Redraws the first zone's row of the zone grid after a successful run.
    std::function<void()> refreshZoneRow;
};

// The "Расчет" command of the network tab on the editor's working copy `object`: checks the network and
// the pipe volume, distributes the characteristics and fits the nozzle area of the first zone. Every
// stop and every failure is shown through `ui` (plain message or warning box); nothing is thrown.
// Returns the result of the fit, or none when the run stopped before it. Success sets hydraulicsDone.
std::optional<HydraulicsResult> runHydraulics(ObjectEntry& object, const AppState& refs,
                                              const HydraulicsInputs& inputs, UserInterface& ui,
                                              const HydraulicsHooks& hooks = {});

// The operations of the run, for the reports and the tests. Those that take `zones` or `fitings` check
// every index they use and throw VelkorError for one outside its list; arithmetic that has no result
// (a zero divisor, a power of a negative diameter, an overflow) throws VelkorError too.

// Nozzles in the list and below it. Writes nozzlesBelow of every section, and adds the cross-section
// area (m2) of each nozzle entry's section to pipeArea of the entry's zone.
int countNozzles(std::optional<SectionList>& sections, std::vector<ZoneRecord>& zones);

// Volume of all pipes in the list and below it, m3.
double calcNetworkVolume(const std::optional<SectionList>& sections);

// networkVolume <- the rounded volume of the network; passes when the agent filling the pipes in its
// liquid phase is below 80 % of the first zone's mass.
bool checkPipeVolume(ObjectEntry& object, const std::vector<GotvRecord>& gotvList);

// Equivalent length of a section, m: its length plus every fitting's resistance as pipe length, for the
// diameter scaled by `x`.
double calcEquivLength(const SectionRecord& section, double x, const std::vector<FitingRecord>& fitings);

// Flow share of zone z among the zones of the calculation (the first zone only): sqrt(M_z / M_all).
double zoneShare(const std::vector<ZoneRecord>& zones, int z, bool groupZones);
// Flow share of zone z among the zones a section serves (its servedZones).
double sectionShare(const SectionRecord& section, const std::vector<ZoneRecord>& zones, int z,
                    bool groupZones);

// Nozzles of zone z on the section and below it.
int countZoneNozzles(const SectionRecord& section, int z);

// Writes the characteristic of every nozzle path of the first zone and the zone's networkCharacteristic.
// Needs a chosen hose, a module type at `moduleTypePosition` of the agent's module list and n =
// header.moduleCount modules. Also run by the hydraulic report with groupZones off.
void distributeCharacteristics(ObjectEntry& object, const AppState& refs, int moduleTypePosition,
                               bool groupZones);

// The nozzle-area fit of the first zone; a failure inside it is shown as a message and gives
// NothingComputed. No zone gives NothingComputed.
HydraulicsResult solveZones(ObjectEntry& object, const std::vector<GotvRecord>& gotvList,
                            const HydraulicsInputs& inputs, UserInterface& ui);

// The fit for one zone: finds the total nozzle area F (m2) for which the discharge time meets the
// normative time (automatic mode), or the time for the current area (manual mode). Stores nozzleArea and
// dischargeTime on Success and NotConverged. Throws VelkorError on a failure; allocates nothing.
HydraulicsResult fitNozzleArea(ZoneRecord& zone, const ObjectRecord& header,
                               const std::vector<GotvRecord>& gotvList, const HydraulicsInputs& inputs,
                               UserInterface& ui);

// Reduced flow q, kg/(s*m2), of the agent at `agentIndex` for the characteristic S and the area of one
// nozzle f, m2. A failure (S <= 0, f = 0, an agent outside the list) is shown as a message and gives 0.
double calcReducedFlow(const std::vector<GotvRecord>& gotvList, std::int32_t agentIndex, double S, double f,
                       UserInterface& ui);

// Pressure in front of the nozzle, MPa, for the reduced flow q, the characteristic S and the area of one
// nozzle f, m2. A failure is shown as a message and gives 0.
double calcNozzlePressure(const std::vector<GotvRecord>& gotvList, std::int32_t agentIndex, double q,
                          double S, double f, UserInterface& ui);

} // namespace velkor
