/*
 * Drives the model of the object editor through its public calls, without a window, and compares
 * box texts, working copy and recorded messages with figures worked out by hand. The usual path is
 * open, typing through setText, calculateMass, then save and takeResult, or close. The model reads
 * the lists in AppState and reports through RecordingUi, so a test changes a list before opening
 * and reads the messages afterwards. A mass calculation needs an opened object and fills the zone,
 * the network and the result boxes; later edits then either keep those results or make them stale.
 * Tests that need a model build a fresh one, so no state passes between them.
 */
#include "editor/ObjectEditorModel.h"

#include "EditorTestSupport.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "editor/OpeningGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velkor {
namespace {

using test::factoryState;
using test::kToday;
using test::typeNewObject;

// Absolute tolerance for masses and other figures of ordinary size, such as 1.05 x 48.1 = 50.505.
// Nozzle areas lie near 0.0002 and are compared with the tighter 1e-12 or 1e-15.
constexpr double kTol = 1e-9;

// A stored object as the editor saved it after a calculation: valid results, a zone, no network.
ObjectEntry storedObject() {
    ObjectEntry e;
    setFieldText(e.header.contractNo, "17/24");
    setFieldText(e.header.contractDate, "05.03.2024");
    setFieldText(e.header.customer, "ООО \"Заказчик\"");
    setFieldText(e.header.objectName, "Склад");
    setFieldText(e.header.objectAddress, "ул. Лесная, 5");
    // The index counts from 0, so this is the third agent, the one a new object also starts with.
    // The module index below is read in the list that belongs to this agent: 1 gives
    // 2ЛТ(150-40-12).
    e.header.agentIndex = 2;
    e.header.moduleIndex = 1;
    e.header.tMin = -40;
    e.header.t0 = 50;
    e.header.altitude = 150;
    e.header.pipeVolume = 0.00005; // numberText would show 5E-5, which the filter cannot keep
    // The flags and results from here on are nonzero, so a test can tell a value cleared by the
    // opening from one that was not there at all.
    e.header.massDone = 1;
    e.header.hydraulicsDone = 1;
    e.header.totalMass = 123.456;
    e.header.moduleCount = 3;
    e.header.pipeResidue = 1.75;
    e.header.fillRatio = 0.68;
    e.header.dischargeTimeNorm = 45.5;
    e.header.agentReducedFlow = 11500;
    e.header.massConcentrationNorm = 0.637;
    // The braces zero the fields not set below. The group stays 0, which the grid shows as an
    // empty text.
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.length = 12.34567;
    z.width = 4;
    z.height = 3.2;
    z.mass = 100;
    z.nozzleArea = 0.000216; // 7.2E-5 per nozzle
    z.nozzleCount = 3;
    z.dischargeTime = 29.96;
    e.zones.push_back(z);
    return e;
}

// The order of the members matters: they are built in the order of declaration, and the model is
// constructed from the state and the interface. Declared first, it would receive objects that do
// not exist yet.
struct Editor {
    AppState state = factoryState();
    RecordingUi ui;
    ObjectEditorModel model{state, ui};
};

TEST(EditorOpening, NewObjectStartsWithTheDefaults) {
    Editor e;
    // A null source means a new object. The date is passed in, so the expected texts do not depend
    // on the day of the run.
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    const ObjectEditorModel& m = e.model;
    EXPECT_TRUE(m.ready());
    EXPECT_FALSE(m.loading());
    EXPECT_FALSE(m.modified());
    EXPECT_EQ(m.currentTab(), EditorTab::Contract);
    EXPECT_EQ(m.contractDate(), kToday);
    EXPECT_EQ(m.agentPosition(), 2);
    EXPECT_EQ(m.workingCopy().header.agentIndex, 2);
    EXPECT_EQ(m.moduleItems().size(), 8u); // the compressed-gas modules of carbon dioxide
    EXPECT_EQ(m.modulePosition(), 0);
    EXPECT_EQ(m.moduleText(), "2ЛТ(150-25-12)");
    // Result boxes and the discharge time start empty, not as 0, while numeric inputs start with a
    // readable number. An empty result box therefore means that there is no valid result.
    const std::pair<EditorBox, const char*> boxes[] = {
        {EditorBox::ContractNo, ""},    {EditorBox::PipeVolume, "0"}, {EditorBox::Altitude, "0"},
        {EditorBox::Tmin, "0"},         {EditorBox::T0, "20"},        {EditorBox::Concentration, "6"},
        {EditorBox::DischargeTime, ""}, {EditorBox::ZoneName, ""},    {EditorBox::ZoneLength, "0"},
        {EditorBox::ZoneWidth, "0"},    {EditorBox::ZoneHeight, "0"}, {EditorBox::ZoneNozzleCount, "1"},
        {EditorBox::TotalMass, ""},     {EditorBox::ModuleCount, ""}, {EditorBox::FillRatio, ""},
        {EditorBox::PipeResidue, ""},
    };
    // The number of the box goes into the failure text, because a failed comparison would
    // otherwise report the same source line for whichever row it was.
    for (const auto& [box, text] : boxes)
        EXPECT_EQ(m.text(box), text) << static_cast<int>(box);
    EXPECT_TRUE(m.massCalcButtonVisible());
    EXPECT_FALSE(m.resultsEnabled());
    EXPECT_FALSE(m.sectionsTabVisible());
    EXPECT_TRUE(m.automaticMode());
    EXPECT_TRUE(m.workingCopy().zones.empty());
    EXPECT_FALSE(m.workingCopy().network);
    EXPECT_EQ(m.zoneGridRow(), ZoneGridRow{});
    EXPECT_TRUE(e.ui.texts().empty());
}

TEST(EditorOpening, StoredResultsOpenStaleAndSaveAsZero) {
    Editor e;
    // Passing a const object shows that the model works on its own copy; the checks further down
    // confirm that the source keeps its mass and its flag.
    const ObjectEntry source = storedObject();
    ASSERT_TRUE(e.model.open(&source, kToday));
    const ObjectEditorModel& m = e.model;
    EXPECT_EQ(m.text(EditorBox::TotalMass), "");
    EXPECT_EQ(m.text(EditorBox::ModuleCount), "");
    EXPECT_FALSE(m.sectionsTabVisible());
    EXPECT_EQ(m.workingCopy().header.massDone, 0);
    EXPECT_EQ(m.workingCopy().header.hydraulicsDone, 0);
    EXPECT_EQ(m.workingCopy().header.moduleCount, 0);
    // The zone itself survives the opening with its inputs; its computed mass is what gets
    // cleared.
    EXPECT_EQ(m.workingCopy().zones[0].mass, 0.0);
    EXPECT_EQ(m.contractDate(), (CalendarDate{5, 3, 2024}));
    EXPECT_EQ(m.moduleText(), "2ЛТ(150-40-12)");
    EXPECT_EQ(m.text(EditorBox::Tmin), "-40");
    EXPECT_EQ(m.text(EditorBox::DischargeTime), "45.5");
    EXPECT_TRUE(e.ui.texts().empty()); // no filter complained while the boxes were filled
    // The source is never changed.
    EXPECT_EQ(source.header.massDone, 1);
    EXPECT_EQ(source.zones[0].mass, 100.0);

    ASSERT_TRUE(e.model.save());
    // The result exists after a successful save and is then taken out of the model. The ASSERT
    // below stops the test before an absent result could be dereferenced.
    auto result = e.model.takeResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->header.totalMass, 0.0);
    EXPECT_EQ(result->header.moduleCount, 0);
    EXPECT_EQ(result->header.pipeResidue, 0.0);
    EXPECT_EQ(result->header.fillRatio, 0.0);
    EXPECT_EQ(result->header.massDone, 0);
    // Every input shown in a box reads back as itself.
    EXPECT_EQ(result->header.pipeVolume, source.header.pipeVolume);
    EXPECT_EQ(result->header.dischargeTimeNorm, source.header.dischargeTimeNorm);
    EXPECT_EQ(result->header.massConcentrationNorm, source.header.massConcentrationNorm);
    EXPECT_EQ(result->header.tMin, -40);
    EXPECT_EQ(result->header.t0, 50);
    EXPECT_EQ(result->header.altitude, 150);
    EXPECT_STREQ(result->header.contractDate, "05.03.2024");
}

