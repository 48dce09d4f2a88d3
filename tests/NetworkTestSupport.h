#pragma once

#include "core/Cp1251.h"
#include "model/NetworkRecords.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velkor::test {

// A section with the given number, name and fittings, and no continuations.
inline std::unique_ptr<SectionRecord> makeSection(std::int32_t number, std::string_view name,
                                                  double length = 0, double diameter = 0,
                                                  std::vector<FitingUse> fittings = {}) {
    auto s = std::make_unique<SectionRecord>();
    s->number = number;
    setFieldText(s->name, name);
    s->length = length;
    s->diameter = diameter;
    if (!fittings.empty())
        s->fittings = std::move(fittings);
    return s;
}

inline FitingUse fiting(std::int32_t index, std::int32_t count, std::int32_t zone = -1,
                        double characteristic = 0) {
    FitingUse use{};
    use.fitingIndex = index;
    use.count = count;
    use.zoneIndex = zone;
    use.characteristic = characteristic;
    return use;
}

// Appends a continuation below `parent` and returns it.
inline SectionRecord& addChild(SectionRecord& parent, std::unique_ptr<SectionRecord> child) {
    if (!parent.children)
        parent.children.emplace();
    parent.children->push_back(std::move(child));
    return *parent.children->back();
}

// A chain of `depth` sections, each the only continuation of the one above it.
inline std::unique_ptr<BatareyRecord> makeChain(int depth) {
    auto battery = std::make_unique<BatareyRecord>();
    battery->sections.emplace();
    battery->sections->push_back(makeSection(1, "Участок №1"));
    SectionRecord* last = battery->sections->back().get();
    for (int i = 2; i <= depth; ++i)
        last = &addChild(*last, makeSection(i, "x"));
    return battery;
}

} // namespace velkor::test
