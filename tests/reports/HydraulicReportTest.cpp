/*
 * Checks the Word form of the hydraulic report: it is written from fixture objects, read back from
 * the saved .docx as JSON and compared with literal texts. The JSON body is a flat list of
 * paragraphs and tables; outline() gives its order, tables() and cells() take out the tables, and
 * two more helpers check borders and formatting. Errors in the writer reach the tests as messages
 * in the recording UI, so the tests look there as well as in the temporary directory. The last
 * tests drive the print command, which asks for a file, then refreshes the nozzle characteristics,
 * then writes the chosen type.
 */
#include "reports/HydraulicReport.h"

#include "DocxReader.h"
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "core/ListIndex.h"
#include "core/SafeFile.h"
#include "core/Today.h"
#include "core/UserInterface.h"
#include "reports/ResultFigures.h"
#include "reports/TextReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velkor {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Cells = std::vector<std::vector<std::string>>;

// A body item in short: a paragraph as its text, a table as "[table]".
std::vector<std::string> outline(const json& body) {
    std::vector<std::string> out;
    // Whatever is not a paragraph counts as a table, so there is one entry per body item and the
    // indices match those of the body.
    for (const auto& item : body)
        out.push_back(item.at("type") == "p" ? item.at("text").get<std::string>() : std::string("[table]"));
    return out;
}

// The texts of a table's cells, the paragraphs of a cell joined by "\n".
Cells cells(const json& table) {
    Cells out;
    for (const auto& row : table.at("cells")) {
        // The row is opened before its cells are read, so a row without cells still appears, as an
        // empty vector.
        out.emplace_back();
        for (const auto& cell : row) {
            std::string text;
            // The separator goes before each paragraph but the first, which keeps empty paragraphs
            // visible: a cell of "" and "\t\t\t30" becomes "\n\t\t\t30".
            for (std::size_t i = 0; i < cell.size(); ++i)
                text += (i ? "\n" : "") + cell[i].at("text").get<std::string>();
            out.back().push_back(text);
        }
    }
    return out;
}

// Returns copies, so a caller may pass a temporary body, as tables(write(...)) does. Body order is
// kept: 0 is the characteristics, 1 the nozzle table and 2 the nozzle areas, as long as the object
// has a network.
std::vector<json> tables(const json& body) {
    std::vector<json> out;
    for (const auto& item : body)
        if (item.at("type") == "table")
            out.push_back(item);
    return out;
}

// The frame and the inner grid are compared separately because the report's data tables have a
// double frame around single lines, while the characteristics table has "nil" for both.
void expectBorders(const json& table, const std::string& inside, const std::string& outside) {
    for (const char* side : {"top", "left", "bottom", "right"})
        EXPECT_EQ(table.at("borders").at(side), outside) << side;
    for (const char* side : {"insideH", "insideV"})
        EXPECT_EQ(table.at("borders").at(side), inside) << side;
}

// Every paragraph, in the body and in the cells, is left-aligned in Times New Roman: each block of the
// report formats the whole document, and the last one is left-aligned.
void expectFormatting(const json& body) {
    // A paragraph without runs passes the font check, as it has no run to carry a font; its
    // alignment is still checked.
    auto check = [](const json& p) {
        EXPECT_EQ(p.at("align"), "LEFT") << p.dump();
        for (const auto& r : p.at("runs"))
            EXPECT_EQ(r.at("font"), "Times New Roman") << p.dump();
    };
    for (const auto& item : body) {
        if (item.at("type") == "p") {
            check(item);
            continue;
        }
        for (const auto& row : item.at("cells"))
            for (const auto& cell : row)
                for (const auto& p : cell)
                    check(p);
    }
}

// Just the flow heading depends on the access level; the other lines belong to the object of
// test::reportObject(). The date is worked out at the call, so the expectation is not tied to one
// day. The list has 24 items and other tests rely on their positions: 11 is the flow heading, 12
// the nozzle table, 19 and 20 the residue and the pipe share.
std::vector<std::string> expectedOutline(const std::string& flowHeading) {
    return {"\t\t\tПРОГРАММА   ГАЗ  ТОРН", "", "\t\tРЕЗУЛЬТАТЫ ГИДРАВЛИЧЕСКОГО РАСЧЕТА.", "",
            "Объект: : Склад, ул. Ленина, 1.", "Дата проведения расчета:  " + todayShortDate(), "",
            "ХАРАКТЕРИСТИКА  УСТАНОВКИ ГАЗОВОГО ПОЖАРОТУШЕНИЯ", "", "[table]", "", flowHeading, "[table]", "",
            "", "Площадь отверстий насадка", "[table]", "", "",
            "Остаток ГОТВ в трубопроводе, кг\t\t\t\t\t\t\t6.251",
            "Объем трубопроводов от объема жидкой фазы ГОТВ составляет, %\t\t41.7",
            // The schematic's page: the heading after the page break, the picture's paragraph.
            "\nСхема трубопроводной разводки", "", ""};
}

