// The equipment list against sums worked out in the test from the tree, and its Word document read back
// with python-docx.
#include "reports/PartsList.h"

#include "DocxReader.h"
#include "DocxRender.h"
#include "NetworkTestSupport.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "network/NozzleMarks.h"
#include "refdata/Sortament.h"
#include "reports/PartsReport.h"
#include "reports/TextReport.h"
#include "reports/WordAutomation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace velkor {
namespace {

using test::addChild;
using test::fiting;
using test::makeSection;

// Positions in state.fitingList, the same numbers that FitingUse::fitingIndex holds. The tests
// expect the fitting rows in ascending order of these positions.
constexpr int kElbow = 1;
constexpr int kRadialTee = 3;
constexpr int kReducer = 4;

// Three modules: the collector (1.5 m of 32 mm, a through tee) feeds section 1 (4.25 m of 26 mm, a radial
// tee and two elbows) with its two nozzle sections 3 and 4 of 20 mm, and section 2 (3.333 m of 27.3 mm,
// a size the pipe-size book lacks, three elbows) with the nozzle section 5 of 20 mm.
ObjectEntry branchedObject() {
    ObjectEntry e;
    setFieldText(e.header.objectName, "Склад");
    setFieldText(e.header.objectAddress, "ул. Ленина, 1");
    e.header.agentIndex = 2;
    e.header.moduleCount = 3;
    e.header.totalMass = 123.456;
    // printPartsList refuses an object whose hydraulic results are not marked as done; partsList
    // itself is called here without that step.
    e.header.hydraulicsDone = 1;
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    // Equal to the nozzles placed below, one each in sections 3, 4 and 5. A different number would
    // add a note to the nozzle row.
    z.nozzleCount = 3;
    z.nozzleArea = 0.0031;
    e.zones.push_back(z);
    auto collector = makeSection(kCollectorNumber, "Коллектор", 1.5, 32, {fiting(kThroughTeeFiting, 1)});
    // addChild returns the section inside the tree, so the next level can hang on it. Sections are
    // held by pointer, so moving the collector into the network at the end does not move the
    // sections themselves.
    SectionRecord& s1 = addChild(
        *collector, makeSection(1, "Участок №1", 4.25, 26, {fiting(kRadialTee, 1), fiting(kElbow, 2)}));
    addChild(s1, makeSection(3, "Участок №3", 2.1, 20, {fiting(kNozzleFiting, 1, 0), fiting(kElbow, 1)}));
    addChild(s1, makeSection(4, "Участок №4", 2.1, 20, {fiting(kNozzleFiting, 1, 0), fiting(kReducer, 1)}));
    SectionRecord& s2 = addChild(*collector, makeSection(2, "Участок №2", 3.333, 27.3, {fiting(kElbow, 3)}));
    addChild(s2, makeSection(5, "Участок №5", 1.7, 20, {fiting(kNozzleFiting, 1, 0)}));
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 0;
    e.network->sections.emplace();
    e.network->sections->push_back(std::move(collector));
    return e;
}

// A comb of `teeth` nozzles: section No. 1 and a main line of sections with through tees, each tee
// feeding one nozzle section; lengths and diameters vary along the line (the last nozzle ends the line).
ObjectEntry combObject(int teeth) {
    // Takes the header texts and the zone from the branched object and replaces its network. The
    // zone's nozzle count is set to the number of teeth, so it agrees with what the loop builds.
    ObjectEntry e = branchedObject();
    e.header.moduleCount = 1;
    e.zones[0].nozzleCount = teeth;
    e.network->sections->clear();
    std::int32_t number = 1;
    auto top = makeSection(number++, "Участок №1", 6, 50);
    SectionRecord* line = top.get();
    const double sizes[] = {42, 36, 32, 26, 20};
    // Runs one time less than there are teeth, because the end of the line carries the last
    // nozzle: for 7 teeth, 6 side nozzles and 1 at the end.
    for (int i = 0; i < teeth - 1; ++i) {
        line->fittings = std::vector<FitingUse>{fiting(kThroughTeeFiting, 1)};
        // The side pipes differ in length but share one diameter, so they add up into one row: for
        // 30 teeth, 29 * 0.75 + 0.01 * 406 = 25.81 m of 15 mm. The elbows alternate between 1 and
        // 2.
        addChild(*line, makeSection(number++, "x", 0.75 + 0.01 * i, 15,
                                    {fiting(kElbow, 1 + i % 2), fiting(kNozzleFiting, 1, 0)}));
        // Spreads the five sizes over the line by integer division. With 7 teeth the indexes are
        // 0, 0, 1, 2, 2, 3; with 2 teeth only 42 mm is used. The index stays below 5 because i is
        // at most teeth - 2.
        line = &addChild(*line, makeSection(number++, "x", 1.2, sizes[i * 5 / teeth]));
    }
    line->fittings = std::vector<FitingUse>{fiting(kNozzleFiting, 1, 0)};
    e.network->sections->push_back(std::move(top));
    return e;
}

// What the test counts itself, walking the tree.
struct Sums {
    std::map<double, double> lengths;                    // diameter mm -> m
    std::map<std::pair<int, double>, long long> fitings; // (fitting position, section diameter) -> count
    std::map<int, long long> nozzles;                    // zone -> count
    std::map<int, std::vector<int>> marks;               // zone -> the nozzles' numbers
    std::vector<std::tuple<const SectionRecord*, int, int>> runs; // section, first number, count
    int next = 1;
};

void walk(const SectionRecord& s, Sums& sums) {
    sums.lengths[s.diameter] += s.length;
    if (s.fittings)
        for (const FitingUse& f : *s.fittings) {
            if (f.fitingIndex != 0) {
                sums.fitings[{f.fitingIndex, s.diameter}] += f.count;
                continue;
            }
            sums.nozzles[f.zoneIndex] += f.count;
            sums.runs.emplace_back(&s, sums.next, f.count);
            for (int k = 0; k < f.count; ++k)
                sums.marks[f.zoneIndex].push_back(sums.next++);
        }
    if (s.children)
        for (const auto& c : *s.children)
            walk(*c, sums);
}

Sums sumsOf(const ObjectEntry& e) {
    Sums sums;
    for (const auto& s : *e.network->sections)
        walk(*s, sums);
    return sums;
}

// The pointers lead into the caller's vector, so it has to outlive the result and must not grow
// meanwhile. The order of the rows is kept.
std::vector<const PartRow*> rowsOf(const std::vector<PartRow>& rows, PartKind kind) {
    std::vector<const PartRow*> out;
    for (const PartRow& r : rows)
        if (r.kind == kind)
            out.push_back(&r);
    return out;
}

// The list against the test's own sums: every diameter once with its summed length (to 0.01 m), in the
// order of the pipe-size book and then the others; every fitting type per diameter of the sections that
// carry it with its count; the nozzles with their marks; the sections in their order.
void expectListMatchesTheTree(const ObjectEntry& e, const AppState& state, const std::vector<PartRow>& rows) {
    const Sums sums = sumsOf(e);
    const auto pipes = rowsOf(rows, PartKind::Pipe);
    ASSERT_EQ(pipes.size(), sums.lengths.size());
    std::vector<double> order; // the expected diameters in order
    for (const DiametrRecord& d : state.diametrList)
        if (sums.lengths.count(d.diameter))
            order.push_back(d.diameter);
    for (const auto& [d, length] : sums.lengths)
        if (std::find(order.begin(), order.end(), d) == order.end())
            order.push_back(d);
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        EXPECT_EQ(pipes[i]->diameter, order[i]) << i;
        EXPECT_NEAR(pipes[i]->quantity, sums.lengths.at(order[i]), 0.005 + 1e-9) << order[i];
        EXPECT_EQ(pipes[i]->unit, "м");
        EXPECT_EQ(pipes[i]->section, PartSection::Pipes);
    }
    const auto fitings = rowsOf(rows, PartKind::Fiting);
    ASSERT_EQ(fitings.size(), sums.fitings.size());
    std::size_t i = 0;
    long long total = 0;
    for (const auto& [key, n] : sums.fitings) {
        const auto& [position, diameter] = key;
        EXPECT_EQ(fitings[i]->bookIndex, position);
        EXPECT_EQ(fitings[i]->diameter, diameter);
        EXPECT_EQ(fitings[i]->name, fieldText(state.fitingList.at(static_cast<std::size_t>(position)).name) +
                                        ", Ду " + numberText(diameter));
        EXPECT_EQ(fitings[i]->quantity, static_cast<double>(n));
        EXPECT_EQ(fitings[i]->section, PartSection::Fitings);
        total += n;
        ++i;
    }
    long long listed = 0;
    for (const PartRow* f : fitings)
        listed += static_cast<long long>(f->quantity);
    EXPECT_EQ(listed, total);
    const auto nozzles = rowsOf(rows, PartKind::Nozzle);
    ASSERT_EQ(nozzles.size(), sums.nozzles.size());
    i = 0;
    for (const auto& [zone, n] : sums.nozzles) {
        EXPECT_EQ(nozzles[i]->zoneIndex, zone);
        EXPECT_EQ(nozzles[i]->quantity, static_cast<double>(n));
        EXPECT_EQ(nozzles[i]->marks, nozzleMarkText(sums.marks.at(zone)));
        EXPECT_EQ(nozzles[i]->note.rfind("на схеме " + nozzles[i]->marks, 0), 0u) << nozzles[i]->note;
        EXPECT_EQ(nozzles[i]->section, PartSection::Equipment);
        if (zone >= 0 && zone < static_cast<int>(e.zones.size())) {
            const ZoneRecord& z = e.zones.at(static_cast<std::size_t>(zone));
            const double area = z.nozzleArea / z.nozzleCount;
            // Both figures of the orifice from the one unrounded area, each to 0.1 of its unit.
            EXPECT_NEAR(nozzles[i]->orificeDiameter, std::sqrt(4 * area / std::numbers::pi) * 1000,
                        0.05 + 1e-9);
            EXPECT_NEAR(nozzles[i]->orificeArea, area * 1e6, 0.05 + 1e-9);
        }
        ++i;
    }
    // The marks the schematic draws are those the test numbered.
    const auto runs = nozzleMarks(e.network->sections);
    ASSERT_EQ(runs.size(), sums.runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].section, std::get<0>(sums.runs[k]));
        EXPECT_EQ(runs[k].first, std::get<1>(sums.runs[k]));
        EXPECT_EQ(runs[k].count, std::get<2>(sums.runs[k]));
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].position, static_cast<int>(r) + 1);
        if (r > 0) {
            EXPECT_LE(rows[r - 1].section, rows[r].section) << r;
        }
    }
}

