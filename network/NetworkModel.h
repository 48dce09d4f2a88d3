#pragma once

#include "network/NetworkRecords.h"
#include "objects/ObjectRecords.h"
#include "refdata/Records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The piping network of an object in memory: copying, editing and the texts of its tree nodes. The
// network is owned by its object; releasing a battery or a section releases everything below it.

// Deep copy of a section list: every section, its fitting entries and its continuations. An absent list
// stays absent; `servedZones` of the copy start absent. When the object editor makes its working copy it
// passes its `nextSectionNumber`, which then becomes at least one more than the highest number copied,
// so a new section never repeats the number of a copied one.
std::optional<SectionList> copySections(const std::optional<SectionList>& list,
                                        std::int32_t* nextSectionNumber = nullptr);

// Deep copy of one section with everything below it.
std::unique_ptr<SectionRecord> copySection(const SectionRecord& section,
                                           std::int32_t* nextSectionNumber = nullptr);

// Deep copy of a whole network: the hose and the section tree.
std::unique_ptr<BatareyRecord> copyNetwork(const BatareyRecord& battery);

// Appends `section` to the continuations of `parent` (creating the list when absent). Returns the
// section now owned by the tree: the data of the new tree node.
SectionRecord& addSection(SectionRecord& parent, std::unique_ptr<SectionRecord> section);

// Removes `section` from the continuations of `parent` and releases it with its fittings and everything
// below it. False when `section` is not a continuation of `parent` (nothing changes).
bool removeSection(SectionRecord& parent, const SectionRecord& section);

// The section whose continuations hold `section`; none for a top-level section or one not in the network.
SectionRecord* findParentSection(BatareyRecord& battery, const SectionRecord& section);

// The network that the agent mass calculation leaves behind. A network the user has built on (any
// section other than a collector on top, or a collector with continuations) stays as it is and the
// result is false. Otherwise the object gets a new network of one top-level section: "Участок №1" when
// the module count box reads below 2 (then `nextSectionNumber` becomes 2), else "Коллектор"; the result
// is true and the tree view is to be refilled.
bool buildInitialNetwork(ObjectEntry& entry, std::string_view moduleCountText,
                         std::int32_t& nextSectionNumber);

// Text of the battery node: module type and count as the editor's boxes show them, and the hose when one
// is chosen. Throws VelkorError when the hose index is outside `rukavList`.
std::string batareyText(const BatareyRecord& battery, std::string_view moduleTypeText,
                        std::string_view moduleCountText, const std::vector<RukavRecord>& rukavList);

// Text of a section node: name, length, diameter and the fittings summary (the nozzle last, with the
// name of its zone). Throws VelkorError when a fitting or zone index is outside its list.
std::string sectionText(const SectionRecord& section, const std::vector<FitingRecord>& fitingList,
                        const std::vector<ZoneRecord>& zones);

} // namespace velkor