// A leading "\n" stands for an empty first paragraph in the value cell. The nozzle count has two
// paragraphs on both sides, so the 3 is level with the zone's name and bare tabs are level with
// the label. The two delivery times keep the ratio 0.95: 20 s for the whole mass, 19 s for 95% of
// it.
const Cells kCharacteristics = {
    {"Наименование  ГОТВ", "\t\t\tУглекислота"},
    {"Расчетная масса ГОТВ Мг, кг", "\t\t\t12.4"},
    {"Масса ГОТВ для создания  огнетушащей концентрации (Мр), кг", "\n\t\t\t30"},
    {"Объём трубопроводной разводки установки, куб.м", "\n\t\t\t0.0125"},
    {"Тип модуля", "\t\t\tМПА-80"},
    {"Количество модулей, шт", "\t\t\t2"},
    {"Количество насадков, шт\n    Зона 1", "\t\t\t\n\t\t\t3"},
    {"Время подачи 95% массы ГОТВ, с ", "\t\t\t19"},
    {"Время подачи 100% массы ГОТВ для создания огнетушащей концентрации, с", "\n\t\t\t20"},
};
const Cells kArea = {{"Рассматриваемый объем", "Площадь отверстий насадка, кв.м"}, {"Зона 1", "0.001034"}};

// googletest builds a new fixture object for each test, so no files, messages or queued file
// choices carry over from one test to the next.
class HydraulicReport : public ::testing::Test {
protected:
    // Passes a name without an extension and reads the same name with ".docx", which the writer
    // adds. The level goes into the application state and decides whether pressures are printed.
    json write(const ObjectEntry& e, int level) {
        writeHydraulicReport(e, test::reportState(level), "МПА-80", ui, (dir / "hydraulics").string());
        return test::bodyOf(test::readDocx(dir / "hydraulics.docx"));
    }
    test::TempDir dir;
    RecordingUi ui;
};

TEST_F(HydraulicReport, AdministratorGetsPressuresInFiveColumns) {
    const json body = write(test::reportObject(), kAccessAdmin);
    // The writer turns its errors into messages, so this is checked first: a message here explains
    // any mismatch below.
    EXPECT_TRUE(ui.texts().empty());
    EXPECT_THAT(outline(body),
                ElementsAreArray(expectedOutline(" Расход через насадки и давление перед насадками")));
    expectFormatting(body);
    const auto t = tables(body);
    // ASSERT, not EXPECT: with fewer tables the indexing below would run past the end of the
    // vector.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_THAT(cells(t[0]), ElementsAreArray(kCharacteristics));
    expectBorders(t[0], "nil", "nil");
    EXPECT_THAT(cells(t[1]), ElementsAreArray(Cells{
                                 {"Участок, на котором расположен насадок", "Зона подачи ГОТВ",
                                  "Расход ГОТВ через насадки, кг", "Давление перед насадками,МПа",
                                  "Неравномерность расхода ГОТВ через насадки, %"},
                                 {"Участок 1", "Зона 1", "10", "5.1", "-0.1"},
                                 {"Участок 2", "Зона 1", "10", "9.6", "0"},
                                 {"Участок 4", "Зона 1", "10", "18.6", "0.1"},
                             }));
    expectBorders(t[1], "single", "double");
    EXPECT_THAT(cells(t[2]), ElementsAreArray(kArea));
    expectBorders(t[2], "single", "double");
}

// The same object as for the administrator. The pressure column and its mention in the heading
// disappear, while the flows and the unevenness stay as they were.
TEST_F(HydraulicReport, UserGetsFourColumnsAndTheShortHeading) {
    const json body = write(test::reportObject(), kAccessUser);
    EXPECT_TRUE(ui.texts().empty());
    EXPECT_THAT(outline(body), ElementsAreArray(expectedOutline(" Расход через насадки")));
    const auto t = tables(body);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_THAT(cells(t[1]),
                ElementsAreArray(Cells{
                    {"Участок, на котором расположен насадок", "Зона подачи ГОТВ",
                     "Расход ГОТВ через насадки, кг", "Неравномерность расхода ГОТВ через насадки, %"},
                    {"Участок 1", "Зона 1", "10", "-0.1"},
                    {"Участок 2", "Зона 1", "10", "0"},
                    {"Участок 4", "Зона 1", "10", "0.1"},
                }));
}