TEST(PartsList, TheBranchedNetworkAgainstFiguresWorkedOutByHand) {
    AppState state = test::reportState(kAccessUser);
    state.sortamentList.clear(); // no assortment: the rows print what the books give
    const ObjectEntry e = branchedObject();
    const std::vector<PartRow> rows = partsList(e, state, 0);
    expectListMatchesTheTree(e, state, rows);

    // Equipment: modules, hoses, nozzles; pipes: 4; fittings: 6 by diameter; materials: the agent.
    ASSERT_EQ(rows.size(), 3u + 4u + 6u + 1u);
    const PartRow& modules = rows[0];
    EXPECT_EQ(modules.kind, PartKind::Module);
    EXPECT_EQ(modules.type, fieldText(state.balonList2.at(0).name)); // carbon dioxide: a compressed gas
    EXPECT_EQ(modules.name, "Модуль газового пожаротушения, вместимость " +
                                std::to_string(state.balonList2.at(0).capacity) + " л, рабочее давление " +
                                std::to_string(state.balonList2.at(0).workPressure) + " МПа");
    EXPECT_EQ(modules.quantity, 3);
    EXPECT_EQ(modules.unit, "шт");
    EXPECT_EQ(modules.unitMass, 0);
    const PartRow& hoses = rows[1];
    EXPECT_EQ(hoses.kind, PartKind::Hose);
    EXPECT_EQ(hoses.type, fieldText(state.rukavList.at(0).name));
    EXPECT_EQ(hoses.quantity, 3); // one hose per module
    // Three nozzles of 0.0031 / 3 m2: the grid shows 0.001033; one orifice is 1033.33.. mm2, d = 36.2723..
    // mm; marks Н1 … Н3 in network order (sections 3, 4, then 5).
    const PartRow& nozzles = rows[2];
    EXPECT_EQ(nozzles.kind, PartKind::Nozzle);
    EXPECT_EQ(nozzles.quantity, 3);
    EXPECT_EQ(nozzles.nozzleArea, 0.001033);
    EXPECT_EQ(nozzles.orificeArea, 1033.3);
    EXPECT_EQ(nozzles.orificeDiameter, 36.3);
    EXPECT_EQ(nozzles.name, "Насадка, зона «Зона 1»: площадь отверстия 1033.3 кв.мм, эквивалентный "
                            "диаметр отверстия 36.3 мм");
    EXPECT_EQ(nozzles.marks, "Н1…Н3");
    EXPECT_EQ(nozzles.note, "на схеме Н1…Н3");
    // Pipes: 20, 26, 32 mm in book order (5.9, 4.25, 1.5 m), then 27.3 mm (3.33 m), which the book lacks.
    const struct {
        double diameter, length;
        const char* text;
    } pipes[] = {{20, 5.9, "5.9"}, {26, 4.25, "4.25"}, {32, 1.5, "1.5"}, {27.3, 3.33, "3.33"}};
    for (std::size_t i = 0; i < std::size(pipes); ++i) {
        const PartRow& row = rows[3 + i];
        EXPECT_EQ(row.diameter, pipes[i].diameter);
        EXPECT_EQ(quantityText(row), pipes[i].text);
        EXPECT_EQ(row.note.empty(), i < 3) << row.note;
        EXPECT_EQ(row.type, "");
        EXPECT_EQ(row.unitMass, 0);
    }
    EXPECT_EQ(rows[3].name, "Труба, внутренний диаметр 20 мм");
    EXPECT_EQ(rows[6].bookIndex, -1);
    // Fittings by book position, then diameter: elbows on 20 (s3), 26 (s1, 2) and 27.3 mm (s2, 3); the
    // through tee of the collector, 32 mm; the radial tee of s1, 26 mm; the reducer of s4, 20 mm.
    const struct {
        int position;
        double diameter;
        double count;
        const char* name;
    } fitings[] = {{kElbow, 20, 1, "Угольник 90 град., Ду 20"},
                   {kElbow, 26, 2, "Угольник 90 град., Ду 26"},
                   {kElbow, 27.3, 3, "Угольник 90 град., Ду 27.3"},
                   {kThroughTeeFiting, 32, 1, "Тройник на проток, Ду 32"},
                   {kRadialTee, 26, 1, "Тройник, радиальный отвод, Ду 26"},
                   {kReducer, 20, 1, "Сужение, Ду 20"}};
    for (std::size_t i = 0; i < std::size(fitings); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[7 + i].bookIndex, fitings[i].position);
        EXPECT_EQ(rows[7 + i].diameter, fitings[i].diameter);
        EXPECT_EQ(rows[7 + i].quantity, fitings[i].count);
        EXPECT_EQ(rows[7 + i].name, fitings[i].name);
    }
    const PartRow& agent = rows[13];
    EXPECT_EQ(agent.kind, PartKind::Agent);
    EXPECT_EQ(agent.section, PartSection::Materials);
    EXPECT_EQ(agent.type, "Углекислота");
    EXPECT_EQ(agent.unit, "кг");
    EXPECT_EQ(quantityText(agent), "123.46");
}