TEST(EditorOpening, ReopeningStartsAfresh) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    // The first pass leaves traces in several places: box texts, a zone, a network with its tree
    // and a changed mode. The second opening of the same model has to reset them together.
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    e.model.setAutomaticMode(false);
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    EXPECT_EQ(e.model.text(EditorBox::DischargeTime), "");
    EXPECT_EQ(e.model.text(EditorBox::ContractNo), "");
    EXPECT_TRUE(e.model.automaticMode());
    EXPECT_TRUE(e.model.massCalcButtonVisible());
    EXPECT_TRUE(e.model.workingCopy().zones.empty());
    // The calculation of the first pass gave the tree its rows, so an empty tree shows that the
    // opening clears the network tab and not just the working copy.
    EXPECT_TRUE(e.model.networkTab().nodes().empty());
}

TEST(EditorOpening, StoredValuesShowAsTextsTheirFiltersKeep) {
    Editor e;
    const ObjectEntry source = storedObject();
    ASSERT_TRUE(e.model.open(&source, kToday));
    EXPECT_EQ(e.model.text(EditorBox::PipeVolume), "0.00005");
    // Eight characters, although text typed into this box is cut at six. The limit does not
    // shorten a stored value shown by the opening, so the full number survives a later save.
    EXPECT_EQ(e.model.text(EditorBox::ZoneLength), "12.34567");
    EXPECT_EQ(e.model.text(EditorBox::ZoneHeight), "3.2");
    EXPECT_EQ(readDecimal(e.model.text(EditorBox::ZoneLength)), 12.34567);
    // The record holds the area of all nozzles of the zone, the grid the area of one: 0.000216 / 3
    // = 0.000072, written without an exponent.
    EXPECT_EQ(e.model.zoneGridRow().nozzleArea, "0.000072");
    EXPECT_EQ(e.model.zoneGridRow().nozzleCount, "3");
    // The stored 29.96 s is rounded for display; the grid does not show the exact time.
    EXPECT_EQ(e.model.zoneGridRow().dischargeTime, "30");
    EXPECT_EQ(e.model.zoneGridRow().group, "");
}

TEST(EditorOpening, UnreadableDateRefusesToOpen) {
    // One date for each way to fail: empty, a day the month does not have, a missing year, letters
    // in place of digits, and month 13.
    const char* dates[] = {"", "31.02.2024", "5.3", "aa.bb.cccc", "05.13.2024"};
    for (const char* date : dates) {
        Editor e;
        ObjectEntry source = storedObject();
        setFieldText(source.header.contractDate, date);
        EXPECT_FALSE(e.model.open(&source, kToday)) << date;
        // A refused opening leaves no opening guard set.
        EXPECT_FALSE(e.model.openingGuard());
        const auto texts = e.ui.texts();
        // An ASSERT, because the next two lines index the list. The first message names the date
        // as it was stored, the second says that the form could not be opened.
        ASSERT_EQ(texts.size(), 2u) << date;
        EXPECT_EQ(texts[0], std::string("'") + date + "' - недопустимая дата");
        EXPECT_EQ(texts[1], "Ошибка открытия формы \"Объект\" !");
    }
    // The leap year decides: 29 February exists in 2024 and not in 2023, so the parser checks the
    // day against the calendar and not just against 31. An unreadable date comes back as an empty
    // optional.
    EXPECT_EQ(parseContractDate("29.02.2024"), (CalendarDate{29, 2, 2024}));
    EXPECT_FALSE(parseContractDate("29.02.2023"));
    EXPECT_EQ(contractDateText({5, 3, 2024}), "05.03.2024");
}

// Two outcomes are kept apart here. A bad agent, fitting, hose or zone index stops the opening
// with a message that names the list and the index, while a bad module index still opens and is
// reported by the calculation.
TEST(EditorOpening, IndexesOutsideTheirListsGiveTheListMessage) {
    {
        Editor e;
        ObjectEntry source = storedObject();
        source.header.agentIndex = 7;
        EXPECT_FALSE(e.model.open(&source, kToday));
        // at() throws when no message was recorded, so the test fails cleanly where plain indexing
        // would read past the end of the list.
        EXPECT_EQ(e.ui.texts().at(0), listIndexMessage(kAgentListName, 7));
    }
    {
        // A module type outside the list shows no type; the calculation then says so.
        Editor e;
        ObjectEntry source = storedObject();
        source.header.moduleIndex = 99;
        ASSERT_TRUE(e.model.open(&source, kToday));
        // Position -1 means that nothing is chosen. The stored 99 is not moved to a neighbouring
        // module, which would silently change the type.
        EXPECT_EQ(e.model.modulePosition(), -1);
        EXPECT_EQ(e.model.moduleText(), "");
        EXPECT_FALSE(e.model.calculateMass());
        EXPECT_EQ(e.ui.texts().back(), kNoModuleTypeMessage);
        EXPECT_FALSE(e.model.resultsEnabled());
    }
    {
        // A nozzle of a fitting type outside the fitting list cannot be shown in the tree.
        Editor e;
        ObjectEntry source = storedObject();
        source.network = std::make_unique<BatareyRecord>();
        // The list of sections is itself optional; emplace makes it present and empty, and without
        // it there would be nothing to push the section into.
        source.network->sections.emplace();
        auto s = std::make_unique<SectionRecord>();
        s->number = 1;
        // The first value is the fitting type and the third the zone index. Zone 0 exists in the
        // stored object, so the type 99 is what gets refused.
        s->fittings = std::vector<FitingUse>{FitingUse{99, 1, 0, {}, 0}};
        source.network->sections->push_back(std::move(s));
        EXPECT_FALSE(e.model.open(&source, kToday));
        EXPECT_EQ(e.ui.texts().at(0), listIndexMessage(kFitingListName, 99));
    }
    {
        // A hose or a nozzle zone outside its list cannot be shown in the tree either.
        struct Case {
            std::int32_t rukavIndex;
            std::int32_t zoneIndex;
            std::string message;
        };
        // The stored object has one zone, so index 1 is just past the end of the list, and -7 lies
        // before it. A hose index of -1 is not refused, which lets the last two rows reach the
        // zone check.
        const Case cases[] = {{6, 0, listIndexMessage(kHoseListName, 6)},
                              {-1, 1, listIndexMessage(kZoneListName, 1)},
                              {-1, -7, listIndexMessage(kZoneListName, -7)}};
        for (const Case& c : cases) {
            Editor e;
            ObjectEntry source = storedObject();
            source.network = std::make_unique<BatareyRecord>();
            source.network->rukavIndex = c.rukavIndex;
            source.network->sections.emplace();
            auto s = std::make_unique<SectionRecord>();
            s->number = 1;
            // Fitting type 0 is in its list, so the hose or the zone is the one bad index of the
            // row.
            s->fittings = std::vector<FitingUse>{FitingUse{0, 1, c.zoneIndex, {}, 0}};
            source.network->sections->push_back(std::move(s));
            EXPECT_FALSE(e.model.open(&source, kToday));
            ASSERT_FALSE(e.ui.texts().empty());
            EXPECT_EQ(e.ui.texts().at(0), c.message);
            // The tree stays empty after the refusal; no half-built rows are left for the sections
            // found before the bad index.
            EXPECT_TRUE(e.model.networkTab().nodes().empty());
        }
    }
    {
        // Too few agents for the object's third agent.
        Editor e;
        // Two agents leave index 2, the default of a new object, without an entry. The message
        // then names -1 and not 2.
        e.state.gotvList.resize(2);
        EXPECT_FALSE(e.model.open(nullptr, kToday));
        EXPECT_EQ(e.ui.texts().at(0), listIndexMessage(kAgentListName, -1));
    }
}

