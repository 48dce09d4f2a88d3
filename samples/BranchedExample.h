// The user guide's second example, a branched network of four nozzles built from an empty object: what
// the user types, step by step. velkor-make-sample builds samples/branched.vlk from it, and the guide's
// walk through the windows types the same into the real windows.
#pragma once

#include "network/Hydraulics.h"

namespace velkor::branched {

inline constexpr const char* kContractNo = "ПР-02/2026";
inline constexpr const char* kCustomer = "ООО «Пример»";
inline constexpr const char* kObjectName = "Серверная";
inline constexpr const char* kObjectAddress = "г. Москва, ул. Примерная, 1";
inline constexpr const char* kZoneName = "Серверная";
inline constexpr const char* kZoneLength = "4";
inline constexpr const char* kZoneWidth = "3";
inline constexpr const char* kZoneHeight = "3";
inline constexpr const char* kNozzleCount = "4";
inline constexpr int kModule = 4; // "Тип модуля": the 100 l module
inline constexpr int kHose = 0;   // the battery's hose: the first of the book

// Positions in the factory fitting book.
inline constexpr int kNozzle = 0;     // "Насадка"
inline constexpr int kElbow = 1;      // "Угольник 90 град."
inline constexpr int kThroughTee = 2; // "Тройник на проток"
inline constexpr int kBranchTee = 3;  // "Тройник, радиальный отвод"

struct Fiting {
    int type = -1; // position in the fitting book; -1 ends the list
};

// One step: the section added below the node whose text starts with `below` (the collector itself is
// edited when `name` is empty).
struct Section {
    const char* below;
    const char* name;
    const char* length;
    const char* diameter;       // as first built
    const char* mendedDiameter; // after the change that mends the calculation; empty: unchanged
    Fiting fitings[3];
};

inline constexpr const char* kCollector = "Коллектор";

inline constexpr Section kSections[] = {
    {kCollector, "", "1", "50", "", {}},
    {kCollector, "Магистраль", "10", "20", "50", {{kThroughTee}, {kElbow}}},
    {"Магистраль", "Ветвь 1", "4", "32", "", {{kBranchTee}}},
    {"Магистраль", "Ветвь 2", "4", "32", "", {{kBranchTee}, {kElbow}}},
    {"Ветвь 1", "Насадок 1", "2", "32", "", {{kNozzle}}},
    {"Ветвь 1", "Насадок 2", "2", "32", "", {{kNozzle}}},
    {"Ветвь 2", "Насадок 3", "2", "32", "", {{kNozzle}}},
    {"Ветвь 2", "Насадок 4", "2", "32", "", {{kNozzle}}},
};

// What the first calculation says.
inline constexpr HydraulicsResult kFirstResult = HydraulicsResult::ReducedFlowOutOfLimits;

} // namespace velkor::branched
