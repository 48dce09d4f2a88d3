#pragma once

// The nozzles' marks Н1 … Нn: numbered in network order (depth-first pre-order, a section before its
// continuations, siblings in list order; within a section its nozzle entries in order, each entry's
// count one after another). The equipment list names them and the schematic draws them beside the
// nozzles, both from here.

#include "model/NetworkRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

// The nozzles of one nozzle entry of a section: marks first … first + count - 1.
struct NozzleMarkRun {
    const SectionRecord* section = nullptr;
    std::int32_t zoneIndex = 0;
    int first = 0; // 1-based
    int count = 0;
};

// Every nozzle entry with a positive count, in network order.
std::vector<NozzleMarkRun> nozzleMarks(const std::optional<SectionList>& sections);

// The marks of the numbers as the documents print them: "Н1", runs of three or more as "Н1…Н3", others
// listed, "Н1, Н2, Н5…Н7". `numbers` ascending.
std::string nozzleMarkText(const std::vector<int>& numbers);

} // namespace velkor
