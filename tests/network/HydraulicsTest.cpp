/*
 * Builds small pipe networks in memory, runs the hydraulic calculation on them and compares zones,
 * sections, messages and result codes with formulas written out beside the checks. Pipes and
 * fittings go through distributeCharacteristics, which gives the characteristic S of the first
 * zone; fitNozzleArea, also reached through solveZones, then turns S, the pipe area and a start
 * area into a nozzle area and a discharge time. runHydraulics joins these steps with the network
 * check and the editor's hooks. Tests that call one step directly first set what the earlier steps
 * would have left, such as served zones or a pipe area. RecordingUi collects what the user would
 * see, and the kStops table covers runs that end early.
 */
#include "network/Hydraulics.h"
#include "NetworkFixtures.h"
#include "core/File1.h"
#include "core/ListIndex.h"
#include "core/UserInterface.h"
#include "network/NetworkValidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace velkor {
namespace {

using test::addChild;
using test::elbow;
using test::fiting;
using test::listOf;
using test::nozzle;
using test::section;
using test::tee;

constexpr double kRelTol = 1e-12; // same arithmetic in another order

// The defaults fit the one-module object: one module, a normative time of 30 s and the automatic
// fit. The count is held here as text and again as a number in the object's header, so a test with
// more modules may have to change both.
HydraulicsInputs inputsFor(const char* modules = "1", const char* time = "30", bool automatic = true) {
    HydraulicsInputs inputs;
    inputs.moduleCountText = modules;
    inputs.moduleTypePosition = test::kTestModulePosition;
    inputs.dischargeTimeText = time;
    inputs.automaticMode = automatic;
    return inputs;
}

// What the object editor does for the calculation: the estimate for the normative time, and a count of
// the zone row redraws.
struct EditorHooks {
    int estimates = 0;
    int refreshes = 0;
    // The returned hooks hold references to this counter object, the network object and the
    // inputs. All three have to outlive the run, which is why callers keep the inputs in a local
    // variable instead of passing a temporary.
    HydraulicsHooks hooks(ObjectEntry& object, const HydraulicsInputs& inputs) {
        HydraulicsHooks h;
        h.recalcNozzleArea = [this, &object, &inputs] {
            // Counted before the guard below, so a run that reaches the estimate is seen even when
            // the zero reduced flow or time leaves the area as it was. RunStops relies on this to
            // know whether the done mark must be cleared.
            ++estimates;
            const double t = readDecimal(inputs.dischargeTimeText);
            // With a zero reduced flow or time there is nothing to divide by, and the zone keeps
            // its own area. Tests set agentReducedFlow to 0 on purpose to choose the start area of
            // the fit themselves.
            if (!object.zones.empty() && object.header.agentReducedFlow != 0 && t != 0)
                object.zones[0].nozzleArea =
                    roundUp(object.zones[0].mass / object.header.agentReducedFlow * (1 / 0.65) / t, 6);
        };
        h.refreshZoneRow = [this] { ++refreshes; };
        return h;
    }
};

// The delivered CO2 law, for the expected values.
double co2ReducedFlow(double S, double f) {
    // The law is a cubic in a, which grows as the nozzle area f shrinks. For S = 50 and f = 1e-4
    // m2, a is about 2175.7 and the flow about 27204 kg/(s m2). S and f must both be above 0, or a
    // has no finite value.
    const double a = 1 / (std::sqrt(S) * (0.65 * f));
    return -507 + 42.8 * a - 0.024 * a * a + 4.68e-6 * a * a * a;
}

double pw(double x, double e) {
    return std::pow(x, e);
}

// Equivalent length by hand: L + sum (D x 0.001)^1.25 * 76.4 * zeta * count.
double equivByHand(double length, double diameter, double x,
                   std::initializer_list<std::pair<double, int>> fits) {
    // For 20 mm, two elbows of 0.15 add 0.02^1.25 * 76.4 * 0.15 * 2, about 0.172 m, so a 5 m
    // section counts as 5.172 m. A nozzle is listed with zeta 0 and adds nothing. The factor x
    // narrows the diameter to a flow share; callers here pass 1, the full diameter.
    double l = length;
    for (const auto& [zeta, count] : fits)
        l += pw(diameter * x * 0.001, 1.25) * 76.4 * zeta * count;
    return l;
}

TEST(Hydraulics, SingleModuleCharacteristicIsTheClosedFormula) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    // The section carries a single nozzle entry, so halving S proves where the divisor comes from.
    // By hand the hose and valve give g = 4.322 m, the section brings h to 9.494 m, the entry gets
    // m of about 86.8 and the zone about 43.4.
    object.zones[0].nozzleCount = 2; // the declared count divides, not the number of nozzle entries
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);

    const double g = (pw(20.0 / 16, 1.25) * (1000 * 0.001) + 3) / 1 / 1;
    const double h = g + equivByHand(5, 20, 1, {{0.15, 2}, {0, 1}});
    const double m = h / pw(20 * 0.001, 5.25) * 1.1e-8;
    const FitingUse& nozzleEntry = object.network->sections->front()->fittings->back();
    EXPECT_NEAR(nozzleEntry.characteristic, m, m * kRelTol);
    EXPECT_NEAR(object.zones[0].networkCharacteristic, m / 2, m * kRelTol);
    // Compared exactly, unlike the values above: equivByHand multiplies and adds in the same order
    // as the program. Reordering its factors could change the last digit and fail this line.
    EXPECT_EQ(calcEquivLength(*object.network->sections->front(), 1, refs.fitingList),
              equivByHand(5, 20, 1, {{0.15, 2}, {0, 1}}));
}

