/*
 * Applies the construction rules of the piping network, both to the whole tree before a
 * calculation and to single dialogs while the user edits. The tree checks recurse through the
 * continuations and stop at the first broken rule, so the user gets one message at a time. The
 * dialog checks work on the values not yet saved and name the box that should get the focus. The
 * zone rule takes two passes: collectServedZones first gathers zone indexes from the nozzles
 * upwards, then checkZoneGroups compares their groups. That order matters, because the second pass
 * reads the lists the first one leaves in the sections.
 */
#include "network/NetworkValidation.h"

#include "core/File1.h"
#include "model/Records.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace velkor {

namespace {

// The counts the rules look at, summed wide so that counts from a damaged file cannot overflow.
struct SectionCounts {
    std::int64_t nozzles = 0;
    std::int64_t tees = 0;
    std::size_t continuations = 0;
};

// Both kinds of tee fill the same role in the rules, so they are counted and refused together.
bool isTee(std::int32_t fitingIndex) {
    return fitingIndex == kThroughTeeFiting || fitingIndex == kBranchTeeFiting;
}

// Nozzles and tees are summed by the count of each entry, not by the number of entries: one nozzle
// entry with a count of 2 gives 2 and breaks the single-nozzle rule just as two entries would.
SectionCounts countsOf(const SectionRecord& section) {
    SectionCounts counts;
    if (section.fittings) {
        for (const FitingUse& use : *section.fittings) {
            if (use.fitingIndex == kNozzleFiting)
                counts.nozzles += use.count;
            else if (isTee(use.fitingIndex))
                counts.tees += use.count;
        }
    }
    if (section.children)
        counts.continuations = section.children->size();
    return counts;
}

// The name of a section in the rule messages.
std::string sectionLabel(const SectionRecord& section, const SectionCounts& counts) {
    // The sign is tested first because a collector also has continuations and would otherwise be
    // called a node. Section 3 is "Узел №3" with continuations and "Участок №3" without.
    if (section.number < 0)
        return "Коллектор";
    if (counts.continuations > 0)
        return "Узел №" + std::to_string(section.number);
    return "Участок №" + std::to_string(section.number);
}

// Leading and trailing blanks and control characters removed, as a name or number box is read.
std::string_view trimmed(std::string_view text) {
    // The cast matters for Cyrillic text: where char is signed, bytes above 127 are negative,
    // would compare as below a blank and would be trimmed away.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// Returns false so that a rule can show its message and end the check in one statement.
bool fail(UserInterface& ui, const std::string& text) {
    ui.message(text);
    return false;
}

DialogCheck failDialog(UserInterface& ui, const std::string& text, DialogBox focus) {
    ui.message(text);
    return DialogCheck{false, focus};
}

// The rules of one section; on pass the check goes on below it.
bool checkSection(const SectionRecord& section, UserInterface& ui) {
    // Counted once up front: the rules below and the label in failWith, which captures the counts
    // by reference, use the same figures.
    const SectionCounts counts = countsOf(section);
    // The label is made only for a message: the check runs over every section of every calculation.
    auto failWith = [&](const char* rule) { return fail(ui, sectionLabel(section, counts) + rule); };
    if (section.length == 0)
        return failWith(" должна быть указана длина участка");
    if (section.diameter == 0)
        return failWith(" должен быть указан диаметр трубопровода");

    // A collector needs one or two continuations and carries no nozzle. With two it also needs a
    // tee; with one, a tee is optional.
    if (section.number < 0) {
        if (counts.nozzles != 0)
            return failWith(" не может иметь насадок");
        if (counts.continuations == 0)
            return failWith(" должен иметь участки");
        if (counts.continuations > 2)
            return failWith(" может иметь только 2 участка");
        if (counts.continuations == 2 && counts.tees == 0)
            return failWith(" должен иметь тройник");
        return checkSections(section.children, ui);
    }
    // The pipe ends here, so it must carry exactly one nozzle and no tee. Nothing lies below, so
    // the check does not recurse.
    if (counts.continuations == 0) {
        if (counts.nozzles == 0)
            return failWith(" должен иметь насадок");
        if (counts.nozzles > 1)
            return failWith(" может иметь только 1 насадок");
        if (counts.tees != 0)
            return failWith(" не может иметь тройников");
        return true;
    }
    // With a single continuation one tee is allowed but not required: the editor asks for the tee
    // before a second continuation is added, so this state occurs while a node is being built.
    if (counts.continuations == 1) {
        if (counts.tees > 1)
            return failWith(" может иметь только 1 тройник");
        if (counts.nozzles != 0)
            return failWith(" не может иметь насадок");
        return checkSections(section.children, ui);
    }
    // A node of a network read from a file may lack its tee or carry a nozzle; the editor never builds
    // one, and only the number of its continuations is checked here.
    if (counts.continuations > 2)
        return failWith(" может иметь только 2 участка");
    return checkSections(section.children, ui);
}

// Keeps the order in which zones are first met and drops repeats. The list is created with its
// first zone, so a section that serves none may keep an absent list.
void addZone(std::optional<std::vector<std::int32_t>>& served, std::int32_t zone) {
    if (!served)
        served.emplace();
    for (std::int32_t known : *served) {
        if (known == zone)
            return;
    }
    served->push_back(zone);
}

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// With three zones, indexes -1 and 3 both give group 0.
std::int32_t groupOf(const std::vector<ZoneRecord>& zones, std::int32_t zoneIndex) {
    if (zoneIndex < 0 || static_cast<std::size_t>(zoneIndex) >= zones.size())
        return 0;
    return zones[static_cast<std::size_t>(zoneIndex)].group;
}

} // namespace

bool checkNetwork(const ObjectEntry& object, std::string_view moduleCountText, UserInterface& ui) {
    const BatareyRecord* network = object.network.get();
    if (!network || !network->sections || network->sections->empty())
        return fail(ui, "Необходимо задать список участков");

    // The top level alone is searched: the collector rule is about what stands directly at the
    // battery.
    bool hasCollector = false;
    for (const auto& section : *network->sections) {
        if (section && section->number < 0)
            hasCollector = true;
    }
    // A box reading "4" without a collector fails the first rule below, and "1" with a collector
    // fails the second.
    const std::int32_t moduleCount = readInteger(moduleCountText);
    if (moduleCount >= 2 && !hasCollector)
        return fail(ui, "Количество баллонов больше одного. Обязательно наличие коллектора.");
    if (moduleCount == 1 && hasCollector)
        return fail(ui, "Количество баллонов - один. Коллектор должен отсутствовать.");
    if (network->rukavIndex < 0)
        return fail(ui, "Для батареи должен быть указан рукав высокого давления.");
    return checkSections(network->sections, ui);
}

// Calls checkSection, which calls back here for the continuations; a false from any depth passes
// straight up, so no second message follows. Null entries are skipped.
bool checkSections(const std::optional<SectionList>& sections, UserInterface& ui) {
    if (!sections)
        return true;
    for (const auto& section : *sections) {
        if (section && !checkSection(*section, ui))
            return false;
    }
    return true;
}

void collectServedZones(std::optional<SectionList>& sections) {
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        // Old results are emptied first, otherwise zones of nozzles since removed would stay in
        // the list after a new run. The emptied list stays present, and checkServedZones treats it
        // like an absent one.
        if (section->servedZones)
            section->servedZones->clear();
        if (section->fittings) {
            for (const FitingUse& use : *section->fittings) {
                if (use.fitingIndex == kNozzleFiting)
                    addZone(section->servedZones, use.zoneIndex);
            }
        }
        // The continuations must be complete before they are merged below. If they serve zones 2,
        // 5 and 5, 1, a section without a nozzle of its own gets 2, 5, 1.
        collectServedZones(section->children);
        if (section->children) {
            for (const auto& child : *section->children) {
                if (child && child->servedZones) {
                    for (std::int32_t zone : *child->servedZones)
                        addZone(section->servedZones, zone);
                }
            }
        }
    }
}

