// The equipment list against sums worked out in the test from the tree, and its Word document read back
// with python-docx.
#include "reports/PartsList.h"

#include "DocxReader.h"
#include "NetworkTestSupport.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/SafeFile.h"
#include "core/UserInterface.h"
#include "reports/PartsReport.h"
#include "reports/TextReport.h"
#include "reports/WordAutomation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace velkor {
namespace {

using test::addChild;
using test::fiting;
using test::makeSection;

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
    e.header.hydraulicsDone = 1;
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.nozzleCount = 3;
    z.nozzleArea = 0.0031;
    e.zones.push_back(z);
    auto collector = makeSection(kCollectorNumber, "Коллектор", 1.5, 32, {fiting(kThroughTeeFiting, 1)});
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
    ObjectEntry e = branchedObject();
    e.header.moduleCount = 1;
    e.zones[0].nozzleCount = teeth;
    e.network->sections->clear();
    std::int32_t number = 1;
    auto top = makeSection(number++, "Участок №1", 6, 50);
    SectionRecord* line = top.get();
    const double sizes[] = {42, 36, 32, 26, 20};
    for (int i = 0; i < teeth - 1; ++i) {
        line->fittings = std::vector<FitingUse>{fiting(kThroughTeeFiting, 1)};
        addChild(*line, makeSection(number++, "x", 0.75 + 0.01 * i, 15,
                                    {fiting(kElbow, 1 + i % 2), fiting(kNozzleFiting, 1, 0)}));
        line = &addChild(*line, makeSection(number++, "x", 1.2, sizes[i * 5 / teeth]));
    }
    line->fittings = std::vector<FitingUse>{fiting(kNozzleFiting, 1, 0)};
    e.network->sections->push_back(std::move(top));
    return e;
}

// What the test counts itself, walking the tree.
struct Sums {
    std::map<double, double> lengths; // diameter mm -> m
    std::map<int, long long> fitings; // fitting position -> count, nozzles left out
    std::map<int, long long> nozzles; // zone -> count
};

void walk(const SectionRecord& s, Sums& sums) {
    sums.lengths[s.diameter] += s.length;
    if (s.fittings)
        for (const FitingUse& f : *s.fittings)
            (f.fitingIndex == 0 ? sums.nozzles[f.zoneIndex] : sums.fitings[f.fitingIndex]) += f.count;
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

std::vector<const PartRow*> rowsOf(const std::vector<PartRow>& rows, PartKind kind) {
    std::vector<const PartRow*> out;
    for (const PartRow& r : rows)
        if (r.kind == kind)
            out.push_back(&r);
    return out;
}

// The list against the test's own sums: every diameter once with its summed length (to 0.01 m), in the
// order of the pipe-size book and then the others; every fitting type with its count; the nozzles.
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
    }
    const auto fitings = rowsOf(rows, PartKind::Fiting);
    ASSERT_EQ(fitings.size(), sums.fitings.size());
    std::size_t i = 0;
    for (const auto& [position, n] : sums.fitings) {
        EXPECT_EQ(fitings[i]->bookIndex, position);
        EXPECT_EQ(fitings[i]->name, fieldText(state.fitingList.at(static_cast<std::size_t>(position)).name));
        EXPECT_EQ(fitings[i]->quantity, static_cast<double>(n));
        ++i;
    }
    const auto nozzles = rowsOf(rows, PartKind::Nozzle);
    ASSERT_EQ(nozzles.size(), sums.nozzles.size());
    i = 0;
    for (const auto& [zone, n] : sums.nozzles) {
        EXPECT_EQ(nozzles[i]->zoneIndex, zone);
        EXPECT_EQ(nozzles[i]->quantity, static_cast<double>(n));
        const ZoneRecord& z = e.zones.at(static_cast<std::size_t>(zone));
        const double area = z.nozzleArea / z.nozzleCount;
        // Both figures of the orifice from the one unrounded area, each to 0.1 of its unit.
        EXPECT_NEAR(nozzles[i]->orificeDiameter, std::sqrt(4 * area / std::numbers::pi) * 1000, 0.05 + 1e-9);
        EXPECT_NEAR(nozzles[i]->orificeArea, area * 1e6, 0.05 + 1e-9);
        ++i;
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].position, static_cast<int>(r) + 1);
}