// With one continuation the first chain is carried on into that section, and the collector's
// lengths are converted to its diameter by (32 / 50)^5.25, about 0.096. The three module
// connections then add about 0.677 m to the 0.795 m of hose and valve, h comes to about 5.69 m and
// S to about 4.41. The collector alone would end the chain if it had two continuations.
TEST(Hydraulics, CollectorWithOneContinuationScalesToItsDiameter) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    // Only the header's count is changed, because distributeCharacteristics takes the number of
    // modules from there and no network check runs in this test.
    object.header.moduleCount = 3;
    auto collector = section(kCollectorNumber, 2, 50, {elbow()});
    addChild(*collector, section(1, 4, 32, {nozzle(0)}));
    object.network->sections = listOf(std::move(collector));
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);

    const double f = 32;
    const double scale = pw(f / 50, 5.25);
    const double g = (pw(50.0 / 16, 1.25) * 1.0 + 3) / 3 / 3 + scale * pw(50 * 0.001, 1.25) * 76.4 * 1.3 * 3;
    const double h = scale * equivByHand(2, 50, 1, {{0.15, 1}}) + g + equivByHand(4, 32, 1, {{0, 1}});
    const double m = h / pw(f * 0.001, 5.25) * 1.1e-8;
    EXPECT_NEAR(object.zones[0].networkCharacteristic, m, m * kRelTol);
}

// Collector -> node K (32 mm, tee) -> P1 (25 mm) -> Q1 (20 mm, nozzle of zone 0), and P2 (15 mm, nozzle
// of zone 1). Every section below the first chain adds its own term; the other zone's nozzle gets nothing.
TEST(Hydraulics, SectionsBelowTheFirstChainAddTheirOwnTerms) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    object.header.moduleCount = 2;
    object.zones.push_back(test::zone(30, 1));
    auto collector = section(kCollectorNumber, 1, 50);
    SectionRecord& k = addChild(*collector, section(1, 3, 32, {tee()}));
    SectionRecord& p1 = addChild(k, section(2, 2, 25, {elbow()}));
    addChild(p1, section(3, 1.5, 20, {nozzle(0)}));
    addChild(k, section(4, 1, 15, {nozzle(1)}));
    object.network->sections = listOf(std::move(collector));
    // sectionShare reads the served zones of a section, and this test calls the distribution
    // directly, so they have to be collected after the tree is complete and before the shares are
    // needed.
    collectServedZones(object.network->sections);
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);

    const double f = 32; // e = 1: the first zone only
    const double scale = pw(f / 50, 5.25);
    const double g = (pw(50.0 / 16, 1.25) * 1.0 + 3) / 2 / 2 + scale * pw(50 * 0.001, 1.25) * 76.4 * 1.3 * 2;
    const double h = scale * equivByHand(1, 50, 1, {}) + g + equivByHand(3, 32, 1, {{1.3, 1}});
    // The leading 1 is the square of the one zone 0 nozzle behind this node; the nozzle of zone 1
    // does not count. By hand h is about 6.68 m and mK about 5.18. P1 then raises the sum to about
    // 11.77 and Q1 to about 26.85, which is S, as the zone declares one nozzle.
    const double mK = 1 * h / pw(f * 0.001, 5.25) * 1.1e-8;
    // P1 serves zone 0 only: share 1.
    const double mP1 = equivByHand(2, 25, 1, {{0.15, 1}}) * 1 / pw(25 * 0.001, 5.25) * 1.21e-8 + mK;
    const double mQ1 = equivByHand(1.5, 20, 1, {{0, 1}}) * 1 / pw(20 * 0.001, 5.25) * 1.21e-8 + mP1;

    const SectionRecord& q1 = *p1.children->front();
    EXPECT_NEAR(q1.fittings->front().characteristic, mQ1, mQ1 * kRelTol);
    EXPECT_NEAR(object.zones[0].networkCharacteristic, mQ1, mQ1 * kRelTol);
    // The second nozzle hangs on the same node, yet neither its entry nor its zone receives a
    // value: the distribution works for the first zone alone.
    EXPECT_EQ(k.children->at(1)->fittings->front().characteristic, 0);
    EXPECT_EQ(object.zones[1].networkCharacteristic, 0);
    EXPECT_EQ(countZoneNozzles(k, 0), 1);
    EXPECT_EQ(countZoneNozzles(k, 1), 1);
    // The share of zone 0 in a section serving zones 0 and 1: sqrt(50 / 80).
    EXPECT_NEAR(sectionShare(k, object.zones, 0, true), std::sqrt(50.0 / 80), 1e-15);
    // Once grouped, the masses of both zones count together, (50 + 30) / 80 = 1. With the grouping
    // switch off the group numbers are ignored and the share falls back to about 0.79.
    object.zones[0].group = object.zones[1].group = 3;
    EXPECT_NEAR(sectionShare(k, object.zones, 0, true), 1, 1e-15);
    EXPECT_NEAR(sectionShare(k, object.zones, 0, false), std::sqrt(50.0 / 80), 1e-15);
    EXPECT_EQ(zoneShare(object.zones, 0, true), 1);
}

