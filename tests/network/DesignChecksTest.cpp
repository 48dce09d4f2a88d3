// The design checks after a successful hydraulic calculation: one small network per check, each run
// through the calculation first, and a network that trips none.
#include "network/DesignChecks.h"
#include "NetworkFixtures.h"
#include "core/UserInterface.h"
#include "network/Hydraulics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velkor {
namespace {

using test::addChild;
using test::elbow;
using test::listOf;
using test::nozzle;
using test::section;
using test::tee;

// The delivered CO2 holds 0.72 kg in a litre of a module; one 40 l module holds 28.8 kg.
AppState refsWithFill() {
    AppState refs = test::factoryRefs();
    refs.gotvList[2].fillCoefficient = 0.72;
    return refs;
}

// One module, one nozzle: nothing to remark.
ObjectEntry quietObject() {
    ObjectEntry o = test::singleModuleObject();
    o.header.totalMass = 25;
    return o;
}

// Two nozzles of the zone on a tee, on branches of the given lengths (m) and diameters (mm); the fit
// starts from the estimate for the zone's mass in 30 s.
void twoBranches(ObjectEntry& o, double length2, double diameter2, double length3, double diameter3) {
    o.zones[0].nozzleArea = o.zones[0].mass / 11500 / 0.65 / 30;
    auto top = section(1, 2, 50, {tee()});
    addChild(*top, section(2, length2, diameter2, {elbow(), nozzle(0)}));
    addChild(*top, section(3, length3, diameter3, {elbow(), nozzle(0)}));
    o.network->sections = listOf(std::move(top));
}

std::vector<DesignWarning> checksAfterRun(ObjectEntry& o, const AppState& refs) {
    HydraulicsInputs in;
    in.moduleCountText = std::to_string(o.header.moduleCount);
    in.moduleTypePosition = test::kTestModulePosition;
    in.dischargeTimeText = "30";
    RecordingUi ui;
    const auto result = runHydraulics(o, refs, in, ui);
    EXPECT_EQ(result, HydraulicsResult::Success) << (ui.texts().empty() ? "" : ui.texts().front());
    return designChecks(o, refs, test::kTestModulePosition);
}

std::vector<std::string> codesOf(const std::vector<DesignWarning>& warnings) {
    std::vector<std::string> codes;
    for (const DesignWarning& w : warnings)
        codes.push_back(w.code);
    return codes;
}

const DesignWarning* find(const std::vector<DesignWarning>& warnings, const std::string& code) {
    for (const DesignWarning& w : warnings)
        if (w.code == code)
            return &w;
    return nullptr;
}

TEST(DesignChecks, ACalculationThatTripsNoCheckGivesNoWarning) {
    const AppState refs = refsWithFill();
    ObjectEntry o = quietObject();
    EXPECT_TRUE(checksAfterRun(o, refs).empty());
    EXPECT_EQ(designWarningsMessage({}), "");
    // Two even branches: the spread stays within the limit.
    ObjectEntry even = quietObject();
    even.zones[0].mass = 100;
    even.zones[0].nozzleCount = 2;
    twoBranches(even, 10, 20, 10, 20);
    EXPECT_TRUE(checksAfterRun(even, refs).empty());
}

struct CheckCase {
    const char* name;
    std::function<void(ObjectEntry&)> build;
    const char* code;
    std::vector<std::int32_t> sections;
    std::vector<std::string> words; // parts of the text that must be there
};

class Checks : public testing::TestWithParam<CheckCase> {};

TEST_P(Checks, EachNamesWhatIsWrong) {
    const CheckCase& c = GetParam();
    const AppState refs = refsWithFill();
    ObjectEntry o = quietObject();
    c.build(o);
    const std::vector<DesignWarning> warnings = checksAfterRun(o, refs);
    const DesignWarning* w = find(warnings, c.code);
    ASSERT_NE(w, nullptr) << testing::PrintToString(codesOf(warnings));
    EXPECT_EQ(w->sections, c.sections);
    for (const std::string& word : c.words)
        EXPECT_NE(w->text.find(word), std::string::npos) << w->text << "\nlacks " << word;
    // The window's message: the heading and this warning on a line of its own.
    EXPECT_NE(designWarningsMessage(warnings).find("Замечания:\n"), std::string::npos);
    EXPECT_NE(designWarningsMessage(warnings).find(". " + w->text + (w == &warnings.back() ? "" : "\n")),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    DesignChecks, Checks,
    testing::Values(
        // 300 kg through two nozzles: about 670 mm2 each, one of them on a 15 mm pipe (177 mm2).
        CheckCase{"orifice wider than its pipe",
                  [](ObjectEntry& o) {
                      o.zones[0].mass = 300;
                      o.zones[0].nozzleCount = 2;
                      twoBranches(o, 3, 50, 0.2, 15);
                  },
                  kOrificeAbovePipe,
                  {3},
                  {"Участок №3: площадь отверстия насадка ",
                   " больше 0.8 площади сечения трубопровода диаметром 15 мм (176.7 кв.мм)"}},
        CheckCase{"two nozzles in the network, one declared",
                  [](ObjectEntry& o) { twoBranches(o, 3, 20, 3, 20); },
                  kNozzleCountDiffers,
                  {},
                  {"Зона «Зона 1»: в сети насадков 2, а в зоне задано 1; площадь подобрана на 1 насадков"}},
        CheckCase{"one module forced below the mass",
                  [](ObjectEntry& o) { o.header.totalMass = 261.71; },
                  kModulesTooSmall,
                  {},
                  {"общая масса 261.71 кг больше, чем 1 x 40 л x 0.72 кг/л = 28.8 кг",
                   "расчет массы дает модулей: 2"}},
        CheckCase{"a long branch beside a short one",
                  [](ObjectEntry& o) {
                      o.zones[0].mass = 100;
                      o.zones[0].nozzleCount = 2;
                      twoBranches(o, 0.5, 20, 40, 20);
                  },
                  kUnevenFlow,
                  {3, 2},
                  {"Зона «Зона 1»: неравномерность расхода ГОТВ через насадки больше ±20 %: Участок №3 ",
                   ", Участок №2 "}}),
    [](const testing::TestParamInfo<CheckCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(DesignChecks, NothingWhileTheResultsAreNotDone) {
    const AppState refs = refsWithFill();
    ObjectEntry o = quietObject();
    o.header.totalMass = 261.71;
    checksAfterRun(o, refs);
    EXPECT_FALSE(designChecks(o, refs, test::kTestModulePosition).empty());
    o.header.hydraulicsDone = 0;
    EXPECT_TRUE(designChecks(o, refs, test::kTestModulePosition).empty());
}

} // namespace
} // namespace velkor
