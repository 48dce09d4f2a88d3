/*
 * Numbers the nozzles of a network and prints the numbers as marks. A recursive walk carries one
 * running number through the whole tree, and nozzleMarkText shortens consecutive numbers to a
 * range.
 */
#include "network/NozzleMarks.h"

#include "model/Records.h"

namespace velkor {

namespace {

constexpr const char* kMarkLetter = "Н";
constexpr int kShortestRun = 3; // a run of this many marks or more is written first…last

void walk(const std::optional<SectionList>& sections, int& next, std::vector<NozzleMarkRun>& out) {
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        if (section->fittings)
            for (const FitingUse& use : *section->fittings)
                if (use.fitingIndex == kNozzleFiting && use.count > 0) {
                    // The run borrows the section pointer, so it must not outlive the network.
                    out.push_back({section.get(), use.zoneIndex, next, use.count});
                    // An entry of 3 nozzles met at next = 4 takes marks 4 to 6 and leaves 7 for
                    // the following entry.
                    next += use.count;
                }
        walk(section->children, next, out);
    }
}

} // namespace

std::vector<NozzleMarkRun> nozzleMarks(const std::optional<SectionList>& sections) {
    std::vector<NozzleMarkRun> out;
    int next = 1;
    walk(sections, next, out);
    return out;
}

std::string nozzleMarkText(const std::vector<int>& numbers) {
    std::string text;
    auto mark = [](int n) { return kMarkLetter + std::to_string(n); };
    std::size_t i = 0;
    while (i < numbers.size()) {
        std::size_t j = i;
        // A gap or a repeated number ends the run: 1, 2, 5, 6, 7 splits into 1 to 2 and 5 to 7.
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        const std::size_t run = j - i + 1;
        if (!text.empty())
            text += ", ";
        if (run >= kShortestRun) {
            text += mark(numbers[i]) + "…" + mark(numbers[j]);
        } else {
            for (std::size_t k = i; k <= j; ++k)
                text += (k == i ? "" : ", ") + mark(numbers[k]);
        }
        i = j + 1;
    }
    return text;
}

} // namespace velkor