TEST(Hydraulics, AutomaticModeMeetsTheNormativeTime) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    const HydraulicsInputs inputs = inputsFor();
    EditorHooks editor;
    RecordingUi ui;
    const auto result = runHydraulics(object, refs, inputs, ui, editor.hooks(object, inputs));

    ASSERT_EQ(result, HydraulicsResult::Success);
    EXPECT_TRUE(ui.texts().empty());
    const ZoneRecord& z = object.zones[0];
    EXPECT_LE(std::fabs(z.dischargeTime - 30), 0.1);
    EXPECT_GT(z.nozzleArea, 0);
    EXPECT_EQ(object.header.hydraulicsDone, 1);
    // One estimate per run, however many passes the fit makes, and one redraw of the zone row
    // after success. Runs that stop early must leave the redraw count at 0, as RunStops checks.
    EXPECT_EQ(editor.estimates, 1);
    EXPECT_EQ(editor.refreshes, 1);
    EXPECT_EQ(object.network->sections->front()->nozzlesBelow, 1);
    // The pipe area is that of the 20 mm pipe holding the nozzle, about 0.000314 m2. The volume of
    // 5 m of it is 0.0015708 m3 and is stored rounded up as 0.001571.
    EXPECT_NEAR(z.pipeArea, 3.14159 * 0.02 * 0.02 * 0.25, 1e-15);
    EXPECT_NEAR(object.header.networkVolume, roundUp(3.14159 * 400 * 1e-6 * 5 * 0.25, 6), 1e-12);
    // The stored area gives the stored time within the rounding of the area (1e-6 of 1e-4 m2).
    const double f = z.nozzleArea / z.nozzleCount;
    // Recomputed from the rounded area, while the stored time belongs to the area before rounding.
    // The two therefore agree only loosely, hence half a second of tolerance.
    const double t = 0.95 * z.mass / (co2ReducedFlow(z.networkCharacteristic, f) * 0.65 * z.nozzleArea);
    EXPECT_NEAR(t, z.dischargeTime, 0.5);

    // A second run starts from the estimate again and ends the same way.
    const ZoneRecord first = z;
    // The name z refers to the zone this run overwrites, so the earlier results had to be copied
    // into first. Exact equality holds because the hook replaces the fitted area with the same
    // estimate before the passes begin.
    ASSERT_EQ(runHydraulics(object, refs, inputs, ui, editor.hooks(object, inputs)),
              HydraulicsResult::Success);
    EXPECT_EQ(object.zones[0].nozzleArea, first.nozzleArea);
    EXPECT_EQ(object.zones[0].dischargeTime, first.dischargeTime);
    EXPECT_EQ(object.zones[0].pipeArea, first.pipeArea); // reset before it is summed again
}

TEST(Hydraulics, ManualModeMakesOnePassOnTheEstimate) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    const HydraulicsInputs inputs = inputsFor("1", "35", false);
    EditorHooks editor;
    RecordingUi ui;
    ASSERT_EQ(runHydraulics(object, refs, inputs, ui, editor.hooks(object, inputs)),
              HydraulicsResult::Success);

    // 50 / 11500 / 0.65 / 35 is about 0.0001911 m2, which the hook stores as 0.000192. The pass
    // runs on that value, and storing it rounds up again to 0.000193.
    const double estimate = roundUp(50 / 11500.0 * (1 / 0.65) / 35, 6);
    const ZoneRecord& z = object.zones[0];
    EXPECT_EQ(z.nozzleArea, roundUp(estimate, 6));
    EXPECT_GT(z.nozzleArea, estimate); // rounding up always moves one step
    // The flow is taken at the estimate, not at the stored area one step larger. It gives about
    // 17.7 s, far from the 35 s asked for, and manual mode accepts that as a success.
    const double q = co2ReducedFlow(z.networkCharacteristic, estimate / 1);
    const double t = 0.95 * 50 / (q * 0.65 * estimate);
    EXPECT_NEAR(z.dischargeTime, t, t * 1e-12);
    EXPECT_GT(std::fabs(z.dischargeTime - 35), 0.1); // no fit in manual mode
    EXPECT_EQ(object.header.hydraulicsDone, 1);
}

TEST(Hydraulics, ResultMessages) {
    EXPECT_EQ(hydraulicsResultMessage(0), "");
    EXPECT_EQ(hydraulicsResultMessage(1), "Площадь насадков превышает площадь трубопроводов!\n"
                                          "Необходимо изменить параметры трубопроводной разводки!");
    EXPECT_EQ(hydraulicsResultMessage(2), "Значение приведенного расхода вышло за ограничения!\n"
                                          "Необходимо изменить параметры трубопроводной разводки!");
    EXPECT_EQ(hydraulicsResultMessage(3), "Не задано нормативное время выпуска ГОТВ!");
    EXPECT_EQ(hydraulicsResultMessage(5), "Процесс расчета не сошелся!\n"
                                          "Необходимо изменить параметры трубопроводной разводки!");
    // Code 4 lies between known codes but has no text of its own, so it gets the same fallback as
    // codes outside the range. The user sees this fallback after a failure inside the fit.
    for (int other : {-1, 4, 6, 100})
        EXPECT_EQ(hydraulicsResultMessage(other), "Unknown ERROR");
}

// One way a run stops: what is changed before the run, what the user sees, what comes back.
struct StopCase {
    const char* what;
    // Applied to fresh data just before the run, so a case may break the object, the reference
    // lists or the inputs without affecting the next case.
    std::function<void(ObjectEntry&, AppState&, HydraulicsInputs&)> change;
    std::vector<std::string> texts;
    // Kept apart from the texts so that a case also fixes whether each text came as a plain
    // message or as a warning, and in which order.
    std::vector<UiEvent::Kind> kinds;
    // Empty when the run ended before the fit could give a result code, as with a failed network
    // check or a failure in the distribution.
    std::optional<HydraulicsResult> result;
};

// GoogleTest finds this overload through the namespace of StopCase and prints the case's name on a
// failure. Without it the parameter would be shown as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.what;
}

class RunStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(RunStops, ShowTheirMessageAndChangeNoResultBeyondTheirStep) {
    AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    // Set in advance so that clearing the mark can be seen. A run stopped before the estimate has
    // to leave it at 1.
    object.header.hydraulicsDone = 1;
    HydraulicsInputs inputs = inputsFor();
    GetParam().change(object, refs, inputs);
    // Taken after the change, so the comparison below is with the zone the run was given. An
    // object without zones gets an empty record, since index 0 would not exist.
    const ZoneRecord before = object.zones.empty() ? ZoneRecord{} : object.zones[0];
    EditorHooks editor;
    RecordingUi ui;
    const auto result = runHydraulics(object, refs, inputs, ui, editor.hooks(object, inputs));

    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(ui.texts(), GetParam().texts);
    std::vector<UiEvent::Kind> kinds;
    for (const UiEvent& e : ui.events)
        kinds.push_back(e.kind);
    EXPECT_EQ(kinds, GetParam().kinds);
    EXPECT_EQ(editor.refreshes, 0);
    EXPECT_TRUE(test::allFinite(object));
    // A converged run and one that used up its passes both store a time, so they are left out
    // here. Every other ending must leave the old time in place.
    if (!object.zones.empty() && result != HydraulicsResult::NotConverged &&
        result != HydraulicsResult::Success) {
        EXPECT_EQ(object.zones[0].dischargeTime, before.dischargeTime);
    }
    // Only a run that reached the estimate has cleared the done mark.
    EXPECT_EQ(object.header.hydraulicsDone, editor.estimates > 0 ? 0 : 1);
}

