/*
 * Builds the equipment list of one object as rows that already hold their final texts and rounded
 * figures. partsList first resolves the agent, module and hose, then a recursive walk over the
 * network sums pipe lengths and counts fittings and nozzles into ordered maps, and the rows are
 * made from those maps. The assortment book then adds a designation and a unit mass where it has
 * the item. Rows are appended section by section and numbered last, so the order of the blocks in
 * partsList is the order of the printed list.
 */
#include "reports/PartsList.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "editor/ObjectEditorModel.h"
#include "network/NetworkNodes.h"
#include "network/NozzleMarks.h"
#include "refdata/Sortament.h"
#include "reports/ResultFigures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace velkor {

namespace {

constexpr const char* kPieces = "шт";
constexpr const char* kKilograms = "кг";
constexpr const char* kMetres = "м";
constexpr int kMassDecimals = 2;    // kg, as the editor shows "Общая масса ГОТВ"
constexpr int kLengthDecimals = 2;  // m, as the section dialog takes a length
constexpr int kOrificeDecimals = 1; // mm and mm2: the figures of the orifice the list adds
constexpr double kMillimetresPerMetre = 1000;

// What the walk over the network counts.
struct NetworkCounts {
    // The key is the exact double of the section, with no tolerance: 32 and 32.0001 would give two
    // pipe rows, and only an equal value is found in the pipe-size book later.
    std::map<double, double> lengthByDiameter; // mm -> m
    // (fitting-book position, diameter of its section, mm) -> count, nozzles left out
    std::map<std::pair<std::int32_t, double>, long long> fitings;
    std::map<std::int32_t, long long> nozzlesByZone; // zone index -> nozzles
};

// Adds to `counts` and never resets it, so the recursion gathers the whole tree into one object.
// An absent list ends a branch, and a null section is skipped together with whatever would hang
// below it. A 32 mm section of 2.5 m with a 32 mm child of 1.5 m leaves 4.0 m under the key 32.
void count(const std::optional<SectionList>& sections, NetworkCounts& counts) {
    if (!sections)
        return;
    for (const auto& section : *sections) {
        if (!section)
            continue;
        counts.lengthByDiameter[section->diameter] += section->length;
        if (section->fittings) {
            for (const FitingUse& use : *section->fittings) {
                // Nozzles are keyed by zone alone, so a zone fed by pipes of several diameters
                // still gets one row; other fittings are split by the diameter of the section
                // carrying them.
                if (use.fitingIndex == kNozzleFiting)
                    counts.nozzlesByZone[use.zoneIndex] += use.count;
                else
                    counts.fitings[{use.fitingIndex, section->diameter}] += use.count;
            }
        }
        count(section->children, counts);
    }
}

// The assortment's designation (into `type` where it gives one) and mass of an item.
void fromSortament(PartRow& row, const std::vector<SortamentRecord>& book, SortamentKind kind,
                   double diameter, const std::string& item) {
    // With no entry the row keeps the type its caller gave it and a unit mass of 0, which the
    // table prints as a blank cell.
    const SortamentRecord* entry = findSortament(book, kind, diameter, item);
    if (!entry)
        return;
    if (std::string designation = sortamentDesignation(*entry); !designation.empty())
        row.type = std::move(designation);
    row.unitMass = entry->unitMass > 0 ? entry->unitMass : 0;
}

// The section stays at the PartRow default, Equipment, and the quantity has 0 decimals; a caller
// building a row for another section must set it.
PartRow pieces(PartKind kind, std::string name, std::string type, long long n) {
    PartRow row;
    row.kind = kind;
    row.name = std::move(name);
    row.type = std::move(type);
    row.unit = kPieces;
    row.quantity = static_cast<double>(n);
    return row;
}

std::string zoneLabel(const std::vector<ZoneRecord>& zones, std::int32_t zone) {
    // An index outside the object's zones falls back to a one-based number instead of reading past
    // the vector: with three zones, index 4 gives "№5".
    if (zone >= 0 && zone < static_cast<std::int32_t>(zones.size()))
        return "«" + fieldText(zones[static_cast<std::size_t>(zone)].name) + "»";
    return "№" + std::to_string(zone + 1);
}

// A figure given to 0.1 with its decimal written, 31.0, with the point whatever the locale.
std::string tenthsText(double x) {
    std::string text = pointText(roundHalf(x, kOrificeDecimals));
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

double orificeDiameter(double area) {
    // Written as a negated comparison so that NaN is rejected as well as zero and negative areas;
    // the second test stops infinity.
    if (!(area > 0) || !std::isfinite(area))
        return 0;
    // For 0.0000785 m2 the root is about 0.0099975 m, or 9.9975 mm, which rounds to 10.0.
    return roundHalf(std::sqrt(4 * area / std::numbers::pi) * kMillimetresPerMetre, kOrificeDecimals);
}

double orificeArea(double area) {
    if (!(area > 0) || !std::isfinite(area))
        return 0;
    // The factor is applied twice because this is an area: 0.0000785 m2 becomes 78.5 mm2.
    return roundHalf(area * kMillimetresPerMetre * kMillimetresPerMetre, kOrificeDecimals);
}

std::string quantityText(const PartRow& row) {
    return numberText(roundHalf(row.quantity, row.quantityDecimals));
}

std::vector<PartRow> partsList(const ObjectEntry& entry, const AppState& state, int moduleTypePosition) {
    if (!entry.network)
        throw VelkorError("У объекта нет трубопроводной сети: спецификация не может быть составлена.");
    const ObjectRecord& h = entry.header;
    const GotvRecord& agent = reportAgent(entry, state.gotvList);
    // The gas type picks the book that moduleTypePosition indexes, so the same position names a
    // different module for a liquefied agent than for another one.
    const std::vector<BalonRecord>& modules =
        agent.gasType == GasType::Liquefied ? state.balonList1 : state.balonList2;
    const BalonRecord& module = itemAt(modules, moduleTypePosition, kModuleListName);
    const RukavRecord& hose = itemAt(state.rukavList, entry.network->rukavIndex, kHoseListName);

    const std::vector<SortamentRecord>& book = state.sortamentList;
    std::vector<PartRow> rows;
    PartRow moduleRow =
        pieces(PartKind::Module,
               "Модуль газового пожаротушения, вместимость " + std::to_string(module.capacity) +
                   " л, рабочее давление " + std::to_string(module.workPressure) + " МПа",
               fieldText(module.name), h.moduleCount);
    moduleRow.bookIndex = moduleTypePosition;
    // Modules, hoses and fittings are looked up by name with a diameter of 0; pipes do the
    // reverse, with a diameter and an empty name.
    fromSortament(moduleRow, book, kSortamentModule, 0, fieldText(module.name));
    rows.push_back(std::move(moduleRow));

    // The battery joins every module to the collector by its own hose.
    PartRow hoseRow = pieces(PartKind::Hose,
                             "Рукав высокого давления, длина " + std::to_string(hose.length) +
                                 " мм, диаметр " + std::to_string(hose.diameter) + " мм",
                             fieldText(hose.name), h.moduleCount);
    hoseRow.bookIndex = entry.network->rukavIndex;
    fromSortament(hoseRow, book, kSortamentHose, 0, fieldText(hose.name));
    rows.push_back(std::move(hoseRow));

    NetworkCounts counts;
    count(entry.network->sections, counts);

    // The nozzles' marks by zone, as the schematic draws them.
    std::map<std::int32_t, std::vector<int>> marksByZone;
    // Each run is expanded to single numbers, so first 3 and count 2 add 3 and 4; runs of one zone
    // met in different places end up in one list.
    for (const NozzleMarkRun& run : nozzleMarks(entry.network->sections))
        for (int k = 0; k < run.count; ++k)
            marksByZone[run.zoneIndex].push_back(run.first + k);

    // Read before the loop, so the nozzle's entry is looked up in the fitting book even when the
    // network has no nozzles.
    const std::string nozzleName = fieldText(itemAt(state.fitingList, kNozzleFiting, kFitingListName).name);
    for (const auto& [zone, n] : counts.nozzlesByZone) {
        PartRow row =
            pieces(PartKind::Nozzle, nozzleName + ", зона " + zoneLabel(entry.zones, zone), std::string(), n);
        row.zoneIndex = zone;
        row.bookIndex = kNozzleFiting;
        fromSortament(row, book, kSortamentFiting, 0, nozzleName);
        if (zone >= 0 && zone < static_cast<std::int32_t>(entry.zones.size())) {
            const ZoneRecord& z = entry.zones[static_cast<std::size_t>(zone)];
            // The area of one nozzle as the zone grid shows it; the printed area and diameter both from
            // the unrounded area, so that the two figures beside the count describe one orifice.
            row.nozzleArea = readDecimal(zoneGridRow(z).nozzleArea);
            // Uses the zone's own nozzle count, not the number found in the network, and gives 0
            // when that count is 0. A zone of 0.000157 m2 with 2 nozzles gives 0.0000785 m2 each,
            // printed as 78.5 and 10.0.
            const double area = z.nozzleCount > 0 ? z.nozzleArea / z.nozzleCount : 0;
            row.orificeArea = orificeArea(area);
            row.orificeDiameter = orificeDiameter(area);
            row.name += ": площадь отверстия " + tenthsText(row.orificeArea) +
                        " кв.мм, эквивалентный диаметр отверстия " + tenthsText(row.orificeDiameter) + " мм";
            if (z.nozzleCount != n)
                row.note = "в зоне задано насадков: " + std::to_string(z.nozzleCount);
        } else {
            row.note = "зоны нет в объекте";
        }
        if (const auto m = marksByZone.find(zone); m != marksByZone.end()) {
            row.marks = nozzleMarkText(m->second);
            // Puts the marks in front of a remark set above, so a count mismatch or an unknown
            // zone stays in the note after "; ".
            row.note = "на схеме " + row.marks + (row.note.empty() ? "" : "; " + row.note);
        }
        rows.push_back(std::move(row));
    }

    // Pipes: the book's sizes in book order, then the others.
    auto pipeRow = [&](double diameter, double length, std::int32_t bookPosition) {
        PartRow row;
        row.kind = PartKind::Pipe;
        row.section = PartSection::Pipes;
        row.name = "Труба, внутренний диаметр " + numberText(diameter) + " мм";
        row.unit = kMetres;
        // Rounds the sum, not each section: two lengths of 1.004 m give 2.01, where rounding them
        // first would give 2.00.
        row.quantity = roundHalf(reportFinite(length), kLengthDecimals);
        row.quantityDecimals = kLengthDecimals;
        row.bookIndex = bookPosition;
        row.diameter = diameter;
        fromSortament(row, book, kSortamentPipe, diameter, {});
        if (bookPosition < 0)
            row.note = "диаметра нет в справочнике";
        rows.push_back(std::move(row));
    };
    for (std::size_t i = 0; i < state.diametrList.size(); ++i) {
        const auto found = counts.lengthByDiameter.find(state.diametrList[i].diameter);
        if (found == counts.lengthByDiameter.end())
            continue;
        pipeRow(found->first, found->second, static_cast<std::int32_t>(i));
        // The erase comes after pipeRow has taken the key and length by value. What is left in the
        // map after the loop is exactly the diameters the book lacks, which the next loop adds
        // with position -1.
        counts.lengthByDiameter.erase(found); // a size listed twice in the book is counted once
    }
    for (const auto& [diameter, length] : counts.lengthByDiameter)
        pipeRow(diameter, length, -1);

    for (const auto& [key, n] : counts.fitings) {
        const auto& [position, diameter] = key;
        const FitingRecord& fiting = itemAt(state.fitingList, position, kFitingListName);
        PartRow row = pieces(PartKind::Fiting, fieldText(fiting.name) + ", Ду " + numberText(diameter),
                             std::string(), n);
        row.section = PartSection::Fitings;
        row.bookIndex = position;
        row.diameter = diameter;
        fromSortament(row, book, kSortamentFiting, 0, fieldText(fiting.name));
        rows.push_back(std::move(row));
    }

    PartRow agentRow;
    agentRow.kind = PartKind::Agent;
    agentRow.section = PartSection::Materials;
    agentRow.name = "Газовое огнетушащее вещество";
    agentRow.type = fieldText(agent.name);
    agentRow.unit = kKilograms;
    agentRow.quantity = roundHalf(reportFinite(h.totalMass), kMassDecimals);
    agentRow.quantityDecimals = kMassDecimals;
    agentRow.note = "с остатком в модулях и трубопроводе";
    agentRow.bookIndex = h.agentIndex;
    rows.push_back(std::move(agentRow));

    // Numbered only once every row is in place. Rows of one section must stay adjacent, because
    // partsTableLines puts out a section title each time the section changes.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].position = static_cast<int>(i) + 1;
    return rows;
}

} // namespace velkor