// The assortment's designations and masses go into "Тип, марка" and "Масса 1 ед., кг"; an item it has
// no entry for prints as without the book.
TEST(PartsList, DesignationsAndMassesComeFromTheAssortment) {
    AppState state = test::reportState(kAccessUser);
    state.sortamentList = factorySortament(); // 20, 26 and 32 mm among its pipes; 27.3 not
    SortamentRecord module = sortamentEntry(kSortamentModule, 0, fieldText(state.balonList2.at(0).name));
    setSortamentDesignation(module, "Модуль МПА-40 ТУ 4854-001");
    module.unitMass = 61.5;
    SortamentRecord tee = sortamentEntry(kSortamentFiting, 0, "Тройник на проток");
    tee.unitMass = 0.45; // a mass without a designation
    state.sortamentList.push_back(module);
    state.sortamentList.push_back(tee);
    const ObjectEntry e = branchedObject();
    const std::vector<PartRow> rows = partsList(e, state, 0);
    expectListMatchesTheTree(e, state, rows);
    EXPECT_EQ(rows[0].type, "Модуль МПА-40 ТУ 4854-001");
    EXPECT_EQ(rows[0].unitMass, 61.5);
    EXPECT_EQ(rows[1].type, fieldText(state.rukavList.at(0).name)); // the hose has no entry
    EXPECT_EQ(rows[1].unitMass, 0);
    const auto pipes = rowsOf(rows, PartKind::Pipe);
    for (const PartRow* p : pipes) {
        const SortamentRecord* entry = findSortament(state.sortamentList, kSortamentPipe, p->diameter, {});
        EXPECT_EQ(p->type, entry ? sortamentDesignation(*entry) : "") << p->diameter;
        EXPECT_EQ(p->unitMass, entry ? entry->unitMass : 0) << p->diameter;
    }
    EXPECT_EQ(pipes[0]->type, "Труба 25×2,5 ГОСТ 8732-78");
    EXPECT_EQ(pipes[3]->type, "");
    for (const PartRow* f : rowsOf(rows, PartKind::Fiting)) {
        EXPECT_EQ(f->type, "");
        EXPECT_EQ(f->unitMass, f->bookIndex == kThroughTeeFiting ? 0.45 : 0) << f->name;
    }
    // In the document's cells: the mass where the book gives one, else empty.
    const auto lines = partsTableLines(rows);
    EXPECT_EQ(partsCells(lines[1])[7], "61.5");
    EXPECT_EQ(partsCells(lines[2])[7], "");
}