using Kind = UiEvent::Kind;
// The expected text is built from the list name and the index, so these cases check which list and
// which position are reported and do not repeat the wording.
std::string indexError(const char* list, int index) {
    return listIndexMessage(list, index);
}

// Each row departs from the one-module object: 5 m of 20 mm pipe, two elbows, one nozzle and 50 kg
// to be delivered in 30 s. The values are chosen to reach one particular stop. A mass of 3000 kg,
// for example, gives an estimate of about 0.0134 m2 against 0.000314 m2 of pipe, so the run stops
// at the area limit.
const StopCase kStops[] = {
    {"no network",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.network.reset(); },
     {"Необходимо задать список участков"},
     {Kind::Message},
     std::nullopt},
    {"collector missing",
     [](ObjectEntry&, AppState&, HydraulicsInputs& in) { in.moduleCountText = "3"; },
     {"Количество баллонов больше одного. Обязательно наличие коллектора."},
     {Kind::Message},
     std::nullopt},
    {"section rule",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.network->sections->front()->length = 0; },
     {"Участок №1 должна быть указана длина участка"},
     {Kind::Message},
     std::nullopt},
    {"pipe volume",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         // 60 m of 50 mm pipe hold about 0.1178 m3, where the unchanged network holds about 0.0016
         // m3. The volume allowed depends on the zone's mass, as the case with zero mass ends with
         // the same warning.
         o.network->sections->front()->diameter = 50;
         o.network->sections->front()->length = 60;
     },
     {"Слишком большой объем трубопроводов!"},
     {Kind::Warning},
     std::nullopt},
    {"zone groups",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         // Section 1 becomes a tee that feeds zone 0 through section 2 and zone 1 through section
         // 3. It then serves two zones that do not share a group, which the check refuses.
         o.zones[0].group = 1;
         o.zones.push_back(test::zone(10, 1, 2));
         SectionRecord& top = *o.network->sections->front();
         top.fittings = std::vector<FitingUse>{tee()};
         addChild(top, section(2, 1, 20, {nozzle(0)}));
         addChild(top, section(3, 1, 20, {nozzle(1)}));
     },
     {"Участок №1 обслуживает зоны не объединенные в группы"},
     {Kind::Message},
     std::nullopt},
    {"no normative time",
     [](ObjectEntry&, AppState&, HydraulicsInputs& in) { in.dischargeTimeText = "0"; },
     {"Не задано нормативное время выпуска ГОТВ!"},
     {Kind::Warning},
     HydraulicsResult::NoDischargeTime},
    {"empty normative time",
     [](ObjectEntry&, AppState&, HydraulicsInputs& in) { in.dischargeTimeText = ""; },
     {"Не задано нормативное время выпуска ГОТВ!"},
     {Kind::Warning},
     HydraulicsResult::NoDischargeTime},
    {"nozzle area above the pipes",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.zones[0].mass = 3000; },
     {hydraulicsResultMessage(1)},
     {Kind::Warning},
     HydraulicsResult::NozzleAreaTooLarge},
    {"nozzle area below 1e-9 m2",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         o.header.agentReducedFlow = 0; // no estimate: the fit starts from the zone's area
         o.zones[0].nozzleArea = 5e-10;
     },
     {hydraulicsResultMessage(2)},
     {Kind::Warning},
     HydraulicsResult::ReducedFlowOutOfLimits},
    {"reduced flow below its limit",
     [](ObjectEntry&, AppState& r, HydraulicsInputs&) { r.gotvList[2].reducedFlow = 1e9; },
     {hydraulicsResultMessage(2)},
     {Kind::Warning},
     HydraulicsResult::ReducedFlowOutOfLimits},
    {"failure inside the reduced flow gives q = 0",
     [](ObjectEntry&, AppState& r, HydraulicsInputs&) { r.fitingList[0].resistance = -1e4; },
     {"Ошибка расчета приведенного расхода: характеристика сети должна быть больше 0",
      hydraulicsResultMessage(2)},
     {Kind::Message, Kind::Warning},
     HydraulicsResult::ReducedFlowOutOfLimits},
    {"failure inside the fit",
     [](ObjectEntry&, AppState& r, HydraulicsInputs&) {
         // The negative resistance pulls the characteristic below zero, so the reduced flow
         // reports its failure and comes back as 0. With the agent's lower limit also at 0 that
         // value is not stopped there, and the pass goes on to divide by it. In the case above the
         // limit is still positive and ends the run one step earlier.
         r.fitingList[0].resistance = -1e4;
         r.gotvList[2].reducedFlow = 0;
     },
     {"Ошибка расчета приведенного расхода: характеристика сети должна быть больше 0",
      "Ошибка вычисления: деление на ноль, расход ГОТВ равен 0", "Unknown ERROR"},
     {Kind::Message, Kind::Message, Kind::Warning},
     HydraulicsResult::NothingComputed},
    // Arithmetic without a result: a clear message, and the run ends there.
    {"zero module count",
     [](ObjectEntry& o, AppState&, HydraulicsInputs& in) {
         // The network check takes the count from the input text and the distribution from the
         // header, so both are set to 0.
         o.header.moduleCount = 0;
         in.moduleCountText = "0";
     },
     {"Количество модулей должно быть больше 0!"},
     {Kind::Message},
     std::nullopt},
    {"zero declared nozzle count",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.zones[0].nozzleCount = 0; },
     {"Кол-во насадок зоны должно быть больше 0!"},
     {Kind::Message},
     std::nullopt},
    {"zero hose diameter",
     [](ObjectEntry&, AppState& r, HydraulicsInputs&) { r.rukavList[1].diameter = 0; },
     {"Диаметр рукава высокого давления должен быть больше 0!"},
     {Kind::Message},
     std::nullopt},
    {"negative diameter read from a file",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.network->sections->front()->diameter = -20; },
     {"Участок №1: диаметр трубопровода не может быть отрицательным"},
     {Kind::Message},
     std::nullopt},
    {"negative length read from a file",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.network->sections->front()->length = -100; },
     {"Участок №1: длина участка не может быть отрицательной"},
     {Kind::Message},
     std::nullopt},
    {"negative length below the first section",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         // Section 1 has to lose its nozzle and gain a tee before it can branch. The declared
         // count of 2 matches the two new nozzles, which leaves the negative length as the single
         // defect.
         SectionRecord& top = *o.network->sections->front();
         top.fittings = std::vector<FitingUse>{tee()};
         addChild(top, section(2, 1, 20, {nozzle(0)}));
         addChild(top, section(3, -0.5, 20, {nozzle(0)}));
         o.zones[0].nozzleCount = 2;
     },
     {"Участок №3: длина участка не может быть отрицательной"},
     {Kind::Message},
     std::nullopt},
    {"negative diameter of the section below the collector",
     [](ObjectEntry& o, AppState&, HydraulicsInputs& in) {
         // The diameter of a single continuation is raised to powers such as 5.25, and std::pow
         // gives NaN for a negative base with such an exponent. The check must refuse it before
         // the distribution runs.
         o.header.moduleCount = 2;
         in.moduleCountText = "2";
         auto collector = section(kCollectorNumber, 2, 50);
         addChild(*collector, section(1, 4, -32, {nozzle(0)}));
         o.network->sections = listOf(std::move(collector));
     },
     {"Участок №1: диаметр трубопровода не может быть отрицательным"},
     {Kind::Message},
     std::nullopt},
    {"negative diameter of a node that feeds only another zone",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         // The calculation gives figures for zone 0 only, and section 3 feeds zone 1 alone. It is
         // refused all the same, because the check goes through the whole tree and not just the
         // path to the first zone.
         o.zones.push_back(test::zone(10, 1));
         SectionRecord& top = *o.network->sections->front();
         top.fittings = std::vector<FitingUse>{tee()};
         addChild(top, section(2, 1, 20, {nozzle(0)}));
         SectionRecord& node = addChild(top, section(3, 1, -25));
         addChild(node, section(4, 1, 20, {nozzle(1)}));
     },
     {"Участок №3: диаметр трубопровода не может быть отрицательным"},
     {Kind::Message},
     std::nullopt},
    {"zero zone mass",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.zones[0].mass = 0; },
     {"Слишком большой объем трубопроводов!"},
     {Kind::Warning},
     std::nullopt},
    {"no zone",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.zones.clear(); },
     {"В объекте не задана ни одна зона"},
     {Kind::Message},
     std::nullopt},
    {"no module type",
     [](ObjectEntry&, AppState&, HydraulicsInputs& in) { in.moduleTypePosition = -1; },
     {"Не выбран тип модуля"},
     {Kind::Message},
     std::nullopt},
    // Positions read from a file, outside their lists.
    {"agent outside the list",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.header.agentIndex = 5; },
     {indexError(kAgentListName, 5)},
     {Kind::Message},
     std::nullopt},
    {"module outside the list",
     [](ObjectEntry&, AppState&, HydraulicsInputs& in) { in.moduleTypePosition = 5; },
     {indexError(kModuleListName, 5)},
     {Kind::Message},
     std::nullopt},
    {"hose outside the list",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) { o.network->rukavIndex = 5; },
     {indexError(kHoseListName, 5)},
     {Kind::Message},
     std::nullopt},
    {"fitting outside the list",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         o.network->sections->front()->fittings->front() = fiting(5);
     },
     {indexError(kFitingListName, 5)},
     {Kind::Message},
     std::nullopt},
    {"nozzle zone outside the list",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         o.network->sections->front()->fittings->back() = nozzle(5);
     },
     {indexError(kZoneListName, 5)},
     {Kind::Message},
     std::nullopt},
    {"negative nozzle zone",
     [](ObjectEntry& o, AppState&, HydraulicsInputs&) {
         o.network->sections->front()->fittings->back() = nozzle(-1);
     },
     {indexError(kZoneListName, -1)},
     {Kind::Message},
     std::nullopt},
};

