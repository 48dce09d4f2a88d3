// The network as the object editor starts it and labels its tree nodes.
#include "network/NetworkNodes.h"

#include "core/Cp1251.h"
#include "core/File1.h"
#include "core/ListIndex.h"

namespace velkor {

namespace {

// The network holds something the user built: a section other than a collector on top, or a collector
// with at least one continuation.
bool hasUserSections(const BatareyRecord& battery) {
    // A battery without a section list counts as not built on, so buildInitialNetwork replaces it.
    if (!battery.sections)
        return false;
    // Only the top level needs a look, because one continuation directly below a collector already
    // settles the answer.
    for (const auto& section : *battery.sections) {
        if (section->number != kCollectorNumber)
            return true;
        if (section->children && !section->children->empty())
            return true;
    }
    return false;
}

} // namespace

bool buildInitialNetwork(ObjectEntry& entry, std::string_view moduleCountText,
                         std::int32_t& nextSectionNumber) {
    // A network that holds just a bare collector is not kept, and a hose chosen for it goes with
    // it: the new battery starts at rukavIndex -1.
    if (entry.network && hasUserSections(*entry.network))
        return false;
    // The new network is assembled aside and moved into the entry last, so an exception before
    // that leaves the entry's old network in place.
    auto battery = std::make_unique<BatareyRecord>();
    battery->rukavIndex = -1;
    battery->sections.emplace();
    auto section = std::make_unique<SectionRecord>();
    // A count of 1 gives section 1 and the next free number 2. A count of 2 gives the collector,
    // which has its own reserved number, so nextSectionNumber stays as it was.
    if (readInteger(moduleCountText) < 2) {
        section->number = 1;
        setFieldText(section->name, "Участок №1");
        nextSectionNumber = 2;
    } else {
        section->number = kCollectorNumber;
        setFieldText(section->name, "Коллектор");
    }
    battery->sections->push_back(std::move(section));
    entry.network = std::move(battery);
    return true;
}

std::string batareyText(const BatareyRecord& battery, std::string_view moduleTypeText,
                        std::string_view moduleCountText, const std::vector<RukavRecord>& rukavList,
                        bool hoseBookUnread) {
    std::string text = "Батарея  -  тип балона: ";
    text += moduleTypeText;
    text += ",  кол-во: ";
    text += moduleCountText;
    // A negative index means no hose is chosen and nothing is looked up.
    if (battery.rukavIndex >= 0) {
        text += ", рукав: ";
        // The flag is tested before itemAt, since an index cannot be checked against a list that
        // was not read and the lookup would throw.
        text += hoseBookUnread ? std::string("?")
                               : fieldText(itemAt(rukavList, battery.rukavIndex, kHoseListName).name);
    }
    return text;
}

std::string sectionText(const SectionRecord& section, const std::vector<FitingRecord>& fitingList,
                        const std::vector<ZoneRecord>& zones, bool fitingBookUnread) {
    std::string text = fieldText(section.name);
    text += "  -  длина: ";
    text += numberText(section.length);
    text += " м,  диаметр: ";
    text += numberText(section.diameter);
    text += " мм";

    std::string summary;
    const FitingUse* nozzle = nullptr;
    if (section.fittings) {
        for (const FitingUse& use : *section.fittings) {
            // The nozzle is held back so that it prints after the other fittings; with several
            // nozzle entries the last one met is printed.
            if (use.fitingIndex == kNozzleFiting) {
                nozzle = &use;
                continue;
            }
            // A count of 3 is written as "3" directly before the abbreviation; a count of 1 adds
            // no digit.
            if (use.count > 1)
                summary += std::to_string(use.count);
            summary += fitingBookUnread
                           ? std::string("?")
                           : fieldText(itemAt(fitingList, use.fitingIndex, kFitingListName).abbrev);
        }
    }
    if (nozzle) {
        summary += fitingBookUnread ? std::string("?")
                                    : fieldText(itemAt(fitingList, kNozzleFiting, kFitingListName).abbrev);
        summary += " - ";
        // The zone index is checked even when the fitting book is unread, because the zones come
        // from their own list.
        summary += fieldText(itemAt(zones, nozzle->zoneIndex, kZoneListName).name);
    }
    if (!summary.empty()) {
        text += ",  фитинги: ";
        text += summary;
    }
    return text;
}

} // namespace velkor