// The smallest full calculation: a cube of 1 m, two nozzles and 6 kg/m3, with the default agent
// and module. Other tests reuse its results, 48.1 kg and three modules, as their starting point.
TEST(EditorCalculation, UnitCubeGivesTheFiguresOfTheMethod) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    const ObjectEditorModel& m = e.model;
    // A reference to the live working copy and not a snapshot, so it shows what the calculation
    // wrote.
    const ObjectEntry& w = m.workingCopy();
    ASSERT_EQ(w.zones.size(), 1u);
    const ZoneRecord& z = w.zones[0];
    // Records keep their texts in Windows-1251 while the source literals are UTF-8, so the literal
    // is converted before the bytes are compared.
    EXPECT_STREQ(z.name, toCp1251("Зона 1").c_str());
    // One metre is added to each side: V = 2 x 2 x 2 = 8 m3 and 6 x 8 = 48 kg. The rounding goes
    // up to the next tenth even from an exact value, which gives 48.1.
    EXPECT_NEAR(z.mass, 48.1, kTol);
    EXPECT_EQ(z.nozzleCount, 2);
    // 48.1 / 11500 / 0.65 / 30 = 0.00021449, rounded up to six decimals: 0.000215 m2 for both
    // nozzles together.
    EXPECT_NEAR(z.nozzleArea, 0.000215, 1e-12);
    EXPECT_NEAR(w.header.totalMass, 1.05 * 48.1, kTol);
    // One module holds X = 25 x 0.72 = 18 kg, so 50.505 / 18 = 2.81 is taken up to 3.
    EXPECT_EQ(w.header.moduleCount, 3);
    EXPECT_EQ(w.header.massDone, 1);
    EXPECT_EQ(w.header.dischargeTimeNorm, 30.0);
    EXPECT_EQ(w.header.agentReducedFlow, 11500.0);
    EXPECT_EQ(w.header.massConcentrationNorm, 6.0);
    // 50.505 lies on a rounding tie that a double cannot hold exactly. The expected text is
    // therefore made with the same rounding functions and not written out as a literal.
    EXPECT_EQ(m.text(EditorBox::TotalMass), numberText(roundHalf(1.05 * 48.1, 2)));
    EXPECT_EQ(m.text(EditorBox::ModuleCount), "3");
    EXPECT_EQ(m.moduleCountPosition(), 3);
    EXPECT_EQ(m.text(EditorBox::FillRatio), "0.67"); // 50.505 / 25 / 3
    EXPECT_EQ(m.text(EditorBox::PipeResidue), "0");
    EXPECT_EQ(m.text(EditorBox::DischargeTime), "30");
    EXPECT_FALSE(m.massCalcButtonVisible());
    EXPECT_TRUE(m.sectionsTabVisible());
    EXPECT_EQ(m.zoneGridRow().nozzleArea, "0.000108"); // 0.000215 / 2 rounded
    // Three modules: the network starts as a collector.
    ASSERT_TRUE(w.network);
    EXPECT_EQ(w.network->sections->at(0)->number, kCollectorNumber);
    // The collector takes no number from the sequence, so the first ordinary section will still be
    // number 1.
    EXPECT_EQ(m.nextSectionNumber(), 1);
    // One row for the battery and one for the starting section.
    ASSERT_EQ(m.networkTab().nodes().size(), 2u);
    EXPECT_EQ(m.networkTab().nodes()[0].text, "Батарея  -  тип балона: 2ЛТ(150-25-12),  кол-во: 3");
    EXPECT_TRUE(e.ui.texts().empty());
    // The button is hidden now: pressing it again does nothing.
    EXPECT_FALSE(e.model.calculateMass());
}

TEST(EditorCalculation, HandComputedFiguresThroughTheBoxes) {
    // A reference book whose third agent is Хладон 227ea (gas type 1): the module box lists the
    // liquefied-gas modules, and position 5 is 1ЛТ(150-40-12) (40 l, 0.4 kg residue).
    Editor e;
    // A new object takes the agent at index 2, so the second agent is copied over the third. This
    // reaches the other module list without a call that chooses an agent.
    e.state.gotvList[2] = e.state.gotvList[1];
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    ASSERT_EQ(e.model.moduleItems().size(), 15u);
    e.model.chooseModule(5);
    ASSERT_EQ(e.model.moduleText(), "1ЛТ(150-40-12)");
    // Fills the boxes a calculation and a save require; the lines below then overwrite the zone
    // sizes, the concentration and the pipe volume.
    typeNewObject(e.model);
    e.model.setText(EditorBox::ZoneLength, "5");
    e.model.setText(EditorBox::ZoneWidth, "4");
    e.model.setText(EditorBox::ZoneHeight, "3");
    e.model.setText(EditorBox::ZoneNozzleCount, "4");
    e.model.setText(EditorBox::Concentration, "0.637");
    e.model.setText(EditorBox::PipeVolume, "0.012");
    ASSERT_TRUE(e.model.calculateMass());
    // This reference and the zone below are read again after later edits and show the live values.
    // The zone reference holds only as long as those edits do not rebuild the zone list.
    const ObjectEntry& w = e.model.workingCopy();
    const ZoneRecord& z = w.zones.at(0);
    // V = 6 x 5 x 4 = 120 m3; 0.637 x 120 = 76.44 -> 76.5 kg.
    EXPECT_NEAR(z.mass, 76.5, 1e-12);
    // 76.5 / 12000 / 0.65 / 30 = 0.00032692 -> 0.000327 m2; per nozzle 0.00008175 -> 0.000082.
    EXPECT_NEAR(z.nozzleArea, 0.000327, 1e-12);
    EXPECT_EQ(e.model.zoneGridRow().nozzleArea, "0.000082");
    EXPECT_EQ(w.header.agentReducedFlow, 12000.0);
    // 0.012 x 38.3 = 0.4596 kg in the pipes, shown as 0.46.
    EXPECT_NEAR(w.header.pipeResidue, 0.4596, 1e-12);
    EXPECT_EQ(e.model.text(EditorBox::PipeResidue), "0.46");
    // X = 40 x 1.1 - 0.4 = 43.6 kg; 1.05 x 76.9596 / 43.6 / (1 - 0.42 / 43.6) = 1.8714 -> 2 modules.
    EXPECT_EQ(e.model.text(EditorBox::ModuleCount), "2");
    // The module count is rounded up to a whole number, and the record and the box agree on it.
    // The 0.42 in the formula above is 1.05 x 0.4, the residue of one module with its margin.
    EXPECT_EQ(w.header.moduleCount, 2);
    // 1.05 x (76.5 + 0.4596 + 2 x 0.4) = 81.64758 kg, shown as 81.65.
    EXPECT_NEAR(w.header.totalMass, 81.64758, 1e-9);
    EXPECT_EQ(e.model.text(EditorBox::TotalMass), "81.65");
    // 81.64758 / 40 / 2 = 1.0206 -> 1.02.
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), "1.02");
    // Two modules: a collector.
    ASSERT_TRUE(w.network);
    EXPECT_EQ(w.network->sections->at(0)->number, kCollectorNumber);

    // One module more: 81.64758 / 40 / 3 = 0.6804 -> 0.68; the total stays.
    e.model.moduleCountUp();
    // The extra module changes the fill coefficient alone. The total keeps the residue of the two
    // computed modules and is not raised by another 1.05 x 0.4 = 0.42 kg.
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), "0.68");
    EXPECT_NEAR(w.header.totalMass, 81.64758, 1e-9);
    // 45 s: 76.5 / 12000 / 0.65 / 45 = 0.00021795 -> 0.000218 m2.
    e.model.setText(EditorBox::DischargeTime, "45");
    EXPECT_NEAR(z.nozzleArea, 0.000218, 1e-12);

    ASSERT_TRUE(e.model.save());
    const ObjectRecord& h = e.model.workingCopy().header;
    // Saving takes the results from the box texts, so the exact 81.64758 becomes 81.65 and 0.4596
    // becomes 0.46 in the record.
    EXPECT_EQ(h.totalMass, 81.65);
    EXPECT_EQ(h.pipeResidue, 0.46);
    EXPECT_EQ(h.fillRatio, 0.68);
    EXPECT_EQ(h.moduleCount, 3);
    EXPECT_EQ(h.moduleIndex, 5);
    EXPECT_EQ(h.dischargeTimeNorm, 45.0);
    EXPECT_EQ(h.massConcentrationNorm, 0.637);
    EXPECT_EQ(h.pipeVolume, 0.012);
    EXPECT_EQ(h.agentReducedFlow, 12000.0);
    EXPECT_EQ(h.massDone, 1);
    EXPECT_TRUE(e.ui.texts().empty());
}