// Every row becomes a test of its own, so one failing stop does not hide the others.
INSTANTIATE_TEST_SUITE_P(Hydraulics, RunStops, ::testing::ValuesIn(kStops));

// The volume and the pipe area are written before the volume limit is tested, so they stay in the
// object after the stop: 0.117810 m3 and about 0.00196 m2. No hooks are passed, which the run
// accepts.
TEST(Hydraulics, PipeVolumeStopKeepsTheNewVolume) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    object.network->sections->front()->diameter = 50;
    object.network->sections->front()->length = 60;
    RecordingUi ui;
    EXPECT_EQ(runHydraulics(object, refs, inputsFor(), ui), std::nullopt);
    const double v = 3.14159 * 50 * 50 * 1e-6 * 60 * 0.25;
    EXPECT_EQ(object.header.networkVolume, roundUp(v, 6));
    EXPECT_EQ(object.zones[0].pipeArea, 3.14159 * 50 * 0.001 * 50 * 0.001 * 0.25);
}

// With a reduced-flow law q = B a the discharge time does not depend on the area: the fit scales the area
// by t / t_n on every pass and never reaches the normative time.
TEST(Hydraulics, NonConvergenceStoresTheLastPassAfter1001Passes) {
    std::vector<GotvRecord> agents = test::factoryRefs().gotvList;
    GotvRecord& agent = agents[2];
    // Only the term in a is left, so q = B / (sqrt(S) * 0.65 * F / n). Multiplying by 0.65 * F
    // cancels the area, and the time is the same on every pass.
    agent.coefA = agent.coefC = agent.coefD = 0;
    // The lower limit is almost removed, because the first pass has a flow of only about 0.49 and
    // would otherwise end with code 2.
    agent.reducedFlow = 1e-9;
    ZoneRecord z = test::zone(100, 1);
    z.networkCharacteristic = 4; // sqrt(S) = 2
    // Far above the start area of 10 m2, so the comparison with the pipes cannot end the fit
    // first.
    z.pipeArea = 1000;
    z.nozzleArea = 10;
    // This is 0.2 s short of 30 s, outside the 0.1 s the fit accepts, and near enough that 1000
    // reductions by 29.8 / 30 still leave about 0.0124 m2, well above the smallest admissible
    // area.
    const double time = 29.8;
    agent.coefB = 0.95 * z.mass * 2 / (1 * time); // t = 0.95 M sqrt(S) / (B n)
    ObjectRecord header{};
    header.agentIndex = 2;
    RecordingUi ui;
    const HydraulicsResult result = fitNozzleArea(z, header, agents, inputsFor(), ui);

    EXPECT_EQ(result, HydraulicsResult::NotConverged);
    EXPECT_NEAR(z.dischargeTime, time, 1e-9);
    // The first pass keeps the area; the 1000 further passes scale it by t / t_n each.
    const double last = 10 * std::pow(time / 30, 1000);
    // The relative part of the tolerance allows for rounding gathered over 1000 multiplications.
    EXPECT_NEAR(z.nozzleArea, roundUp(last, 6), last * 1e-9 + 1e-12);
    EXPECT_TRUE(ui.texts().empty());
}

