/*
 * Copies, extends, prunes and searches the in-memory tree of pipe sections. The two copy functions
 * call each other, one handling a record and the other a list, and pass a single number counter
 * down through the tree. The editing and search functions identify a section by its address, so a
 * section from a copied tree is not found in the original.
 */
#include "model/NetworkTree.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velkor {

std::unique_ptr<SectionRecord> copySection(const SectionRecord& section, std::int32_t* nextSectionNumber) {
    // The counter only rises. Starting from 5, section 7 makes it 8, while section -3 yields -2
    // and leaves it at 5.
    if (nextSectionNumber) {
        // A section numbered at the top of the int32 range keeps the counter there rather than wrapping
        // it round to a negative (collector) number.
        const std::int32_t next =
            section.number == std::numeric_limits<std::int32_t>::max() ? section.number : section.number + 1;
        *nextSectionNumber = std::max(*nextSectionNumber, next);
    }
    // A record made here is on the heap even when its source lies in a shared block, so plain
    // delete can release it.
    auto copy = std::make_unique<SectionRecord>();
    copy->number = section.number;
    std::memcpy(copy->name, section.name, sizeof copy->name);
    copy->length = section.length;
    copy->diameter = section.diameter;
    copy->heightDiff = section.heightDiff;
    copy->nozzlesBelow = section.nozzlesBelow;
    copy->fittings = section.fittings;
    copy->children = copySections(section.children, nextSectionNumber);
    return copy;
}

std::optional<SectionList> copySections(const std::optional<SectionList>& list,
                                        std::int32_t* nextSectionNumber) {
    if (!list)
        return std::nullopt;
    SectionList copy;
    copy.reserve(list->size());
    for (const auto& section : *list)
        copy.push_back(copySection(*section, nextSectionNumber));
    return copy;
}

std::unique_ptr<BatareyRecord> copyNetwork(const BatareyRecord& battery) {
    auto copy = std::make_unique<BatareyRecord>();
    copy->rukavIndex = battery.rukavIndex;
    copy->sections = copySections(battery.sections);
    return copy;
}

SectionRecord& addSection(SectionRecord& parent, SectionPtr section) {
    if (!parent.children)
        parent.children.emplace();
    // The list holds pointers, so growing it moves no section and references to earlier ones stay
    // valid.
    parent.children->push_back(std::move(section));
    return *parent.children->back();
}

bool removeSection(SectionRecord& parent, const SectionRecord& section) {
    if (!parent.children)
        return false;
    auto& list = *parent.children;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == &section; });
    if (it == list.end())
        return false;
    // This destroys the section, so the caller's reference to it dangles afterwards.
    list.erase(it);
    return true;
}

SectionRecord* findParentSection(BatareyRecord& battery, const SectionRecord& section) {
    // Walk with an explicit stack: the search must not depend on how deep the tree is.
    std::vector<SectionRecord*> pending;
    // Top-level sections are queued without being compared, which is why searching for one ends in
    // nullptr.
    if (battery.sections)
        for (const auto& s : *battery.sections)
            pending.push_back(s.get());
    while (!pending.empty()) {
        SectionRecord* current = pending.back();
        pending.pop_back();
        if (!current->children)
            continue;
        for (const auto& child : *current->children) {
            if (child.get() == &section)
                return current;
            pending.push_back(child.get());
        }
    }
    return nullptr;
}

} // namespace velkor