TEST(EditorCalculation, ModuleTypeComesFromTheListOfTheObjectsAgent) {
    // An object stored with the first agent (Хладон 125, gas type 1): its module box lists the
    // liquefied-gas modules, and the calculation takes the module shown there, 1ЛТ(150-40-12).
    Editor e;
    ObjectEntry source = storedObject();
    // The agent decides which module list the index 5 below refers to; in the list of the original
    // agent, the same number would mean another module.
    source.header.agentIndex = 0;
    source.header.moduleIndex = 5;
    // No pipe volume means no agent left in the pipes, so the residue in the figures below comes
    // from the module alone.
    source.header.pipeVolume = 0;
    source.header.massConcentrationNorm = 0.5;
    source.zones[0].length = 3;
    source.zones[0].width = 2;
    source.zones[0].height = 2;
    ASSERT_TRUE(e.model.open(&source, kToday));
    ASSERT_EQ(e.model.moduleText(), "1ЛТ(150-40-12)");
    ASSERT_TRUE(e.model.calculateMass());
    const ObjectEntry& w = e.model.workingCopy();
    // V = 4 x 3 x 3 = 36 m3; 0.5 x 36 = 18 -> 18.1 kg; q = 10000: 18.1 / 10000 / 0.65 / 30 -> 0.000093.
    EXPECT_NEAR(w.zones[0].mass, 18.1, 1e-12);
    // The reduced flow is the 10000 of the agent in the list and not the 11500 stored in the
    // object. With the stored value the area would come out as 0.000081.
    EXPECT_NEAR(w.zones[0].nozzleArea, 0.000093, 1e-12);
    // X = 40 x 0.9 - 0.4 = 35.6 kg; 1.05 x 18.1 / 35.6 / (1 - 0.42 / 35.6) = 0.54 -> 1 module.
    EXPECT_EQ(w.header.moduleCount, 1);
    // 1.05 x (18.1 + 1 x 0.4) = 19.425 kg; 19.425 / 40 / 1 = 0.486 -> 0.49.
    EXPECT_NEAR(w.header.totalMass, 19.425, 1e-9);
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), "0.49");
    EXPECT_TRUE(e.ui.texts().empty());
}

TEST(EditorCalculation, ZoneInputsAreCheckedFirst) {
    struct Case {
        EditorBox box;
        const char* text;
        const char* message;
    };
    // A length of 0.5 is refused with the same message as a missing one, although it is above
    // zero. The empty width reads as 0.
    const Case cases[] = {
        {EditorBox::ZoneLength, "0.5", kNoLengthMessage},
        {EditorBox::ZoneWidth, "", kNoWidthMessage},
        {EditorBox::ZoneHeight, "0", kNoHeightMessage},
        {EditorBox::ZoneNozzleCount, "0", kNoNozzlesMessage},
    };
    for (const Case& c : cases) {
        Editor e;
        ASSERT_TRUE(e.model.open(nullptr, kToday));
        // First every needed box gets a valid text, then the row spoils one of them, so the
        // message can only come from that box.
        typeNewObject(e.model);
        e.model.setText(c.box, c.text);
        EXPECT_FALSE(e.model.calculateMass());
        // The whole list is compared, so a second message after the first refusal would fail the
        // test as well.
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.model.focusedBox(), c.box);
        EXPECT_EQ(e.model.currentTab(), EditorTab::Object);
        // The checks run before anything is written: a refused first calculation leaves neither a
        // zone nor a network behind.
        EXPECT_TRUE(e.model.workingCopy().zones.empty());
        EXPECT_FALSE(e.model.workingCopy().network);
    }
}

TEST(EditorCalculation, EveryInputChangeMakesTheResultsStale) {
    // The new texts differ from those in the boxes, for example 7 for the concentration of 6 and 2
    // for the side of 1. The discharge time is not in this table, because changing it keeps the
    // results valid.
    const std::pair<EditorBox, const char*> changes[] = {
        {EditorBox::Tmin, "-5"},        {EditorBox::T0, "25"},           {EditorBox::Altitude, "10"},
        {EditorBox::PipeVolume, "0.1"}, {EditorBox::Concentration, "7"}, {EditorBox::ZoneLength, "2"},
        {EditorBox::ZoneWidth, "2"},    {EditorBox::ZoneHeight, "2"},    {EditorBox::ZoneNozzleCount, "3"},
    };
    for (const auto& [box, text] : changes) {
        // A fresh calculation for each row, since the previous row has already made its own
        // results stale.
        Editor e;
        ASSERT_TRUE(e.model.open(nullptr, kToday));
        typeNewObject(e.model);
        ASSERT_TRUE(e.model.calculateMass());
        e.model.setText(box, text);
        const ObjectEntry& w = e.model.workingCopy();
        EXPECT_EQ(w.header.massDone, 0) << static_cast<int>(box);
        EXPECT_EQ(w.header.moduleCount, 0);
        // The zone record remains after the change with its figures zeroed, so the index 0 is
        // still valid here.
        EXPECT_EQ(w.zones[0].mass, 0.0);
        EXPECT_EQ(e.model.text(EditorBox::TotalMass), "");
        EXPECT_EQ(e.model.text(EditorBox::FillRatio), "");
        EXPECT_TRUE(e.model.massCalcButtonVisible());
        EXPECT_FALSE(e.model.sectionsTabVisible());
    }
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    e.model.setText(EditorBox::ZoneName, "Другая"); // the name is not an input of the results
    EXPECT_TRUE(e.model.resultsEnabled());
    e.model.chooseModule(3);
    // The module type is an input like the boxes: its capacity and residue enter the module count
    // and the fill coefficient.
    EXPECT_FALSE(e.model.resultsEnabled());
}

TEST(EditorCalculation, BoxesFilterWhatIsTyped) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    // The comma is not taken as a decimal sign. It is dropped and the rest closes up, so 12,5
    // becomes 125 and the user is told with a message and one beep.
    e.model.setText(EditorBox::PipeVolume, "12,5");
    EXPECT_EQ(e.model.text(EditorBox::PipeVolume), "125");
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{kDecimalMessage});
    EXPECT_EQ(e.ui.beeps(), 1);
    // Clears the recorded events, so the next comparison sees what the next edit alone caused.
    e.ui.clear();
    e.model.setText(EditorBox::Tmin, "a1b2");
    EXPECT_EQ(e.model.text(EditorBox::Tmin), "12");
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{kIntegerMessage});
    e.ui.clear();
    e.model.setText(EditorBox::ZoneNozzleCount, "x4y");
    EXPECT_EQ(e.model.text(EditorBox::ZoneNozzleCount), "4");
    EXPECT_TRUE(e.ui.events.empty());                  // silently
    e.model.setText(EditorBox::ZoneLength, "1234567"); // at most 6 characters
    EXPECT_EQ(e.model.text(EditorBox::ZoneLength), "123456");
    // Seven characters fit the length limit of this box, so it is the fourth decimal that gets
    // dropped, not a character too many.
    e.model.setText(EditorBox::DischargeTime, "12.3456");
    EXPECT_EQ(e.model.text(EditorBox::DischargeTime), "12.345");
    e.model.setText(EditorBox::TotalMass, "5"); // read-only
    EXPECT_EQ(e.model.text(EditorBox::TotalMass), "");
}