TEST(Hydraulics, NonConvergenceThroughTheRunKeepsTheDoneMarkCleared) {
    AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    // A first distribution supplies S, from which coefB is set to give 29.85 s whatever the area.
    // The run below repeats the distribution and reaches the same S.
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);
    const double s = object.zones[0].networkCharacteristic;
    GotvRecord& agent = refs.gotvList[2];
    agent.coefA = agent.coefC = agent.coefD = 0;
    agent.reducedFlow = 1e-9;
    agent.coefB = 0.95 * 50 * std::sqrt(s) / 29.85;
    object.zones[0].nozzleArea = 0.0001;
    object.header.agentReducedFlow = 0; // keep the start area
    object.header.hydraulicsDone = 1;
    RecordingUi ui;
    EXPECT_EQ(runHydraulics(object, refs, inputsFor(), ui), HydraulicsResult::NotConverged);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{hydraulicsResultMessage(5)});
    EXPECT_EQ(object.header.hydraulicsDone, 0);
    EXPECT_NEAR(object.zones[0].dischargeTime, 29.85, 1e-9);
    const double last = 0.0001 * std::pow(29.85 / 30, 1000);
    // The area shrinks to about 6.65e-7 m2, still above 1e-9, and is stored as 0.000001 after
    // rounding up.
    EXPECT_NEAR(object.zones[0].nozzleArea, roundUp(last, 6), 1e-12);
}

// The declared nozzle count divides the total area only after the area limits of the pass: a zone without
// nozzle pipes or without area stops at those limits first.
TEST(Hydraulics, ZeroDeclaredNozzleCountFailsOnlyWhereTheFitDividesByIt) {
    const std::vector<GotvRecord> agents = test::factoryRefs().gotvList;
    ObjectRecord header{};
    header.agentIndex = 2;
    RecordingUi ui;
    ZoneRecord z = test::zone(50, 0);
    z.networkCharacteristic = 50;
    z.nozzleArea = 1e-4;
    z.pipeArea = 0; // no section carries a nozzle of the zone
    // An area of 1e-4 m2 is more than no pipe at all, so the first limit ends the pass before the
    // nozzle count is used.
    EXPECT_EQ(fitNozzleArea(z, header, agents, inputsFor(), ui), HydraulicsResult::NozzleAreaTooLarge);
    z.pipeArea = 1;
    z.nozzleArea = 0;
    EXPECT_EQ(fitNozzleArea(z, header, agents, inputsFor(), ui), HydraulicsResult::ReducedFlowOutOfLimits);
    EXPECT_TRUE(ui.texts().empty());
    EXPECT_EQ(z.nozzleArea, 0);
    EXPECT_EQ(z.dischargeTime, 0);
    z.nozzleArea = 1e-4;
    // Both limits now pass and the division by the count is reached. fitNozzleArea lets the
    // failure out as an exception and leaves the area untouched; solveZones is the one that turns
    // such a failure into a message.
    EXPECT_THROW(fitNozzleArea(z, header, agents, inputsFor(), ui), VelkorError);
    EXPECT_EQ(z.nozzleArea, 1e-4);
}

