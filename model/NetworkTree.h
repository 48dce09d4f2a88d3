#pragma once

#include "model/NetworkRecords.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velkor {

// The piping network of an object in memory: copying and editing its tree. The network is owned by its
// object; releasing a battery or a section releases everything below it.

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
SectionRecord& addSection(SectionRecord& parent, SectionPtr section);

// Removes `section` from the continuations of `parent` and releases it with its fittings and everything
// below it. False when `section` is not a continuation of `parent` (nothing changes).
bool removeSection(SectionRecord& parent, const SectionRecord& section);

// The section whose continuations hold `section`; none for a top-level section or one not in the network.
SectionRecord* findParentSection(BatareyRecord& battery, const SectionRecord& section);

} // namespace velkor