TEST(PartsList, NozzleMarksAreWrittenAsRuns) {
    const struct {
        std::vector<int> numbers;
        const char* text;
    } cases[] = {{{}, ""},
                 {{1}, "Н1"},
                 {{1, 2}, "Н1, Н2"},
                 {{1, 2, 3}, "Н1…Н3"},
                 {{1, 2, 5, 6, 7, 9}, "Н1, Н2, Н5…Н7, Н9"},
                 {{4, 6, 8}, "Н4, Н6, Н8"}};
    for (const auto& c : cases)
        EXPECT_EQ(nozzleMarkText(c.numbers), c.text);
}

TEST(PartsList, CombsOfSeveralSizesAgainstTheTree) {
    const AppState state = test::reportState(kAccessUser);
    for (const int teeth : {2, 7, 30}) {
        SCOPED_TRACE(teeth);
        const ObjectEntry e = combObject(teeth);
        const std::vector<PartRow> rows = partsList(e, state, 0);
        expectListMatchesTheTree(e, state, rows);
        // One row for the whole comb, because its nozzles belong to a single zone.
        EXPECT_EQ(rowsOf(rows, PartKind::Nozzle).at(0)->quantity, teeth);
    }
}

// A zone that declares another nozzle count than the network carries says so; a nozzle of a zone the
// object lacks gets a row of its own without an area.
TEST(PartsList, NozzleCountsThatDifferAreNoted) {
    const AppState state = test::reportState(kAccessUser);
    ObjectEntry e = branchedObject();
    e.zones[0].nozzleCount = 4;
    addChild(*e.network->sections->front()->children->at(1)->children->at(0),
             makeSection(6, "Участок №6", 1, 20, {fiting(kNozzleFiting, 1, 3)}));
    const auto rows = partsList(e, state, 0);
    const auto nozzles = rowsOf(rows, PartKind::Nozzle);
    ASSERT_EQ(nozzles.size(), 2u);
    EXPECT_EQ(nozzles[0]->note, "на схеме Н1…Н3; в зоне задано насадков: 4");
    EXPECT_EQ(nozzles[1]->zoneIndex, 3);
    EXPECT_EQ(nozzles[1]->name, "Насадка, зона №4");
    EXPECT_EQ(nozzles[1]->note, "на схеме Н4; зоны нет в объекте");
    EXPECT_EQ(nozzles[1]->orificeDiameter, 0);
}