// Only a count of zero leaves a division without a result. A negative module count (possible only in a
// damaged file) is divided by twice like any other and adds no module connections; a negative declared
// nozzle count makes the mean characteristic negative, which the reduced flow then refuses.
TEST(Hydraulics, NegativeCountsFollowTheFormulas) {
    const AppState refs = test::factoryRefs();
    ObjectEntry one = test::singleModuleObject();
    distributeCharacteristics(one, refs, test::kTestModulePosition, true);
    ObjectEntry negative = test::singleModuleObject();
    negative.header.moduleCount = -1;
    distributeCharacteristics(negative, refs, test::kTestModulePosition, true);
    // Dividing by -1 twice gives the same number back, so exact equality is right here.
    EXPECT_EQ(negative.zones[0].networkCharacteristic, one.zones[0].networkCharacteristic);

    ObjectEntry collector = test::singleModuleObject();
    auto top = section(kCollectorNumber, 2, 50);
    addChild(*top, section(1, 4, 32, {nozzle(0)}));
    collector.network->sections = listOf(std::move(top));
    collector.header.moduleCount = -3;
    distributeCharacteristics(collector, refs, test::kTestModulePosition, true);
    const double scale = pw(32.0 / 50, 5.25);
    // The sign cancels in the two divisions and leaves about 0.795 m, as for three modules. The
    // term for the connections on the collector is absent, unlike in the test with a count of 3.
    const double g = (pw(50.0 / 16, 1.25) * 1.0 + 3) / -3 / -3;
    const double h = scale * equivByHand(2, 50, 1, {}) + g + equivByHand(4, 32, 1, {{0, 1}});
    const double m = h / pw(32 * 0.001, 5.25) * 1.1e-8;
    EXPECT_NEAR(collector.zones[0].networkCharacteristic, m, m * kRelTol);

    ObjectEntry nozzles = test::singleModuleObject();
    nozzles.zones[0].nozzleCount = -2;
    distributeCharacteristics(nozzles, refs, test::kTestModulePosition, true);
    EXPECT_NEAR(nozzles.zones[0].networkCharacteristic, -one.zones[0].networkCharacteristic / 2,
                one.zones[0].networkCharacteristic * kRelTol);
    // solveZones is called without the nozzle count that would have summed the pipe area, so the
    // area is set by hand to get past the limit on the pipes and reach the reduced flow.
    nozzles.zones[0].pipeArea = 1;
    RecordingUi ui;
    EXPECT_EQ(solveZones(nozzles, refs.gotvList, inputsFor(), ui), HydraulicsResult::ReducedFlowOutOfLimits);
    // Just the message from the reduced flow is shown. The warning that belongs to the result code
    // is added by runHydraulics, as the matching case in kStops shows.
    EXPECT_EQ(ui.texts(),
              std::vector<std::string>{
                  "Ошибка расчета приведенного расхода: характеристика сети должна быть больше 0"});
    EXPECT_TRUE(test::allFinite(nozzles));
}

TEST(Hydraulics, AgentFunctionsReportTheirFailuresAndGiveZero) {
    const std::vector<GotvRecord> agents = test::factoryRefs().gotvList;
    struct Case {
        std::function<double(UserInterface&)> call;
        std::string message;
    };
    const std::string noS = "Ошибка расчета приведенного расхода: характеристика сети должна быть больше 0";
    // NaN has to be refused like 0 and -3, so the test for S must be one that NaN fails. An area
    // of 1e-300 passes the test for zero, but the square of a overflows and the sum is no longer
    // finite. A flow of 1e200 overflows in the same way when the pressure squares it.
    const std::vector<Case> cases = {
        {[&](UserInterface& ui) { return calcReducedFlow(agents, 2, 0, 1e-4, ui); }, noS},
        {[&](UserInterface& ui) { return calcReducedFlow(agents, 2, -3, 1e-4, ui); }, noS},
        {[&](UserInterface& ui) { return calcReducedFlow(agents, 2, std::nan(""), 1e-4, ui); }, noS},
        {[&](UserInterface& ui) { return calcReducedFlow(agents, 2, 50, 0, ui); },
         "Ошибка расчета приведенного расхода: деление на ноль, площадь насадка равна 0"},
        {[&](UserInterface& ui) { return calcReducedFlow(agents, 2, 50, 1e-300, ui); },
         "Ошибка вычисления: недопустимое значение (приведенный расход)"},
        {[&](UserInterface& ui) { return calcReducedFlow(agents, 3, 50, 1e-4, ui); },
         listIndexMessage(kAgentListName, 3)},
        {[&](UserInterface& ui) { return calcNozzlePressure(agents, -1, 1e4, 50, 1e-4, ui); },
         listIndexMessage(kAgentListName, -1)},
        {[&](UserInterface& ui) { return calcNozzlePressure(agents, 2, 1e200, 50, 1e-4, ui); },
         "Ошибка вычисления: недопустимое значение (давление перед насадком)"},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the list must hold exactly the one message of that
        // call.
        RecordingUi ui;
        EXPECT_EQ(c.call(ui), 0);
        EXPECT_EQ(ui.texts(), std::vector<std::string>{c.message});
    }
    RecordingUi ui;
    const double q = calcReducedFlow(agents, 2, 50, 1e-4, ui);
    EXPECT_NEAR(q, co2ReducedFlow(50, 1e-4), std::fabs(q) * kRelTol);
    // With q of about 27204, y is about 156.3 and the pressure comes to about 4.23. The pressure
    // falls as the flow or the characteristic grows.
    const double y = std::pow(0.65 * 1e-4 * q, 2) * 50;
    EXPECT_NEAR(calcNozzlePressure(agents, 2, q, 50, 1e-4, ui), 4.4 - 0.0009 * y - 1.03e-6 * y * y, 1e-12);
    EXPECT_TRUE(ui.texts().empty());
}

