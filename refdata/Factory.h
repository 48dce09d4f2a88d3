#pragma once

#include "model/Records.h"

#include <vector>

namespace velkor {

// The reference data the program is delivered with. A book that is missing at start-up, or whose file
// holds a count of 0, gets these records in this order; objects refer to agents, modules, hoses and
// fittings by position, so the order matters as much as the values.
std::vector<GotvRecord> factoryGotv();       // 3 agents; the third is carbon dioxide
std::vector<BalonRecord> factoryBalon();     // 23 modules: 15 liquefied, then 8 compressed
std::vector<RukavRecord> factoryRukav();     // 6 high-pressure hoses
std::vector<FitingRecord> factoryFiting();   // 5 fitting types; the first is the nozzle
std::vector<DiametrRecord> factoryDiametr(); // 14 pipe sizes, mm

} // namespace velkor