TEST(PartsList, OrificeDiameterOfAnArea) {
    const struct {
        double area; // m2
        double d;    // mm
        double mm2;  // mm2
    } cases[] = {{std::numbers::pi / 4 * 1e-4, 10.0, 78.5},
                 {2.5e-5, 5.6, 25.0},
                 {0.000794, 31.8, 794.0},
                 {0.00079449, 31.8, 794.5}, // 794.49 mm2: the area is rounded once, from the unrounded value
                 {0.000555, 26.6, 555.0},
                 {0, 0, 0},
                 {-1e-5, 0, 0},
                 {std::nan(""), 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(orificeDiameter(c.area), c.d) << c.area;
        EXPECT_EQ(orificeArea(c.area), c.mm2) << c.area;
    }
}

TEST(PartsList, ABookEntryTheObjectNamesMustExist) {
    const AppState state = test::reportState(kAccessUser);
    ObjectEntry e = branchedObject();
    // The third argument is a position in the module book. The cases go one by one: a bad module,
    // then a bad hose with a good module, then no network at all.
    EXPECT_THROW(partsList(e, state, 99), VelkorError);
    e.network->rukavIndex = -1;
    EXPECT_THROW(partsList(e, state, 0), VelkorError);
    e.network.reset();
    EXPECT_THROW(partsList(e, state, 0), VelkorError);
}

PartsReportInputs inputs() {
    PartsReportInputs in{0, "17/24", "21.12.2026", "Склад", "ул. Ленина, 1", {}};
    in.stamp.organisation = "ООО «Пожзащита»";
    in.stamp.stage = "Р";
    in.stamp.developer = "Иванов";
    in.stamp.checker = "Петров";
    in.stamp.normControl = "Сидорова";
    in.stamp.approver = "Кузнецов";
    return in;
}

std::string cellText(const nlohmann::json& cell) {
    std::string text;
    for (const auto& p : cell) {
        // The line break depends on text already collected, so empty paragraphs at the start of a
        // cell leave no trace: "" and "a" give "a", but "a" and "" give "a\n".
        if (!text.empty())
            text += "\n";
        text += p.at("text").get<std::string>();
    }
    return text;
}

// The texts of a table of the inscription, row by row, empty cells and merged ones left out.
std::vector<std::string> filledCells(const nlohmann::json& table) {
    std::vector<std::string> out;
    for (const auto& row : table["cells"]) {
        std::string previous;
        for (const auto& cell : row) {
            const std::string text = cellText(cell);
            // python-docx gives a merged cell once per grid column it covers.
            if (!text.empty() && text != previous)
                out.push_back(text);
            previous = text;
        }
    }
    return out;
}

bool hasCell(const std::vector<std::string>& cells, const std::string& text) {
    return std::find(cells.begin(), cells.end(), text) != cells.end();
}

// The frame on every sheet; form 5 in the first sheet's footer, form 6 in the others'.
void expectInscriptions(const nlohmann::json& page, const std::string& code) {
    for (const char* header : {"header", "firstHeader"})
        EXPECT_EQ(page[header]["shapes"], 1) << header;
    ASSERT_EQ(page["firstFooter"]["tables"].size(), 1u);
    ASSERT_EQ(page["footer"]["tables"].size(), 1u);
    const auto& form5 = page["firstFooter"]["tables"][0];
    const auto& form6 = page["footer"]["tables"][0];
    EXPECT_EQ(form5["rows"], 8);
    EXPECT_EQ(form6["rows"], 3);
    const std::vector<std::string> first = filledCells(form5);
    for (const char* text : {"Изм.",
                             "Кол.уч.",
                             "Лист",
                             "№ док.",
                             "Подп.",
                             "Дата",
                             "Разраб.",
                             "Иванов",
                             "Пров.",
                             "Петров",
                             "Н. контр.",
                             "Сидорова",
                             "Утв.",
                             "Кузнецов",
                             "Стадия",
                             "Р",
                             "Листов",
                             "ООО «Пожзащита»",
                             "Склад, ул. Ленина, 1",
                             "Спецификация оборудования, изделий и материалов"})
        EXPECT_TRUE(hasCell(first, text)) << text;
    EXPECT_TRUE(hasCell(first, code));
    const std::vector<std::string> following = filledCells(form6);
    EXPECT_TRUE(hasCell(following, code));
    EXPECT_TRUE(hasCell(following, "Лист"));
    EXPECT_FALSE(hasCell(following, "Разраб."));
    // The sheet's number on every sheet, the number of sheets on the first.
    auto fields = [](const nlohmann::json& table) {
        std::vector<std::string> out;
        for (const auto& row : table["cells"])
            for (const auto& cell : row)
                for (const auto& p : cell)
                    for (const auto& f : p["fields"])
                        if (std::find(out.begin(), out.end(), f) == out.end())
                            out.push_back(f);
        return out;
    };
    EXPECT_EQ(fields(form5), (std::vector<std::string>{"PAGE", "NUMPAGES"}));
    EXPECT_EQ(fields(form6), (std::vector<std::string>{"PAGE"}));
}

TEST(PartsReport, TheDocumentHoldsTheRowsOnALandscapePage) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    const ObjectEntry e = branchedObject();
    const auto rows = partsList(e, state, 0);
    RecordingUi ui;
    writePartsReport(rows, inputs(), ui, (dir.path() / "equipment").string());
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    const nlohmann::json docx = test::readDocx(dir.path() / "equipment.docx");
    ASSERT_EQ(docx.at("sections").size(), 1u);
    const auto& page = docx["sections"][0];
    // A3 landscape, EMU: 420 × 297 mm.
    EXPECT_EQ(page["orientation"], "LANDSCAPE");
    EXPECT_NEAR(page["pageWidth"].get<double>(), 420 * 36000, 36000);
    EXPECT_NEAR(page["pageHeight"].get<double>(), 297 * 36000, 36000);
    EXPECT_TRUE(page["differentFirstPage"].get<bool>());
    // No plain heading lines above the table: the main inscription names the document.
    const auto& body = test::bodyOf(docx);
    ASSERT_GE(body.size(), 1u);
    EXPECT_EQ(body[0]["type"], "table");
    const nlohmann::json* table = nullptr;
    for (const auto& block : body)
        if (block["type"] == "table")
            table = &block;
    ASSERT_TRUE(table);
    ASSERT_EQ((*table)["columns"], 9);
    const auto lines = partsTableLines(rows);
    ASSERT_EQ((*table)["rows"], static_cast<int>(lines.size()) + 1);
    const auto& cells = (*table)["cells"];
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(cellText(cells[0][c]), kPartsColumns[c]);
    // Each section's title before its rows, in the name column.
    std::size_t r = 0;
    int titles = 0;
    for (const auto& line : lines) {
        const auto& row = cells[++r];
        if (!line.row) {
            ++titles;
            for (int c = 0; c < 9; ++c)
                EXPECT_EQ(cellText(row[c]), c == 1 ? kPartSectionTitles[static_cast<int>(line.section)] : "");
            continue;
        }
        const PartRow& part = *line.row;
        const std::string expected[] = {std::to_string(part.position),
                                        part.name,
                                        part.type,
                                        "",
                                        "",
                                        part.unit,
                                        quantityText(part),
                                        part.unitMass > 0 ? numberText(part.unitMass) : "",
                                        part.note};
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(cellText(row[c]), expected[c]) << r << ", " << c;
    }
    EXPECT_EQ(titles, 4);
    // The header row repeats on every sheet; no row is split between sheets.
    const auto& flags = (*table)["rowFlags"];
    EXPECT_TRUE(flags[0]["header"].get<bool>());
    for (std::size_t k = 0; k < flags.size(); ++k) {
        EXPECT_EQ(flags[k]["header"].get<bool>(), k == 0) << k;
        EXPECT_TRUE(flags[k]["cantSplit"].get<bool>()) << k;
    }
    // The form's column widths, mm.
    const auto widths = page["columnWidths"].at(0).get<std::vector<int>>();
    ASSERT_EQ(widths.size(), 9u);
    for (std::size_t c = 0; c < 9; ++c)
        EXPECT_NEAR(widths[c] * 25.4 / 1440, kPartsColumnWidthsMm[c], 0.05) << c;
    expectInscriptions(page, "17/24-АГПТ.СО");
}