TEST(PartsList, TheBranchedNetworkAgainstFiguresWorkedOutByHand) {
    const AppState state = test::reportState(kAccessUser);
    const ObjectEntry e = branchedObject();
    const std::vector<PartRow> rows = partsList(e, state, 0);
    expectListMatchesTheTree(e, state, rows);

    ASSERT_EQ(rows.size(), 3u + 4u + 4u + 1u);
    const PartRow& modules = rows[0];
    EXPECT_EQ(modules.kind, PartKind::Module);
    EXPECT_EQ(modules.type, fieldText(state.balonList2.at(0).name)); // carbon dioxide: a compressed gas
    EXPECT_EQ(modules.quantity, 3);
    EXPECT_EQ(modules.unit, "шт");
    const PartRow& agent = rows[1];
    EXPECT_EQ(agent.kind, PartKind::Agent);
    EXPECT_EQ(agent.type, "Углекислота");
    EXPECT_EQ(agent.unit, "кг");
    EXPECT_EQ(quantityText(agent), "123.46");
    const PartRow& hoses = rows[2];
    EXPECT_EQ(hoses.kind, PartKind::Hose);
    EXPECT_EQ(hoses.type, fieldText(state.rukavList.at(0).name));
    EXPECT_EQ(hoses.quantity, 3); // one hose per module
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
    }
    EXPECT_EQ(rows[3].name, "Труба, внутренний диаметр 20 мм");
    EXPECT_EQ(rows[6].bookIndex, -1);
    // Fittings in book order: 6 elbows, 1 through tee, 1 radial tee, 1 reducer.
    const struct {
        int position;
        double count;
    } fitings[] = {{kElbow, 6}, {kThroughTeeFiting, 1}, {kRadialTee, 1}, {kReducer, 1}};
    for (std::size_t i = 0; i < std::size(fitings); ++i) {
        EXPECT_EQ(rows[7 + i].bookIndex, fitings[i].position);
        EXPECT_EQ(rows[7 + i].quantity, fitings[i].count);
    }
    // Three nozzles of 0.0031 / 3 m2: the grid shows 0.001033; one orifice is 1033.33.. mm2, d = 36.2723..
    // mm.
    const PartRow& nozzles = rows[11];
    EXPECT_EQ(nozzles.quantity, 3);
    EXPECT_EQ(nozzles.nozzleArea, 0.001033);
    EXPECT_EQ(nozzles.orificeArea, 1033.3);
    EXPECT_EQ(nozzles.orificeDiameter, 36.3);
    EXPECT_EQ(nozzles.name, "Насадка, зона «Зона 1»: площадь отверстия 1033.3 кв.мм, эквивалентный "
                            "диаметр отверстия 36.3 мм");
    EXPECT_EQ(nozzles.note, "");
}

