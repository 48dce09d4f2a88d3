#pragma once

// The design checks after a successful hydraulic calculation: what a calculation that ends in success
// can still get wrong physically (a nozzle wider than its pipe, a nozzle count that is not the one the
// area was sized for, modules that cannot hold the agent, nozzles of one zone far apart). They give
// warnings only: the result code and what is stored stay as they are. The window, the reports and
// velkor-cli all show the one list this module gives.

#include "model/AppState.h"
#include "model/ObjectRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// Limits of the checks.
inline constexpr double kOrificePipeShare = 0.8; // orifice area of one nozzle / cross-section of its pipe
inline constexpr double kUnevennessLimit = 20;   // %, the spread of the nozzles' flows in one zone

// The codes of the warnings, as velkor-cli's JSON names them.
inline constexpr const char* kOrificeAbovePipe = "orifice-above-pipe";
inline constexpr const char* kNozzleCountDiffers = "nozzle-count";
inline constexpr const char* kModulesTooSmall = "module-capacity";
inline constexpr const char* kUnevenFlow = "unevenness";

// One warning of the checks.
struct DesignWarning {
    std::string code;                   // one of the codes above
    std::string text;                   // one line in Russian, the sections named, UTF-8
    std::vector<std::int32_t> sections; // numbers of the sections the text names (-1 the collector)
    std::optional<std::int32_t> zone;   // the zone it concerns, from 0; none for the object as a whole
    bool operator==(const DesignWarning&) const = default;
};

// The checks of the first zone of `entry` (the one every calculation covers), in this order: each
// section whose nozzle's orifice area (the zone's nozzle area over its declared count) exceeds
// kOrificePipeShare of the section's cross-section; the zone whose network holds another number of its
// nozzles than it declares; the modules (`moduleTypePosition` in the agent's module book, the header's
// count) whose capacity times the agent's fillCoefficient is below the object's total mass; the zone
// whose nozzles' unevenness, as the hydraulic reports print it (to 0.1 %, the characteristics refreshed
// without the zone groups), lies beyond ±kUnevennessLimit, naming the nozzles of the least and of the
// most agent. Nothing while the hydraulic results are not done. A figure that cannot be worked out
// (a book entry missing, arithmetic without a result) leaves its check out; nothing is thrown or shown.
std::vector<DesignWarning> designChecks(const ObjectEntry& entry, const AppState& state,
                                        int moduleTypePosition);

// The heading of the warnings wherever they are listed.
inline constexpr const char* kRemarksHeading = "Замечания";

// The window's message of the warnings: the heading, then one numbered line per warning; empty for none.
std::string designWarningsMessage(const std::vector<DesignWarning>& warnings);

} // namespace velkor