TEST(EditorCalculation, UpDownIsTheModuleCount) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    // Before a calculation the up-down is disabled.
    e.model.setModuleCountPosition(5);
    EXPECT_EQ(e.model.moduleCountPosition(), 0);
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    // Copied by value: the total has to be compared after the count has changed, and a reference
    // would follow the record.
    const double total = e.model.workingCopy().header.totalMass;
    e.model.moduleCountUp();
    EXPECT_EQ(e.model.moduleCountPosition(), 4);
    EXPECT_EQ(e.model.text(EditorBox::ModuleCount), "4");
    EXPECT_EQ(e.model.workingCopy().header.moduleCount, 4);
    // The fill coefficient follows the count, total / 25 / 4 with 25 for the capacity, while the
    // total mass stays as calculated.
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), numberText(roundHalf(total / 25 / 4, 2)));
    EXPECT_EQ(e.model.workingCopy().header.totalMass, total);
    EXPECT_TRUE(e.model.resultsEnabled());
    // A position above the range is brought back to 100, not ignored, and the record receives the
    // limited value.
    e.model.setModuleCountPosition(150);
    EXPECT_EQ(e.model.moduleCountPosition(), 100);
    EXPECT_EQ(e.model.workingCopy().header.moduleCount, 100);
    e.model.moduleCountUp();
    EXPECT_EQ(e.model.moduleCountPosition(), 100);
    // Zero is allowed as a count, but nothing can be divided by it. The fill text therefore stays
    // that of the last count, 100 modules.
    e.model.setModuleCountPosition(0);
    EXPECT_EQ(e.model.workingCopy().header.moduleCount, 0);
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), numberText(roundHalf(total / 25 / 100, 2))); // kept
    // The lower end behaves like the upper one: a step down from 0 stays at 0 and does not turn
    // negative.
    e.model.moduleCountDown();
    EXPECT_EQ(e.model.moduleCountPosition(), 0);
}

TEST(EditorCalculation, CountAboveTheRangeShowsOneHundred) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model, "30"); // 31^3 m3 x 6 kg/m3: thousands of modules
    ASSERT_TRUE(e.model.calculateMass());
    // V = 31^3 = 29791 m3; 6 x 29791 = 178746 -> 178746.1 kg; X = 25 x 0.72 = 18 kg;
    // 1.05 x 178746.1 / 18 = 10426.86 -> 10427 modules, shown as 100.
    EXPECT_EQ(e.model.text(EditorBox::ModuleCount), "100");
    // The record receives the limited count as well, so the box, the up-down and the stored number
    // agree on 100 and the computed 10427 is not kept.
    EXPECT_EQ(e.model.workingCopy().header.moduleCount, 100);
    // The stored mass keeps the computed count (no residue here): 1.05 x 178746.1 = 187683.405 kg;
    // the fill coefficient is taken for 100 modules: 187683.405 / 25 / 100 = 75.073 -> 75.07.
    EXPECT_NEAR(e.model.workingCopy().header.totalMass, 187683.405, 1e-6);
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), "75.07");
}

// A new normative time changes the nozzle area and drops the hydraulic results, but keeps the mass
// results: the mass does not depend on the time, the area is inversely proportional to it.
TEST(EditorCalculation, NormativeTimeRecomputesTheArea) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    // Set by hand, without running a hydraulic calculation, so that the reset caused by the new
    // time can be seen.
    e.model.workingCopy().header.hydraulicsDone = 1;
    e.model.setText(EditorBox::DischargeTime, "60");
    const ZoneRecord& z = e.model.workingCopy().zones[0];
    // 48.1 / 11500 / 0.65 / 60 = 0.00010725, rounded up to 0.000108. For two nozzles the grid then
    // shows 0.000054.
    EXPECT_NEAR(z.nozzleArea, roundUp(48.1 / 11500 / 0.65 / 60, 6), 1e-12);
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 0);
    EXPECT_EQ(e.model.zoneGridRow().nozzleArea, pointText(roundHalf(z.nozzleArea / 2, 6)));
    // An empty box reads as 0: the area stays.
    const double area = z.nozzleArea;
    // Dividing by a time of 0 would give an infinite area, so the last computed one is kept.
    e.model.setText(EditorBox::DischargeTime, "");
    EXPECT_EQ(z.nozzleArea, area);
    // The results stay valid; a new calculation sets the time back to 30 s.
    EXPECT_TRUE(e.model.resultsEnabled());
    // The change makes the results stale first. While they are valid, calculateMass returns false
    // without calculating.
    e.model.setText(EditorBox::Concentration, "5");
    ASSERT_TRUE(e.model.calculateMass());
    EXPECT_EQ(e.model.text(EditorBox::DischargeTime), "30");
}

TEST(EditorCalculation, AgentWithoutReducedFlowUsesTheDefaultOnlyInTheCalculation) {
    Editor e;
    // A zero flow cannot be a divisor. The calculation replaces it by a default, but the later
    // change of the time does not.
    e.state.gotvList[2].reducedFlow = 0;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    const double area = e.model.workingCopy().zones[0].nozzleArea;
    // The default flow gives the same rounded area as the 11500 of the unmodified agent.
    EXPECT_NEAR(area, 0.000215, 1e-12);
    e.model.setText(EditorBox::DischargeTime, "60");
    // The recomputation finds a flow of 0 and leaves the area alone, although the time has
    // doubled.
    EXPECT_EQ(e.model.workingCopy().zones[0].nozzleArea, area);
}

TEST(EditorCalculation, NoModuleTypeChangesNothing) {
    Editor e;
    // The default agent takes its modules from this list. An empty list does not stop the opening;
    // the module box is simply empty.
    e.state.balonList2.clear();
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    EXPECT_TRUE(e.model.moduleItems().empty());
    typeNewObject(e.model);
    EXPECT_FALSE(e.model.calculateMass());
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{kNoModuleTypeMessage});
    // The module type is looked up before the working copy is changed, so the refusal leaves no
    // zone behind.
    EXPECT_TRUE(e.model.workingCopy().zones.empty());
    EXPECT_TRUE(e.model.massCalcButtonVisible());
}

TEST(EditorCalculation, ZeroCapacityModuleShowsNoFillCoefficient) {
    Editor e;
    // A damaged module book: no capacity, and a negative residue so that X > 0.
    e.state.balonList2[0].capacity = 0;
    e.state.balonList2[0].residualAgent = -1;
    // With no capacity, X = 0 - (-1) = 1 kg, so the module count can still be computed. The fill
    // coefficient divides by the capacity and is the one figure without a value.
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    // The message does not stop the calculation: it returns true and the other results are valid.
    ASSERT_TRUE(e.model.calculateMass());
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{kZeroCapacityMessage});
    EXPECT_EQ(e.model.text(EditorBox::FillRatio), "");
    const ObjectRecord& h = e.model.workingCopy().header;
    EXPECT_TRUE(std::isfinite(h.totalMass));
    EXPECT_GT(h.moduleCount, 0);
    ASSERT_TRUE(e.model.save());
    // The box is empty, and an empty result text is saved as 0.
    EXPECT_EQ(e.model.workingCopy().header.fillRatio, 0.0);
}

TEST(EditorSave, ChecksInOrder) {
    struct Case {
        EditorBox box;
        const char* text;
        const char* message;
        EditorTab tab;
        // The focus has its own field because it can differ from the box that was changed: a T0
        // below Tmin sends the user to Tmin.
        EditorBox focus;
    };
    // Texts made of blanks count as empty. In the last row T0 falls below Tmin, so the temperature
    // range is upside down.
    const Case cases[] = {
        {EditorBox::ContractNo, "   ", "Необходимо указать № договора", EditorTab::Contract,
         EditorBox::ContractNo},
        {EditorBox::Customer, "", "Необходимо указать заказчика", EditorTab::Contract, EditorBox::Customer},
        {EditorBox::ObjectName, " ", "Необходимо указать наименование объекта", EditorTab::Contract,
         EditorBox::ObjectName},
        {EditorBox::T0, "-5", "Диапазон температур указан неправильно !", EditorTab::Object, EditorBox::Tmin},
    };
    for (const Case& c : cases) {
        Editor e;
        ASSERT_TRUE(e.model.open(nullptr, kToday));
        typeNewObject(e.model);
        e.model.setText(c.box, c.text);
        EXPECT_FALSE(e.model.save());
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.model.currentTab(), c.tab);
        EXPECT_EQ(e.model.focusedBox(), c.focus);
        // A refused save produces no result, so a caller that looks only at hasResult does not
        // store the object.
        EXPECT_FALSE(e.model.hasResult());
    }
}