// A network whose list has `rows` rows: a line of sections of as many diameters the pipe-size book
// lacks, an elbow on each, the last with the nozzle; rows = 4 (modules, hoses, nozzles, agent) + 2 per
// diameter (its pipe, its elbows) + 1 (a reducer on the first) when odd.
ObjectEntry longObject(int rows) {
    ObjectEntry e = branchedObject();
    e.zones[0].nozzleCount = 1;
    e.network->sections->clear();
    const int diameters = (rows - 4) / 2;
    std::unique_ptr<SectionRecord> top;
    SectionRecord* line = nullptr;
    for (int i = 0; i < diameters; ++i) {
        auto s = makeSection(i + 1, "x", 1 + i, 10.5 + i, {fiting(kElbow, 1 + i % 3)});
        if (i == 0 && (rows - 4) % 2 == 1)
            s->fittings->push_back(fiting(kReducer, 1));
        SectionRecord* added = s.get();
        if (!top)
            top = std::move(s);
        else
            addChild(*line, std::move(s));
        line = added;
    }
    line->fittings->push_back(fiting(kNozzleFiting, 1, 0));
    e.network->sections->push_back(std::move(top));
    return e;
}

void expectSheets(std::size_t count);

// A 47-row list as LibreOffice lays it out: A3 landscape sheets, each with the header row and its main
// inscription (form 5 on the first only), rows never split, the last row on the last sheet (no empty
// sheet after it); python-docx reads the same structure.
TEST(PartsReport, ALongListOnA3SheetsWithTheFrameTheInscriptionAndTheHeaderOnEach) {
    // 47 rows; and lists whose table ends close to the first sheet's bottom (31 to 36 rows),
    // where a paragraph after the table would start an empty sheet (one sheet up to 33 rows, two from 34).
    for (const std::size_t count : {47u, 31u, 32u, 33u, 34u, 35u, 36u}) {
        SCOPED_TRACE(count);
        expectSheets(count);
    }
}

