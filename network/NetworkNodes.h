#pragma once

#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "model/Records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The network that the agent mass calculation leaves behind. A network the user has built on (any
// section other than a collector on top, or a collector with continuations) stays as it is and the
// result is false. Otherwise the object gets a new network of one top-level section: "Участок №1" when
// the module count box reads below 2 (then `nextSectionNumber` becomes 2), else "Коллектор"; the result
// is true and the tree view is to be refilled.
bool buildInitialNetwork(ObjectEntry& entry, std::string_view moduleCountText,
                         std::int32_t& nextSectionNumber);

// Text of the battery node: module type and count as the editor's boxes show them, and the hose when one
// is chosen. Throws VelkorError when the hose index is outside `rukavList`. When the hose book could not be
// read, the hose shows as "?" (the object keeps it as it is stored).
std::string batareyText(const BatareyRecord& battery, std::string_view moduleTypeText,
                        std::string_view moduleCountText, const std::vector<RukavRecord>& rukavList,
                        bool hoseBookUnread = false);

// Text of a section node: name, length, diameter and the fittings summary (the nozzle last, with the
// name of its zone). Throws VelkorError when a fitting or zone index is outside its list. When the fitting
// book could not be read, each fitting shows as "?".
std::string sectionText(const SectionRecord& section, const std::vector<FitingRecord>& fitingList,
                        const std::vector<ZoneRecord>& zones, bool fitingBookUnread = false);

} // namespace velkor