// The nozzle table gets a row for each nozzle of the network, but the row of a nozzle outside the
// first zone stays blank. Here four nozzles and the heading make 5 rows, and the last one, index
// 4, is empty. The area table behaves alike for the second zone.
TEST_F(HydraulicReport, RowsOfOtherZonesLeaveEmptyTableRows) {
    ObjectEntry e = test::reportObject();
    // Pushing an element of the same vector is allowed: push_back copies it correctly even when
    // the storage has to grow.
    e.zones.push_back(e.zones[0]);
    auto extra = test::section(5, "Участок 5");
    extra->fittings = std::vector<FitingUse>{test::nozzle(1, 3e5)};
    e.network->sections->push_back(std::move(extra));
    const auto t = tables(write(e, kAccessUser));
    ASSERT_EQ(t.size(), 3u);
    ASSERT_EQ(t[1].at("rows"), 5);
    EXPECT_THAT(cells(t[1])[4], ElementsAre("", "", "", ""));
    EXPECT_EQ(t[2].at("rows"), 3) << "one row per zone, and the heading";
    EXPECT_THAT(cells(t[2])[2], ElementsAre("", ""));
}

// The same figures as the text report's, worked out by hand (see the fixture), rounded half away from
// zero to one decimal: 46.598.. prints 46.6 where the text report prints 46.599, 9.0327.. prints 9.
TEST_F(HydraulicReport, TheFiguresOfAnObjectWorkedOutByHand) {
    writeHydraulicReport(test::fewerRowsObject(), test::cubicAgentState(kAccessAdmin), "МПА-100", ui,
                         (dir / "hand").string());
    EXPECT_TRUE(ui.texts().empty());
    const json body = test::bodyOf(test::readDocx(dir / "hand.docx"));
    const auto t = tables(body);
    ASSERT_EQ(t.size(), 3u);
    // Rounding to one decimal does not apply to each figure: 87.65, 0.03456, 0.001973 and 16.175
    // keep their further digits. The times again keep the ratio 0.95: 58.7 × 0.95 = 55.77, printed
    // as 55.8.
    EXPECT_THAT(cells(t[0]),
                ElementsAreArray(Cells{
                    {"Наименование  ГОТВ", "\t\t\tУглекислота"},
                    {"Расчетная масса ГОТВ Мг, кг", "\t\t\t123.5"},
                    {"Масса ГОТВ для создания  огнетушащей концентрации (Мр), кг", "\n\t\t\t87.65"},
                    {"Объём трубопроводной разводки установки, куб.м", "\n\t\t\t0.03456"},
                    {"Тип модуля", "\t\t\tМПА-100"},
                    {"Количество модулей, шт", "\t\t\t5"},
                    {"Количество насадков, шт\n    Хранилище", "\t\t\t\n\t\t\t4"},
                    {"Время подачи 95% массы ГОТВ, с ", "\t\t\t55.8"},
                    {"Время подачи 100% массы ГОТВ для создания огнетушащей концентрации, с", "\n\t\t\t58.7"},
                }));
    // Two rows here against a nozzle count of 4 in the first table: the printed count is not the
    // number of rows.
    EXPECT_THAT(cells(t[1]), ElementsAreArray(Cells{
                                 {"Участок, на котором расположен насадок", "Зона подачи ГОТВ",
                                  "Расход ГОТВ через насадки, кг", "Давление перед насадками,МПа",
                                  "Неравномерность расхода ГОТВ через насадки, %"},
                                 {"Участок 1", "Хранилище", "46.6", "3.4", "-112.7"},
                                 {"Участок 2", "Хранилище", "41.1", "9", "-87.3"},
                             }));
    EXPECT_THAT(cells(t[2]),
                ElementsAreArray(Cells{{"Рассматриваемый объем", "Площадь отверстий насадка, кв.м"},
                                       {"Хранилище", "0.001973"}}));
    ASSERT_FALSE(body.empty());
    // Counted from the end, past the pipe share and the three items of the schematic's page: with
    // 24 items this is index 19.
    EXPECT_EQ(body[body.size() - 5].at("text"), "Остаток ГОТВ в трубопроводе, кг\t\t\t\t\t\t\t16.175");
    EXPECT_EQ(body[body.size() - 4].at("text"),
              "Объем трубопроводов от объема жидкой фазы ГОТВ составляет, %\t\t39.5");
}

TEST_F(HydraulicReport, ANetworkWithoutNozzlesHasNoNozzleTableButTheHeading) {
    ObjectEntry e = test::reportObject();
    e.network.reset();
    const json body = write(e, kAccessUser);
    EXPECT_TRUE(ui.texts().empty());
    std::vector<std::string> expected = expectedOutline(" Расход через насадки");
    // Index 12 directly follows the flow heading, which stays in the report although its table is
    // gone. A paragraph added earlier in the report would shift this index.
    expected.erase(expected.begin() + 12); // the nozzle table
    expected.resize(expected.size() - 3);  // without a network, no schematic page
    // One empty paragraph still closes the document, so the 24 items become 23, then 20, then 21.
    expected.push_back("");
    EXPECT_THAT(outline(body), ElementsAreArray(expected));
}

