#pragma once

#include "model/SectionStorage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velkor {

// One fitting entry of a section, 24 bytes, stored byte for byte.
struct FitingUse {
    std::int32_t fitingIndex; // position in the fitting list (0 = nozzle, 2 and 3 = tees)
    std::int32_t count;       // number of such fittings on the section
    std::int32_t zoneIndex;   // nozzle: index of the zone it discharges into; -1 for other fittings
    std::uint8_t reserved[4]; // zero in new entries, never read
    double characteristic;    // nozzle: hydraulic characteristic of the path battery -> nozzle
};
static_assert(sizeof(FitingUse) == 24);
static_assert(offsetof(FitingUse, count) == 4 && offsetof(FitingUse, zoneIndex) == 8);
static_assert(offsetof(FitingUse, characteristic) == 16);

// A list of owned sections; its elements are reached with `->` and `*`. A section made with
// `std::make_unique<SectionRecord>()` is added with push_back.
using SectionList = CompactList<SectionPtr>;

// The fitting entries of a section, in the order they were added.
using FitingUseList = CompactList<FitingUse>;

// The stored 80-byte image of a section; the three list slots carry no data and are written as zero.
struct SectionImage {
    std::int32_t number;           // 1, 2, ...; -1 = collector
    char name[36];                 // shown in the tree, at most 30 characters
    double length;                 // m
    double diameter;               // inner diameter, mm
    double heightDiff;             // m, stored, used by no calculation
    std::int32_t nozzlesBelow;     // nozzles on this section and below it
    std::uint32_t childrenSlot;    // no meaning in the file
    std::uint32_t fittingsSlot;    // no meaning in the file
    std::uint32_t servedZonesSlot; // no meaning in the file
};
static_assert(sizeof(SectionImage) == 80);
static_assert(offsetof(SectionImage, name) == 4 && offsetof(SectionImage, length) == 40);
static_assert(offsetof(SectionImage, diameter) == 48 && offsetof(SectionImage, heightDiff) == 56);
static_assert(offsetof(SectionImage, nozzlesBelow) == 64 && offsetof(SectionImage, childrenSlot) == 68);
static_assert(offsetof(SectionImage, fittingsSlot) == 72 && offsetof(SectionImage, servedZonesSlot) == 76);

// One collector or section in memory: the stored fields and the lists it owns.
struct SectionRecord {
    std::int32_t number = 0; // 1, 2, ...; -1 = collector
    char name[36] = {};      // Windows-1251, zero-terminated
    double length = 0;       // m
    double diameter = 0;     // mm
    double heightDiff = 0;   // m
    std::int32_t nozzlesBelow = 0;
    SectionStorage storage;                               // where the record itself lives
    std::optional<SectionList> children;                  // continuations; absent = none
    std::optional<FitingUseList> fittings;                // absent = none
    std::optional<std::vector<std::int32_t>> servedZones; // run-time only, never stored
};

inline SectionPtr newPooledSection(SectionPool& pool) {
    static_assert(alignof(SectionRecord) <= 8);
    SectionRecord* section = ::new (pool.allocate(sizeof(SectionRecord))) SectionRecord;
    section->storage.m_pooled = true;
    return SectionPtr(section);
}

// The stored 8-byte image of a battery.
struct BatareyImage {
    std::int32_t rukavIndex;
    std::uint32_t sectionsSlot; // no meaning in the file
};
static_assert(sizeof(BatareyImage) == 8);

// The head of a network: the hose and the top-level sections (the collector or section No. 1).
struct BatareyRecord {
    std::int32_t rukavIndex = -1; // index in the hose list; -1 = no hose chosen yet
    std::optional<SectionList> sections;
};

// The collector's section number.
inline constexpr std::int32_t kCollectorNumber = -1;

// The deepest nesting of sections that the object file reader accepts and the editor builds: the
// top-level sections are at level 1, their continuations at level 2, and so on. Real networks are a
// few levels deep; the limit keeps every recursive walk of a tree read from a file within the stack.
inline constexpr int kMaxSectionDepth = 1000;

} // namespace velkor