TEST(PartsList, CombsOfSeveralSizesAgainstTheTree) {
    const AppState state = test::reportState(kAccessUser);
    for (const int teeth : {2, 7, 30}) {
        SCOPED_TRACE(teeth);
        const ObjectEntry e = combObject(teeth);
        const std::vector<PartRow> rows = partsList(e, state, 0);
        expectListMatchesTheTree(e, state, rows);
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
    EXPECT_EQ(nozzles[0]->note, "в зоне задано насадков: 4");
    EXPECT_EQ(nozzles[1]->zoneIndex, 3);
    EXPECT_EQ(nozzles[1]->name, "Насадка, зона №4");
    EXPECT_EQ(nozzles[1]->note, "зоны нет в объекте");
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
    EXPECT_THROW(partsList(e, state, 99), VelkorError);
    e.network->rukavIndex = -1;
    EXPECT_THROW(partsList(e, state, 0), VelkorError);
    e.network.reset();
    EXPECT_THROW(partsList(e, state, 0), VelkorError);
}

PartsReportInputs inputs() {
    return {0, "17/24", "21.12.2026", "Склад", "ул. Ленина, 1"};
}

std::string cellText(const nlohmann::json& cell) {
    std::string text;
    for (const auto& p : cell) {
        if (!text.empty())
            text += "\n";
        text += p.at("text").get<std::string>();
    }
    return text;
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
    EXPECT_EQ(page["orientation"], "LANDSCAPE");
    EXPECT_GT(page["pageWidth"].get<long>(), page["pageHeight"].get<long>());

    const auto& body = test::bodyOf(docx);
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(body[0]["text"], kPartsHeading);
    EXPECT_EQ(body[0]["align"], "CENTER");
    EXPECT_EQ(body[2]["text"], "Договор: № 17/24 от 21.12.2026");
    EXPECT_EQ(body[2]["align"], "LEFT");
    EXPECT_EQ(body[3]["text"], "Объект: Склад, ул. Ленина, 1.");
    const nlohmann::json* table = nullptr;
    for (const auto& block : body)
        if (block["type"] == "table")
            table = &block;
    ASSERT_TRUE(table);
    ASSERT_EQ((*table)["columns"], 9);
    ASSERT_EQ((*table)["rows"], static_cast<int>(rows.size()) + 1);
    const auto& cells = (*table)["cells"];
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(cellText(cells[0][c]), kPartsColumns[c]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = cells[r + 1];
        const std::string expected[] = {std::to_string(rows[r].position),
                                        rows[r].name,
                                        rows[r].type,
                                        "",
                                        "",
                                        rows[r].unit,
                                        quantityText(rows[r]),
                                        "",
                                        rows[r].note};
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(cellText(row[c]), expected[c]) << r << ", " << c;
    }
    // The columns fill the text width of the landscape page, the name column the widest.
    const auto widths = page["columnWidths"].at(0).get<std::vector<int>>();
    ASSERT_EQ(widths.size(), 9u);
    int sum = 0;
    for (const int w : widths)
        sum += w;
    EXPECT_NEAR(sum, 16838 - 1701 - 850, 9);
    EXPECT_EQ(*std::max_element(widths.begin(), widths.end()), widths[1]);
}

TEST(PartsReport, TheCommandNeedsCurrentResultsAndAsksForTheFile) {
    test::TempDir dir;
    const AppState state = test::reportState(kAccessUser);
    ObjectEntry e = branchedObject();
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
    ASSERT_EQ(lines.size(), 6 + rows.size());
    EXPECT_EQ(lines[0], kPartsHeading);
    EXPECT_EQ(lines[2], "Договор: № 17/24 от 21.12.2026");
    EXPECT_EQ(lines[3], "Объект: Склад, ул. Ленина, 1.");
    EXPECT_EQ(lines[5],
              "Поз.;Наименование и техническая характеристика;Тип, марка;Код;Поставщик;Ед. изм.;Кол.;"
              "Масса ед., кг;Примечание");
    EXPECT_EQ(lines[6], "1;" + rows[0].name + ";" + rows[0].type + ";;;шт;3;;");
    EXPECT_EQ(lines[7], "2;Газовое огнетушащее вещество;Углекислота;;;кг;123.46;;с остатком в модулях и "
                        "трубопроводе");
    EXPECT_EQ(lines[13], "8;\"Угольник; 90 \"\"град\"\"\";;;;шт;6;;");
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
    EXPECT_THROW(doc.PageSetup().Orientation(2), VelkorError);
    WordRange end = doc.Range();
    WordTable t = end.Tables().Add(end, 1, 2);
    EXPECT_NEAR(t.Columns(1).Width(), doc.PageSetup().TextWidth() / 2, 0.05); // whole twips
    t.Columns(2).Width(100);
    EXPECT_EQ(t.Columns(2).Width(), 100);
    EXPECT_THROW(t.Columns(3), VelkorError);
    EXPECT_THROW(t.Columns(1).Width(0), VelkorError);
    word.Quit();
}

} // namespace
} // namespace velkor