TEST_F(HydraulicReport, WithoutZoneMassThePipeShareFailsAndNothingIsSaved) {
    ObjectEntry zeroMass = test::reportObject();
    // The pipe share is a percentage of a volume that rests on the zone mass, so a mass of zero
    // and a missing zone both end in a division by zero.
    zeroMass.zones[0].mass = 0;
    ObjectEntry noZones = test::reportObject();
    noZones.zones.clear();
    // The network goes too, because nozzles that name a zone no longer in the list would bring up
    // the index error of the next test instead.
    noZones.network.reset();
    for (const ObjectEntry* e : {&zeroMass, &noZones})
        writeHydraulicReport(*e, test::reportState(kAccessAdmin), "МПА-80", ui, (dir / "h").string());
    // ElementsAre fixes the number of messages as well: one per object, with no further error
    // after it.
    EXPECT_THAT(ui.texts(), ElementsAre(kDivisionByZero, kDivisionByZero));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing is saved before SaveAs";
}

TEST_F(HydraulicReport, ANozzleOfAMissingZoneIsReportedAndNothingIsSaved) {
    ObjectEntry e = test::reportObject();
    // The object has one zone, so index 3 is out of range. The message carries the list's name and
    // the bad index.
    e.network->sections->front()->fittings->at(1).zoneIndex = 3;
    writeHydraulicReport(e, test::reportState(kAccessUser), "МПА-80", ui, (dir / "h").string());
    EXPECT_THAT(ui.texts(), ElementsAre(listIndexMessage(kZoneListName, 3)));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(HydraulicReport, PrintCancelledDoesNothing) {
    ObjectEntry e = test::reportObject();
    // No file choice is queued, so the dialog counts as cancelled. The bad index acts as a trap: a
    // refresh made before the dialog would throw, as the last test shows.
    e.network->rukavIndex = 99; // a refresh of the characteristics would fail
    printHydraulicResults(e, test::reportState(kAccessUser), {0, "МПА-80", {}, {}, {}}, ui);
    ASSERT_EQ(ui.events.size(), 1u);
    EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::SaveDialog);
    EXPECT_EQ(ui.dialogRequests[0].filter, "Документ Word|*.docx|Текстовый файл|*.txt");
    EXPECT_EQ(e.network->sections->front()->fittings->at(1).characteristic, 1e5);
}

TEST_F(HydraulicReport, PrintRefreshesTheCharacteristicsAndWritesTheChosenType) {
    test::CurrentDir cwd(dir.path());
    ObjectEntry e = test::reportObject();
    const AppState state = test::reportState(kAccessUser);
    // Choices are used up in order, one per dialog: the first call writes text, the second Word,
    // which is type 1 in the filter. Neither name has an extension; the writers add it.
    ui.fileChoices.push_back(FileChoice{(dir / "as-text").string(), kTextFileType});
    ui.fileChoices.push_back(FileChoice{(dir / "as-word").string(), 1});
    printHydraulicResults(e, state, {0, "МПА-80", {}, {}, {}}, ui);
    printHydraulicResults(e, state, {0, "МПА-80", {}, {}, {}}, ui);
    EXPECT_EQ(std::filesystem::path(ui.dialogRequests.at(0).initialDir), std::filesystem::current_path());
    // 1e5 is the value the fixture gives this nozzle, still in place after a cancelled print.
    EXPECT_NE(e.network->sections->front()->fittings->at(1).characteristic, 1e5) << "refreshed";
    EXPECT_TRUE(std::filesystem::exists(dir / "as-text.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "as-text.docx"));
    ASSERT_TRUE(std::filesystem::exists(dir / "as-word.docx"));
    EXPECT_EQ(tables(test::bodyOf(test::readDocx(dir / "as-word.docx"))).size(), 3u);
}

TEST_F(HydraulicReport, AFailedRefreshEndsTheCommandBeforeAnyReport) {
    ObjectEntry e = test::reportObject();
    e.network->rukavIndex = 99;
    // With a choice queued the command gets past the dialog and reaches the refresh. That error is
    // thrown to the caller, unlike the writer's own errors, which become messages.
    ui.fileChoices.push_back(FileChoice{(dir / "h").string(), 1});
    EXPECT_THROW(printHydraulicResults(e, test::reportState(kAccessUser), {0, "МПА-80", {}, {}, {}}, ui),
                 VelkorError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace velkor