int checkZoneGroups(const std::optional<SectionList>& sections, const std::vector<ZoneRecord>& zones,
                    UserInterface& ui) {
    if (!sections)
        return 0;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        if (section->fittings) {
            for (const FitingUse& use : *section->fittings) {
                // The section with the nozzle is not tested itself; the 1 tells the caller to test
                // the section that owns this list.
                if (use.fitingIndex == kNozzleFiting)
                    return 1;
            }
        }
        // -1 is handed up at once because its message has been shown. A 1 makes this section the
        // one directly above a nozzle, and a 0 leaves it untested.
        const int below = checkZoneGroups(section->children, zones, ui);
        if (below == -1)
            return -1;
        if (below == 1 && !checkServedZones(*section, zones, ui))
            return -1;
    }
    // A 1 from below is not passed on, so the group test applies to the section directly above the
    // nozzle and is not repeated higher up for the same nozzle.
    return 0;
}

bool checkServedZones(const SectionRecord& section, const std::vector<ZoneRecord>& zones, UserInterface& ui) {
    auto failWith = [&](const char* rule) {
        return fail(ui, "Участок №" + std::to_string(section.number) + rule);
    };
    if (!section.servedZones || section.servedZones->empty())
        return failWith(": отсутствует список зон, которые обслуживает данный участок");
    const std::vector<std::int32_t>& served = *section.servedZones;
    // Comparing neighbours is enough, because equal neighbours throughout mean one group for the
    // whole list. Groups 3, 3, 0 fail at the third zone, and a single zone passes without a
    // comparison.
    for (std::size_t i = 1; i < served.size(); ++i) {
        if (groupOf(zones, served[i]) != groupOf(zones, served[i - 1]))
            return failWith(" обслуживает зоны не объединенные в группы");
    }
    return true;
}