TEST(EditorSave, NewObjectTakesTheBoxes) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    // Blanks at both ends are cut off when saving, so they do not reach the record.
    e.model.setText(EditorBox::ContractNo, "  17/24  ");
    e.model.setText(EditorBox::Tmin, "20"); // T0 equal to Tmin is accepted
    ASSERT_TRUE(e.model.save());
    auto r = e.model.takeResult();
    ASSERT_TRUE(r);
    EXPECT_STREQ(r->header.contractNo, "17/24");
    EXPECT_STREQ(r->header.contractDate, "21.12.2026");
    EXPECT_EQ(r->header.agentIndex, 2);
    EXPECT_EQ(r->header.moduleIndex, 0);
    EXPECT_EQ(r->header.tMin, 20);
    EXPECT_EQ(r->header.t0, 20);
    EXPECT_EQ(r->header.massConcentrationNorm, 6.0);
    // The time box is still empty because no calculation has set it, and empty is saved as 0. The
    // reduced flow below comes from the agent and needs no calculation.
    EXPECT_EQ(r->header.dischargeTimeNorm, 0.0);
    EXPECT_EQ(r->header.agentReducedFlow, 11500.0);
    // Saved without a calculation: no zone, no network.
    EXPECT_TRUE(r->zones.empty());
    EXPECT_FALSE(r->network);
}

TEST(EditorSave, CalculatedObjectKeepsItsResults) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    ASSERT_TRUE(e.model.save());
    const ObjectRecord& h = e.model.workingCopy().header;
    EXPECT_EQ(h.massDone, 1);
    EXPECT_EQ(h.moduleCount, 3);
    EXPECT_NEAR(h.totalMass, roundHalf(1.05 * 48.1, 2), kTol); // taken back from the box text
    EXPECT_NEAR(h.fillRatio, 0.67, kTol);
    EXPECT_EQ(h.dischargeTimeNorm, 30.0);
}

TEST(EditorClose, AsksOnlyWhenModified) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    // Returning true means that the editor may close. Typed texts do not set the modified flag, so
    // they are dropped here without a question.
    EXPECT_TRUE(e.model.close()); // only contract data and inputs: no question
    EXPECT_TRUE(e.ui.texts().empty());
    EXPECT_FALSE(e.model.hasResult());

    // The calculation creates the zone; without one the double-click below would open no dialog.
    ASSERT_TRUE(e.model.calculateMass());
    // The function plays the user inside the dialog, and its return value says whether the dialog
    // was confirmed. Confirming sets the modified flag even if nothing was edited.
    e.model.zoneGridDoubleClick([](ZoneParamsDialogModel& d) { return d.save(); });
    EXPECT_TRUE(e.model.modified());
    // The answers are used in this order: Cancel keeps the editor open, No closes it without a
    // result, and Yes saves first and then closes. The model still answers after a close, so one
    // object serves for all three.
    e.ui.answers = {Answer::Cancel, Answer::No, Answer::Yes};
    EXPECT_FALSE(e.model.close());
    EXPECT_TRUE(e.model.close());
    EXPECT_FALSE(e.model.hasResult());
    EXPECT_TRUE(e.model.close());
    EXPECT_TRUE(e.model.hasResult());
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>(3, "Сохранить изменения ?"));
}

TEST(ZoneParameters, UserLevelChangesCountAndGroupButNotTheArea) {
    Editor e;
    ObjectEntry source = storedObject();
    ASSERT_TRUE(e.model.open(&source, kToday));
    // Set by hand, so that the reset caused by the confirmed dialog is visible at the end.
    e.model.workingCopy().header.hydraulicsDone = 1;
    e.model.zoneGridDoubleClick([](ZoneParamsDialogModel& d) {
        // The list offers one group more than the highest in use, so a zone without a group sees
        // Группа 1. Positions count from 0 and groups from 1, which makes position -1 stand for no
        // group.
        EXPECT_EQ(d.groupItems(), std::vector<std::string>{"Группа 1"});
        EXPECT_EQ(d.groupPosition(), -1);
        EXPECT_EQ(d.countText(), "3");
        EXPECT_EQ(d.areaText(), "0.000072");
        EXPECT_FALSE(d.areaEnabled());
        // The area box is disabled at this access level, and a text set from outside is ignored as
        // well.
        d.setAreaText("1");
        EXPECT_EQ(d.areaText(), "0.000072");
        d.chooseGroup(0);
        d.setCountText("4");
        return d.save();
    });
    const ZoneRecord& z = e.model.workingCopy().zones[0];
    EXPECT_EQ(z.group, 1);
    EXPECT_EQ(z.nozzleCount, 4);
    // The area of one nozzle is what stays fixed: 0.000072 x 4 = 0.000288. Keeping the old total
    // would have made the four nozzles smaller.
    EXPECT_NEAR(z.nozzleArea, 0.000072 * 4, 1e-15);
    EXPECT_EQ(e.model.zoneGridRow().group, "1");
    EXPECT_EQ(e.model.zoneGridRow().nozzleCount, "4");
    EXPECT_TRUE(e.model.modified());
    EXPECT_EQ(e.model.workingCopy().header.hydraulicsDone, 0);
}

TEST(ZoneParameters, ConfirmedUnchangedKeepsTheExactArea) {
    Editor e;
    ObjectEntry source = storedObject();
    // The dialog shows 0.000041 for one nozzle, and 0.000041 x 3 = 0.000123 would differ from the
    // stored total.
    source.zones[0].nozzleArea = 0.000124; // 4.1333E-5 per nozzle: rounding would lose it
    source.zones[0].group = 2;
    ASSERT_TRUE(e.model.open(&source, kToday));
    e.model.zoneGridDoubleClick([](ZoneParamsDialogModel& d) {
        // Group 2 is in use, so the list runs to 3, and the stored group stands at position 1.
        EXPECT_EQ(d.groupItems().size(), 3u);
        EXPECT_EQ(d.groupPosition(), 1);
        return d.save();
    });
    // An untouched dialog does not recompute the area from its rounded text, so confirming twice
    // or ten times changes nothing.
    EXPECT_EQ(e.model.workingCopy().zones[0].nozzleArea, 0.000124);
    EXPECT_EQ(e.model.workingCopy().zones[0].group, 2);
}

TEST(ZoneParameters, AdministratorSetsTheAreaAndZeroCountIsRefused) {
    Editor e;
    // The access level is set before the opening and the dialog, which enables the area box for an
    // administrator.
    e.state.accessLevel = kAccessAdmin;
    ObjectEntry source = storedObject();
    ASSERT_TRUE(e.model.open(&source, kToday));
    bool confirmed = true;
    e.model.zoneGridDoubleClick([&](ZoneParamsDialogModel& d) {
        EXPECT_TRUE(d.areaEnabled());
        // The comma is dropped with a message, as in the editor boxes, which leaves 0.000125.
        d.setAreaText("0.00012,5");
        d.setCountText("0");
        // The refusal leaves the dialog usable: the count is corrected and the same dialog is
        // saved again.
        EXPECT_FALSE(d.save());
        d.setCountText("2");
        confirmed = d.save();
        return confirmed;
    });
    EXPECT_TRUE(confirmed);
    // The outer parentheses are needed: the commas inside the braces would otherwise split the
    // macro argument.
    EXPECT_EQ(e.ui.texts(), (std::vector<std::string>{kDecimalMessage, kNoNozzlesMessage}));
    // The area typed is that of one nozzle; the record stores the total, 0.000125 x 2 = 0.00025.
    EXPECT_NEAR(e.model.workingCopy().zones[0].nozzleArea, 0.000125 * 2, 1e-15);
}