void expectSheets(std::size_t count) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    const ObjectEntry e = longObject(static_cast<int>(count));
    const auto rows = partsList(e, state, 0);
    ASSERT_EQ(rows.size(), count);
    RecordingUi ui;
    writePartsReport(rows, inputs(), ui, (dir.path() / "long").string());
    ASSERT_TRUE(ui.texts().empty()) << ui.texts().front();
    expectInscriptions(test::readDocx(dir.path() / "long.docx")["sections"][0], "17/24-АГПТ.СО");

    const auto pdf = test::renderPdf(dir.path() / "long.docx", dir.path());
    const auto pages = test::pdfPages(pdf);
    if (count == 47)
        ASSERT_GE(pages.size(), 2u);
    std::size_t found = 0; // the rows found so far, in order
    for (std::size_t p = 1; p <= pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(pages[p - 1].width, 420 / 25.4 * 72, 1);
        EXPECT_NEAR(pages[p - 1].height, 297 / 25.4 * 72, 1);
        const std::string text = test::pdfPageText(pdf, static_cast<int>(p));
        EXPECT_NE(text.find("Наименование и техническая"), std::string::npos);
        EXPECT_NE(text.find("17/24-АГПТ.СО"), std::string::npos);
        EXPECT_EQ(text.find("Разраб.") != std::string::npos, p == 1);
        EXPECT_EQ(text.find("Листов") != std::string::npos, p == 1);
        // Every sheet carries rows of the list, in order.
        const std::size_t before = found;
        while (found < rows.size() && text.find(rows[found].name.substr(0, 30)) != std::string::npos)
            ++found;
        EXPECT_GT(found, before) << "a sheet without rows";
    }
    EXPECT_EQ(found, rows.size()) << "the last sheet ends with the last row";
}