bool checkAddBelow(const SectionRecord& selected, int selectedDepth, UserInterface& ui) {
    bool hasTee = false;
    if (selected.fittings) {
        for (const FitingUse& use : *selected.fittings) {
            if (isTee(use.fitingIndex))
                hasTee = true;
            if (use.fitingIndex == kNozzleFiting)
                return fail(ui, "Участок, который имеет насадку не может быть узлом");
        }
    }
    // An absent list counts as no continuations, so the first continuation may be added without a
    // tee.
    const std::size_t continuations = selected.children ? selected.children->size() : 0;
    // The second continuation needs a tee, and a tee node takes no third one. A node read from a damaged
    // file with more continuations than that is reported by the whole-network check before any
    // calculation.
    if (!hasTee && continuations == 1)
        return fail(ui, "Узел должен иметь тройник");
    if (hasTee && continuations == 2)
        return fail(ui, "Узел может иметь только 2 участка");
    // Every network the editor builds must read back from the object file.
    if (selectedDepth >= kMaxSectionDepth)
        return fail(ui, "Участок не может быть добавлен: вложенность участков не может превышать " +
                            std::to_string(kMaxSectionDepth) + " уровней");
    return true;
}

// The boxes are tested in the order name, length, diameter, then the fitting grid, and the focus
// goes to the first that fails.
DialogCheck checkSectionDialog(const SectionRecord* edited, const SectionDialogTexts& texts,
                               const std::vector<FitingUse>& fitings, UserInterface& ui) {
    if (trimmed(texts.name).empty())
        return failDialog(ui, "Необходимо указать наименование участка", DialogBox::Name);
    // A pipe of no length or a negative one has no meaning for the calculation.
    const double length = readDecimal(trimmed(texts.length));
    // Written as a negation so that a value that is not a number fails as well; the second test
    // refuses infinity.
    if (!(length > 0) || !std::isfinite(length))
        return failDialog(ui, "Необходимо указать длину участка", DialogBox::Length);
    if (readInteger(texts.diameter) <= 0)
        return failDialog(ui, "Необходимо указать диаметр трубопровода", DialogBox::Diameter);

    // A new section has no continuations yet, so the two node rules below cannot refuse it. For an
    // existing one they stop an edit that gives a node a nozzle or takes the tee from a node with
    // two continuations.
    const std::size_t continuations = edited && edited->children ? edited->children->size() : 0;
    bool hasTee = false;
    for (const FitingUse& use : fitings) {
        if (isTee(use.fitingIndex))
            hasTee = true;
        if (use.fitingIndex == kNozzleFiting && continuations >= 1)
            return failDialog(ui, "Узел не может иметь насадки", DialogBox::FitingGrid);
    }
    if (!hasTee && continuations >= 2)
        return failDialog(ui, "Узел должен иметь тройник", DialogBox::FitingGrid);
    return DialogCheck{};
}

DialogCheck checkFitingDialog(std::optional<std::size_t> editedIndex, const std::vector<FitingUse>& fitings,
                              int fitingPosition, std::string_view countText, int zoneChoice,
                              UserInterface& ui) {
    // An empty box counts as 0 and gets the message below without being handed to readInteger.
    const std::string_view count = trimmed(countText);
    // A count of no fittings, or a negative one, would break the nozzle and tee rules.
    const std::int32_t number = count.empty() ? 0 : readInteger(count);
    if (number < 1)
        return failDialog(ui, "Необходимо указать количество фитингов", DialogBox::Count);

    // Looks for a matching entry other than the one being changed. Without the skip, saving an
    // existing nozzle or tee unchanged would be refused as its own duplicate.
    auto anotherEntry = [&](auto matches) {
        for (std::size_t i = 0; i < fitings.size(); ++i) {
            if (editedIndex && *editedIndex == i)
                continue;
            if (matches(fitings[i].fitingIndex))
                return true;
        }
        return false;
    };
    if (fitingPosition == kNozzleFiting) {
        if (anotherEntry([](std::int32_t index) { return index == kNozzleFiting; }) || number >= 2)
            return failDialog(ui, "Участок может иметь только 1 насадку", DialogBox::Count);
    }
    // The two tee kinds exclude each other: a through tee already in the list also refuses a
    // branch tee, unless that through tee is the entry being changed.
    if (isTee(fitingPosition)) {
        if (anotherEntry([](std::int32_t index) { return isTee(index); }) || number >= 2)
            return failDialog(ui, "Участок может иметь только 1 тройник", DialogBox::Count);
    }
    // Zone 0 is a valid choice, so a negative value alone means none. Other fittings need no zone.
    if (fitingPosition == kNozzleFiting && zoneChoice < 0)
        return failDialog(ui, "Необходимо указать зону", DialogBox::Zone);
    return DialogCheck{};
}

// A position of 0 is the first hose and passes.
DialogCheck checkBatareyDialog(int hosePosition, UserInterface& ui) {
    if (hosePosition < 0)
        return failDialog(ui, "Необходимо выбрать рукав высокого давления", DialogBox::Hose);
    return DialogCheck{};
}

} // namespace velkor