TEST(ZoneParameters, NoZoneNoDialogAndBadGroupsAreRefused) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    bool opened = false;
    // One flag serves all three editors of this test. It would turn true and stay so if any of the
    // dialogs opened.
    e.model.zoneGridDoubleClick([&](ZoneParamsDialogModel&) { return opened = true; });
    EXPECT_FALSE(opened);

    Editor bad;
    ObjectEntry source = storedObject();
    // A negative group does not stop the opening. It is found when the dialog is built, and the
    // message carries the position, -3 - 1 = -4.
    source.zones[0].group = -3;
    ASSERT_TRUE(bad.model.open(&source, kToday));
    bad.model.zoneGridDoubleClick([&](ZoneParamsDialogModel&) { return opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(bad.ui.texts().at(0), listIndexMessage("список групп", -4));
    EXPECT_FALSE(bad.model.modified());

    // A stored group far beyond any real one would need an absurd group list.
    Editor huge;
    // The largest 32-bit number: one group more would overflow, and the list would need over two
    // billion names. The dialog is refused with one message.
    source.zones[0].group = std::numeric_limits<std::int32_t>::max();
    ASSERT_TRUE(huge.model.open(&source, kToday));
    huge.model.zoneGridDoubleClick([&](ZoneParamsDialogModel&) { return opened = true; });
    EXPECT_FALSE(opened);
    EXPECT_EQ(huge.ui.texts().size(), 1u);
}

TEST(ZoneGrid, RowTexts) {
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.group = 0;
    // A count of 0 would divide the area by zero, so the grid writes 0 for one nozzle and the
    // stored total of 0.001 is not shown.
    z.nozzleCount = 0;
    z.nozzleArea = 0.001;
    z.dischargeTime = 9.96;
    ZoneGridRow row = zoneGridRow(z);
    EXPECT_EQ(row.zone, "Зона 1");
    EXPECT_EQ(row.group, "");
    EXPECT_EQ(row.nozzleArea, "0"); // no nozzles: no per-nozzle area
    EXPECT_EQ(row.nozzleCount, "0");
    EXPECT_EQ(row.dischargeTime, "10");
    z.group = 3;
    z.nozzleCount = 4;
    // A stored value that is not a number is also written as 0, so no such text appears in the
    // grid.
    z.nozzleArea = std::numeric_limits<double>::quiet_NaN();
    row = zoneGridRow(z);
    EXPECT_EQ(row.group, "3");
    EXPECT_EQ(row.nozzleArea, "0");
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

TEST(EditorBoxes, FreeTextsRefuseWhatTheObjectFileCannotStore) {
    // An edit (a typed character or a paste) that brings a character Windows-1251 has no code for is
    // refused whole: the box keeps its text, the caret where the edit began, one beep, no message.
    struct Case {
        EditorBox box;
        const char* before;
        const char* edited;
        // Counted in characters and not in bytes: in the row with Склад the caret is at 5,
        // although the five letters take ten bytes in UTF-8.
        int caret; // where the refused edit began
    };
    // The third row brings one storable and one unstorable character together, and neither is
    // kept. In the fourth row the literal is split before the e, because a hex escape would
    // otherwise read that letter as another digit.
    const Case cases[] = {
        {EditorBox::ContractNo, "17/24", "17\xE6\x97\xA5/24", 2},             // a CJK character typed
        {EditorBox::Customer, "ООО", "\xF0\x9F\x98\x80ООО", 0},               // an emoji in front
        {EditorBox::ObjectName, "Склад", "Склад\xE2\x84\x96\xE2\x98\x83", 5}, // "№" is storable, "☃" not
        {EditorBox::ObjectAddress, "ул. ",
         "ул. M\xC3\xBCller-Stra\xC3\x9F"
         "e",
         4}, // a pasted "Müller-Straße"
        {EditorBox::ZoneName, "Зона 1", "Зона\xE2\x98\x83 1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        AppState state = test::factoryState();
        RecordingUi ui;
        ObjectEditorModel model(state, ui);
        ASSERT_TRUE(model.open(nullptr, test::kToday));
        model.setText(c.box, c.before);
        // Setting up the old text is not part of the case; events from here on belong to the
        // refused edit.
        ui.clear();
        model.setText(c.box, c.edited);
        EXPECT_EQ(model.text(c.box), c.before);
        EXPECT_EQ(model.caret(c.box), c.caret);
        EXPECT_EQ(ui.beeps(), 1);        // one beep for the edit
        EXPECT_TRUE(ui.texts().empty()); // and no message, as for a typed character
        ui.clear();
        model.setText(c.box, model.text(c.box)); // the rewrite itself passes silently
        EXPECT_TRUE(ui.events.empty());
    }
    // What Windows-1251 holds passes whole: the euro sign, "№", Cyrillic, the guillemets.
    {
        AppState state = test::factoryState();
        RecordingUi ui;
        ObjectEditorModel model(state, ui);
        ASSERT_TRUE(model.open(nullptr, test::kToday));
        model.setText(EditorBox::Customer, "ООО \xE2\x82\xAC №5 \xC2\xAB\xC2\xBB");
        EXPECT_EQ(model.text(EditorBox::Customer), "ООО \xE2\x82\xAC №5 \xC2\xAB\xC2\xBB");
        EXPECT_TRUE(ui.events.empty());
    }
    // What the boxes kept can be stored.
    AppState state = test::factoryState();
    RecordingUi ui;
    ObjectEditorModel model(state, ui);
    ASSERT_TRUE(model.open(nullptr, test::kToday));
    test::typeNewObject(model);
    model.setText(EditorBox::ContractNo, "17/24");
    // This text is refused, so the earlier 17/24 is what the save finds in the box and writes to
    // the record.
    model.setText(EditorBox::ContractNo, "17\xE2\x98\x83/24");
    ASSERT_TRUE(model.save());
    EXPECT_EQ(fieldText(model.workingCopy().header.contractNo), "17/24");
}

TEST(EditorBoxes, LimitsAndReadOnlyBoxes) {
    struct Case {
        EditorBox box;
        std::size_t maxLength;
        bool readOnly;
    };
    // A maximum length of 0 means no limit and not an empty box: Tmin, listed with 0, accepts
    // several characters.
    const Case cases[] = {
        {EditorBox::ContractNo, 15, false},   {EditorBox::Customer, 100, false},
        {EditorBox::ObjectName, 50, false},   {EditorBox::ObjectAddress, 100, false},
        {EditorBox::Tmin, 0, false},          {EditorBox::Concentration, 6, false},
        {EditorBox::ZoneName, 50, false},     {EditorBox::ZoneHeight, 6, false},
        {EditorBox::TotalMass, 0, true},      {EditorBox::ModuleCount, 0, true},
        {EditorBox::FillRatio, 0, true},      {EditorBox::PipeResidue, 0, true},
        {EditorBox::DischargeTime, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.box));
        EXPECT_EQ(editorBoxMaxLength(c.box), c.maxLength);
        EXPECT_EQ(editorBoxReadOnly(c.box), c.readOnly);
    }
}

// The request for focus lives as long as one command: a later calculation or save replaces or
// clears it, so the window does not jump back to a box of an old refusal.
TEST(EditorBoxes, FocusRequestBelongsToTheLastCommand) {
    AppState state = test::factoryState();
    RecordingUi ui;
    ObjectEditorModel model(state, ui);
    ASSERT_TRUE(model.open(nullptr, test::kToday));
    test::typeNewObject(model);
    model.setText(EditorBox::ContractNo, "");
    EXPECT_FALSE(model.save());
    EXPECT_EQ(model.focusedBox(), EditorBox::ContractNo);
    // The mass calculation passes: it asks for no focus, the save's request is gone.
    EXPECT_TRUE(model.calculateMass());
    EXPECT_EQ(model.focusedBox(), std::nullopt);
    // The change makes the results stale, which allows a second calculation; the zero width then
    // makes it fail.
    model.setText(EditorBox::ZoneWidth, "0");
    EXPECT_FALSE(model.calculateMass());
    EXPECT_EQ(model.focusedBox(), EditorBox::ZoneWidth);
    model.setText(EditorBox::ContractNo, "1");
    // The width is still 0. Saving accepts that, although the calculation refused it, because a
    // save checks the sizes for negative values.
    EXPECT_TRUE(model.save());
    EXPECT_EQ(model.focusedBox(), std::nullopt);
}

// A negative pipe volume, concentration or zone size is refused by "Расчет" and by "Сохранить", naming
// the box; a zero keeps its meaning (no agent in the pipes, no concentration).
TEST(EditorChecks, NegativeNumbersAreRefused) {
    // Sizes such as -0.5 get the message about the sign and not the one about a missing size, so
    // the sign is checked first.
    const struct {
        EditorBox box;
        const char* text;
        const char* message;
    } cases[] = {
        {EditorBox::PipeVolume, "-0.5", "Объем трубопровода не может быть отрицательным!"},
        {EditorBox::Concentration, "-6",
         "Нормативная массовая огнетушащая концентрация не может быть отрицательной!"},
        {EditorBox::ZoneLength, "-2", "Длина помещения не может быть отрицательной!"},
        {EditorBox::ZoneWidth, "-0.5", "Ширина помещения не может быть отрицательной!"},
        {EditorBox::ZoneHeight, "-3", "Высота помещения не может быть отрицательной!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Editor e;
        ASSERT_TRUE(e.model.open(nullptr, kToday));
        typeNewObject(e.model);
        e.model.setText(c.box, c.text);
        // Starts on the other tab, so that the move to the tab of the refused box can be seen.
        e.model.setCurrentTab(EditorTab::Contract);
        EXPECT_FALSE(e.model.calculateMass());
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.model.focusedBox(), c.box);
        EXPECT_EQ(e.model.currentTab(), EditorTab::Object);
        EXPECT_FALSE(e.model.resultsEnabled());
        EXPECT_TRUE(e.model.workingCopy().zones.empty());
        // Messages and tab are put back, so the save has to produce the same refusal by itself and
        // not inherit that of the calculation.
        e.ui.clear();
        e.model.setCurrentTab(EditorTab::Contract);
        EXPECT_FALSE(e.model.save());
        EXPECT_EQ(e.ui.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.model.focusedBox(), c.box);
        EXPECT_EQ(e.model.currentTab(), EditorTab::Object);
        EXPECT_FALSE(e.model.hasResult());
    }
    // Zero passes, as before: no concentration gives no zone mass, no pipe volume no agent in the pipes.
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    e.model.setText(EditorBox::PipeVolume, "0");
    e.model.setText(EditorBox::Concentration, "0");
    EXPECT_TRUE(e.model.calculateMass());
    // Exactly 0 and not 0.1: the step up to the next tenth does not apply when there is no
    // concentration.
    EXPECT_EQ(e.model.workingCopy().zones[0].mass, 0.0);
    EXPECT_EQ(e.model.text(EditorBox::PipeResidue), "0");
    EXPECT_TRUE(e.model.save());
}

TEST(EditorChecks, NegativeNormativeTimeIsRefusedOnTheSectionsTab) {
    Editor e;
    ASSERT_TRUE(e.model.open(nullptr, kToday));
    typeNewObject(e.model);
    ASSERT_TRUE(e.model.calculateMass());
    e.model.setText(EditorBox::DischargeTime, "-30");
    // Drops what the typing itself may have recorded, so the comparison below sees the refusal
    // alone.
    e.ui.clear();
    // An empty optional means that the calculation did not start. This differs from a number,
    // which is the outcome of a run: 0 for success, 3 for one kind of failure.
    EXPECT_EQ(e.model.calculateHydraulics(), std::nullopt);
    const std::string message = "Нормативное время выпуска ГОТВ не может быть отрицательным!";
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{message});
    EXPECT_EQ(e.model.hydraulicsMessage(), message);
    EXPECT_EQ(e.model.focusedBox(), EditorBox::DischargeTime);
    EXPECT_EQ(e.model.currentTab(), EditorTab::Sections);
    e.ui.clear();
    // The save makes the same check and gives the same text, so a negative time cannot be stored
    // by skipping the calculation.
    EXPECT_FALSE(e.model.save());
    EXPECT_EQ(e.ui.texts(), std::vector<std::string>{message});
}

// Pasted line breaks and tabs become blanks in the single-line boxes; the caret after the paste.
TEST(EditorBoxes, PastedLineBreaksAndTabsBecomeBlanks) {
    // A carriage return with its line feed becomes one blank, not two, so the first row ends at 16
    // characters. The last row pastes in the middle, and its caret stands after the new blank, not
    // at the end of the text.
    const struct {
        EditorBox box;
        const char* before;
        const char* pasted;
        const char* kept;
        int caret;
    } cases[] = {
        {EditorBox::ObjectAddress, "", "ул. Лесная,\r\nд. 5", "ул. Лесная, д. 5", 16},
        {EditorBox::Customer, "ООО ", "ООО Заказчик\tи\nсыновья", "ООО Заказчик и сыновья", 22},
        {EditorBox::ZoneName, "Зона", "Зона\r1", "Зона 1", 6},
        {EditorBox::ContractNo, "17/24", "17\n/24", "17 /24", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        Editor e;
        ASSERT_TRUE(e.model.open(nullptr, kToday));
        e.model.setText(c.box, c.before);
        e.model.setText(c.box, c.pasted);
        EXPECT_EQ(e.model.text(c.box), c.kept);
        EXPECT_EQ(e.model.caret(c.box), c.caret);
        // The replacement is silent, unlike a refused character: neither a beep nor a message is
        // recorded.
        EXPECT_TRUE(e.ui.events.empty());
    }
}

TEST(ZoneGrid, LargeNumbersInTheExponentForm) {
    // Small areas are written out in full, down to 0.000001. Large ones keep plain digits up to 15
    // places, and from 1E15 on the exponent form is used.
    const struct {
        double area; // total, one nozzle
        const char* shown;
    } cases[] = {
        {0.000216, "0.000216"},
        {0.000001, "0.000001"},
        {12.5, "12.5"},
        {999999999999999, "999999999999999"},
        {4.45930434782609e18, "4.45930434782609E18"},
        {1e15, "1E15"},
        {-2.5e20, "-2.5E20"},
    };
    for (const auto& c : cases) {
        ZoneRecord z{};
        // With one nozzle the division leaves the area as it is, so the row shows the formatting
        // alone.
        z.nozzleCount = 1;
        z.nozzleArea = c.area;
        EXPECT_EQ(zoneGridRow(z).nozzleArea, c.shown) << c.area;
    }
    EXPECT_EQ(zoneGridNumber(0), "0");
}

// Why the hydraulic results would print stale, as the question before a print names it: nothing run yet,
// a failed run, and each kind of change after a successful one; a success makes them current again.
TEST(EditorHydraulics, TheStaleReasonNamesWhatIsStale) {
    Editor e;
    // Built from the state the editor itself uses, so its indexes refer to the same lists.
    const ObjectEntry stored = test::calculatedOneModuleObject(e.state);
    ASSERT_TRUE(e.model.open(&stored, test::kToday));
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "гидравлический расчет не выполнен");
    // The opening dropped the stored mass results, and the hydraulic calculation below works on
    // the network and module count set here.
    ASSERT_TRUE(e.model.calculateMass());
    // Puts a valid time back and calculates, since the steps in between leave the box empty or at
    // 25. A failed ASSERT leaves the lambda and not the whole test.
    auto succeed = [&] {
        e.model.setText(EditorBox::DischargeTime, "30");
        ASSERT_EQ(e.model.calculateHydraulics(), 0);
        EXPECT_EQ(e.model.hydraulicsStaleReason(), "");
    };
    succeed();
    EXPECT_TRUE(e.model.designWarnings().empty());

    e.model.setText(EditorBox::DischargeTime, "");
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "после расчета изменены нормативное время выпуска ГОТВ");
    // With an empty time the calculation runs and ends with code 3, where a negative time is
    // refused before the start. From then on the failure is the reason given, not the changed
    // time.
    EXPECT_EQ(e.model.calculateHydraulics(), 3);
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "последний гидравлический расчет не удался");
    // A change after a failure leaves the failure the reason.
    e.model.setText(EditorBox::DischargeTime, "25");
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "последний гидравлический расчет не удался");

    succeed();
    e.model.moduleCountUp();
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "после расчета изменено количество модулей (было 1, стало 2)");
    // Back at one module the reason disappears without a new calculation: the count is compared
    // with that of the last run, not just marked as changed.
    e.model.moduleCountDown();
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "");

    succeed();
    // Confirming the zone dialog counts as a change even though no value was edited, so the
    // hydraulic results have to be calculated again.
    e.model.zoneGridDoubleClick([](ZoneParamsDialogModel& d) { return d.save(); });
    EXPECT_EQ(e.model.hydraulicsStaleReason(), "после расчета изменены параметры зоны");
}

} // namespace
} // namespace velkor