TEST(PartsReport, TheCommandNeedsCurrentResultsAndAsksForTheFile) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    ObjectEntry e = branchedObject();
    // The refusal has to come before the dialog, so the user is not asked for a name that would
    // not be used.
    e.header.hydraulicsDone = 0;
    RecordingUi ui;
    printPartsList(e, state, inputs(), ui);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kPartsNeedHydraulics});
    EXPECT_TRUE(ui.dialogRequests.empty());

    e.header.hydraulicsDone = 1;
    ui.clear();
    printPartsList(e, state, inputs(), ui); // cancelled
    ASSERT_EQ(ui.dialogRequests.size(), 1u);
    EXPECT_EQ(ui.dialogRequests[0].filter, std::string("Документ Word|*.docx|Текстовый файл|*.txt"));
    EXPECT_TRUE(ui.texts().empty());
    // This name already ends in ".docx" and must not get the extension twice.
    ui.fileChoices.push_back(FileChoice{(dir.path() / "equipment.docx").string(), 1});
    printPartsList(e, state, inputs(), ui);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "equipment.docx"));
    // The second file type: the text form under the name with ".txt" added.
    ui.fileChoices.push_back(FileChoice{(dir.path() / "equipment").string(), kTextFileType});
    printPartsList(e, state, inputs(), ui);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "equipment.txt"));
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
}

// The text form: Windows-1251, CR LF, the heading, then the columns and one line per row separated by
// ";", a column with ";" or a quote quoted.
TEST(PartsReport, TheTextFormHoldsTheSameRows) {
    test::TempDir dir;
    AppState state = test::reportState(kAccessUser);
    setFieldText(state.fitingList.at(kElbow).name, "Угольник; 90 \"град\"");
    const ObjectEntry e = branchedObject();
    const auto rows = partsList(e, state, 0);
    RecordingUi ui;
    writePartsText(rows, inputs(), ui, (dir.path() / "equipment").string());
    EXPECT_TRUE(ui.texts().empty());
    const auto bytes = readWholeFile(dir.path() / "equipment.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find('\n'), bytes->find("\r\n") + 1);
    std::string text = fromCp1251(*bytes);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 6 + partsTableLines(rows).size());
    EXPECT_EQ(lines[0], kPartsHeading);
    EXPECT_EQ(lines[2], "Договор: № 17/24 от 21.12.2026");
    EXPECT_EQ(lines[3], "Объект: Склад, ул. Ленина, 1.");
    EXPECT_EQ(lines[5],
              "Поз.;Наименование и техническая характеристика;Тип, марка;Код;Поставщик;Ед. изм.;Кол.;"
              "Масса 1 ед., кг;Примечание");
    EXPECT_EQ(lines[6], ";Оборудование;;;;;;;");
    EXPECT_EQ(lines[7], "1;" + rows[0].name + ";" + rows[0].type + ";;;шт;3;;");
    EXPECT_EQ(lines[10], ";Трубопроводы;;;;;;;");
    EXPECT_EQ(lines[15], ";Фасонные изделия;;;;;;;");
    EXPECT_EQ(lines[16], "8;\"Угольник; 90 \"\"град\"\", Ду 20\";;;;шт;1;;");
    EXPECT_EQ(lines[22], ";Материалы;;;;;;;");
    EXPECT_EQ(lines[23], "14;Газовое огнетушащее вещество;Углекислота;;;кг;123.46;;с остатком в модулях и "
                         "трубопроводе");
    // An object without an address is named without the empty part.
    PartsReportInputs noAddress = inputs();
    noAddress.objectAddress.clear();
    EXPECT_NE(partsText(rows, noAddress).find("\nОбъект: Склад.\n"), std::string::npos);
    // A file that cannot be written is told.
    writePartsText(rows, inputs(), ui, (dir.path() / "missing" / "equipment").string());
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kFileOpenError});
}

TEST(WordPageSetup, OrientationAndColumnWidths) {
    RecordingUi ui;
    WordApplication word(ui);
    WordDocument doc = word.Documents().Add();
    EXPECT_EQ(doc.PageSetup().Orientation(), word::wdOrientPortrait);
    const double portrait = doc.PageSetup().TextWidth();
    doc.PageSetup().Orientation(word::wdOrientLandscape);
    EXPECT_EQ(doc.PageSetup().Orientation(), word::wdOrientLandscape);
    EXPECT_GT(doc.PageSetup().TextWidth(), portrait);
    // 2 is neither portrait nor landscape, and it is refused instead of being stored.
    EXPECT_THROW(doc.PageSetup().Orientation(2), VelkorError);
    WordRange end = doc.Range();
    WordTable t = end.Tables().Add(end, 1, 2);
    // The table is added after the turn to landscape, so its two columns share the landscape width
    // equally. Widths are in points, and 0.05 point is one twip.
    EXPECT_NEAR(t.Columns(1).Width(), doc.PageSetup().TextWidth() / 2, 0.05); // whole twips
    t.Columns(2).Width(100);
    EXPECT_EQ(t.Columns(2).Width(), 100);
    // Columns are numbered from 1, so 3 is the first number past a table of two.
    EXPECT_THROW(t.Columns(3), VelkorError);
    EXPECT_THROW(t.Columns(1).Width(0), VelkorError);
    word.Quit();
}

} // namespace
} // namespace velkor