// The report re-runs the distribution without the network check: every defect the check would have
// caught ends it with a message, never with a NaN.
TEST(Hydraulics, DistributionWithoutTheNetworkCheckFailsCleanly) {
    struct Case {
        const char* what;
        std::function<void(ObjectEntry&)> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no hose", [](ObjectEntry& o) { o.network->rukavIndex = -1; },
         "Для батареи должен быть указан рукав высокого давления."},
        {"hose outside", [](ObjectEntry& o) { o.network->rukavIndex = 9; },
         listIndexMessage(kHoseListName, 9)},
        {"zero diameter", [](ObjectEntry& o) { o.network->sections->front()->diameter = 0; },
         "Участок №1: деление на ноль, диаметр трубопровода равен 0"},
        {"zero continuation diameter",
         [](ObjectEntry& o) {
             // With two modules and one continuation, the diameter 0 of section 1 becomes the one
             // the first chain is converted to. The message therefore names section 1 and not the
             // collector.
             o.header.moduleCount = 2;
             auto collector = section(kCollectorNumber, 1, 40);
             addChild(*collector, section(1, 1, 0, {nozzle(0)}));
             o.network->sections = listOf(std::move(collector));
         },
         "Участок №1: деление на ноль, диаметр трубопровода равен 0"},
        {"no zone", [](ObjectEntry& o) { o.zones.clear(); }, listIndexMessage(kZoneListName, 0)},
        {"zone outside in servedZones",
         [](ObjectEntry& o) {
             // Section 2 lies below the first chain, so its flow share is needed and its served
             // zones are looked up. The list is written by hand because collecting it from the
             // nozzles would give 0 and not 7.
             SectionRecord& top = *o.network->sections->front();
             top.fittings = std::vector<FitingUse>{tee()};
             SectionRecord& child = addChild(top, section(2, 1, 20, {nozzle(0)}));
             addChild(top, section(3, 1, 20, {nozzle(0)}));
             child.servedZones = std::vector<std::int32_t>{7};
         },
         listIndexMessage(kZoneListName, 7)},
    };
    const AppState refs = test::factoryRefs();
    for (const Case& c : cases) {
        ObjectEntry object = test::singleModuleObject();
        c.change(object);
        // Written out as try and catch because the text of the failure is compared too, and the
        // case is named when nothing is thrown.
        try {
            distributeCharacteristics(object, refs, test::kTestModulePosition, false);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const VelkorError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        // Checked after the failure as well: what was written before the stop must not contain a
        // NaN or an infinity.
        EXPECT_TRUE(test::allFinite(object)) << c.what;
    }
}

TEST(Hydraulics, SharesAndCountsCheckTheirZoneIndexes) {
    std::vector<ZoneRecord> zones{test::zone(10, 1)};
    auto s = section(1, 1, 20, {nozzle(0)});
    EXPECT_THROW(zoneShare(zones, 1, true), VelkorError);
    EXPECT_THROW(sectionShare(*s, zones, -1, true), VelkorError);
    // The served zones include the requested one, yet the call still fails, since the masses of
    // all of them are needed for the sum.
    s->servedZones = std::vector<std::int32_t>{0, 3};
    EXPECT_THROW(sectionShare(*s, zones, 0, true), VelkorError);
    EXPECT_EQ(countZoneNozzles(*s, 4), 0); // counting compares, it does not look the zone up
    std::optional<SectionList> list = listOf(section(1, 1, 20, {nozzle(2)}));
    // This count adds the pipe's cross-section to the nozzle's zone, so zone 2 has to exist.
    // countZoneNozzles writes nothing to zones and can accept a number outside the list.
    EXPECT_THROW(countNozzles(list, zones), VelkorError);
    // A zone of mass 0 among the zones of the calculation shares as 1, not as 0 / 0.
    zones[0].mass = 0;
    EXPECT_EQ(zoneShare(zones, 0, true), 1);
    s->servedZones = std::vector<std::int32_t>{0};
    EXPECT_EQ(sectionShare(*s, zones, 0, true), 1);
}

TEST(Hydraulics, SolveZonesShowsAFailureInsideTheFitAndComputesNothing) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = test::singleModuleObject();
    object.header.agentIndex = 4;
    const ZoneRecord before = object.zones[0];
    RecordingUi ui;
    // The failure is caught inside solveZones, shown once and turned into a result code, where a
    // direct call of fitNozzleArea would throw. An object with no zones gives the same code.
    EXPECT_EQ(solveZones(object, refs.gotvList, inputsFor(), ui), HydraulicsResult::NothingComputed);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{listIndexMessage(kAgentListName, 4)});
    EXPECT_EQ(object.zones[0].nozzleArea, before.nozzleArea);
    object.zones.clear();
    EXPECT_EQ(solveZones(object, refs.gotvList, inputsFor(), ui), HydraulicsResult::NothingComputed);
}

TEST(Hydraulics, CountNozzlesWritesEverySectionAndThePipeAreas) {
    std::vector<ZoneRecord> zones{test::zone(10, 1), test::zone(10, 1)};
    auto top = section(kCollectorNumber, 1, 50, {tee()});
    SectionRecord& node = addChild(*top, section(1, 1, 32, {tee()}));
    addChild(node, section(2, 1, 20, {nozzle(0)}));
    addChild(node, section(3, 1, 25, {nozzle(1)}));
    addChild(*top, section(4, 1, 15, {nozzle(0)}));
    std::optional<SectionList> list = listOf(std::move(top));
    // Each section counts the nozzles in its own fittings and in everything below it: 1 for each
    // end section, 2 for the inner node and 3 for the collector, which is also the returned total.
    EXPECT_EQ(countNozzles(list, zones), 3);
    EXPECT_EQ(list->front()->nozzlesBelow, 3);
    EXPECT_EQ(node.nozzlesBelow, 2);
    EXPECT_EQ(node.children->at(1)->nozzlesBelow, 1);
    const double a20 = 3.14159 * 20 * 0.001 * 20 * 0.001 * 0.25;
    const double a15 = 3.14159 * 15 * 0.001 * 15 * 0.001 * 0.25;
    // Zone 0 has nozzles on the 20 mm and the 15 mm pipe at different depths, and both
    // cross-sections are summed, about 0.000491 m2. The pipes that only lead to them do not count.
    EXPECT_NEAR(zones[0].pipeArea, a20 + a15, 1e-15);
    EXPECT_NEAR(zones[1].pipeArea, 3.14159 * 25 * 0.001 * 25 * 0.001 * 0.25, 1e-15);
    // All lengths are 1 m, so the volume is the sum of the squared diameters, 4774 mm2, times pi /
    // 4: about 0.003749 m3. The function gives it unrounded; rounding up to the 6th decimal
    // happens when a run stores it.
    EXPECT_NEAR(calcNetworkVolume(list),
                3.14159 * 0.25 * 1e-6 * (50 * 50 + 32 * 32 + 20 * 20 + 25 * 25 + 15 * 15), 1e-15);
    EXPECT_EQ(calcNetworkVolume(std::nullopt), 0);
}

} // namespace
} // namespace velkor
