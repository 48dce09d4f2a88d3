// The hydraulic calculation of two small networks, worked out by hand. Each expected figure is written
// here as the formula of the method on the network's own numbers, and once more as the reference value
// that an independent evaluation of the same formulas in 60-digit decimal arithmetic gave, so a fault in
// an exponent, a constant, a unit or the order of the steps shows against both.

#include "NetworkFixtures.h"
#include "core/File1.h"
#include "core/UserInterface.h"
#include "network/Hydraulics.h"
#include "network/NetworkValidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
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

// Doubles evaluated in another order than the program's: a few units of the last digit.
constexpr double kRelTol = 1e-12;
// Results of several passes of the fit against the 60-digit reference.
constexpr double kFitRelTol = 1e-10;

constexpr int kNarrowing = 4; // the factory "Сужение", resistance 0.22

double pw(double x, double e) {
    return std::pow(x, e);
}

// Section length plus each fitting as pipe length: (D x 0.001)^1.25 * 76.4 * zeta * count, m.
double equiv(double length, double diameterMm, double x, std::initializer_list<std::pair<double, int>> fits) {
    double l = length;
    for (const auto& [zeta, count] : fits)
        l += pw(diameterMm * x * 0.001, 1.25) * 76.4 * zeta * count;
    return l;
}

// Cross-section of a pipe, m2, with the method's pi.
double area(double diameterMm) {
    return 3.14159 * diameterMm * 0.001 * diameterMm * 0.001 * 0.25;
}

// The delivered CO2: reduced flow, kg/(s m2), for the characteristic S and the area f of one nozzle, m2.
double co2Flow(double S, double f) {
    const double a = 1 / (std::sqrt(S) * (0.65 * f));
    return -507 + 42.8 * a - 0.024 * a * a + 4.68e-6 * a * a * a;
}

void expectRel(double actual, double expected, double tol, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tol) << what;
}

// The object editor's estimate for the normative time, as the run asks it.
HydraulicsHooks estimateHooks(ObjectEntry& object, const HydraulicsInputs& inputs) {
    HydraulicsHooks hooks;
    hooks.recalcNozzleArea = [&object, &inputs] {
        const double t = readDecimal(inputs.dischargeTimeText);
        ZoneRecord& z = object.zones[0];
        z.nozzleArea = roundUp(z.mass / object.header.agentReducedFlow * (1 / 0.65) / t, 6);
    };
    return hooks;
}

HydraulicsInputs inputs(const char* modules, bool automatic) {
    HydraulicsInputs in;
    in.moduleCountText = modules;
    in.moduleTypePosition = test::kTestModulePosition; // "2ЛТ(150-40-12)": equivalent length 3 m
    in.dischargeTimeText = "30";
    in.automaticMode = automatic;
    return in;
}

ObjectEntry objectWith(int modules, std::vector<ZoneRecord> zones, std::unique_ptr<SectionRecord> top) {
    ObjectEntry object;
    object.header.agentIndex = 2; // CO2
    object.header.moduleIndex = test::kTestModulePosition;
    object.header.moduleCount = modules;
    object.header.agentReducedFlow = 11500;
    object.header.massDone = 1;
    object.zones = std::move(zones);
    object.network = std::make_unique<BatareyRecord>();
    object.network->rukavIndex = test::kTestHose; // "РВД 16.25.1000": 1000 mm long, 16 mm inside
    object.network->sections = listOf(std::move(top));
    return object;
}

// Three modules; collector 1.2 m of 50 mm with two elbows; its one continuation, the tee node No. 1
// (6 m of 32 mm, a through-tee and an elbow); below it No. 2 (3 m of 20 mm, two elbows and a nozzle)
// and No. 3 (4.5 m of 25 mm, a narrowing and a nozzle). One zone of 120 kg with two nozzles.
ObjectEntry threeModuleNetwork() {
    auto collector = section(kCollectorNumber, 1.2, 50, {elbow(2)});
    SectionRecord& node = addChild(*collector, section(1, 6, 32, {tee(), elbow()}));
    addChild(node, section(2, 3, 20, {elbow(2), nozzle(0)}));
    addChild(node, section(3, 4.5, 25, {nozzle(0), fiting(kNarrowing)}));
    return objectWith(3, {test::zone(120, 2)}, std::move(collector));
}

struct ThreeModuleFigures {
    double g, h, mNode, m2, m3, S;
};

ThreeModuleFigures threeModuleByHand() {
    ThreeModuleFigures x{};
    const double n = 3;
    // The single continuation governs the first chain: f = e * 32 mm with e = 1 (one zone).
    const double f = 32;
    const double scale = pw(f / 50, 5.25);
    // Hose (section/hose diameter ratio, hose length in m) and module valve, each module 1/n of the flow,
    // then the n module connections on the collector as through-tees, converted to the diameter f.
    x.g = (pw(50.0 / 16, 1.25) * (1000 * 0.001) + 3) / n / n + scale * pw(50 * 0.001, 1.25) * 76.4 * 1.3 * n;
    // The collector converted to f, then the node's own equivalent length as it stands.
    x.h = scale * equiv(1.2, 50, 1, {{0.15, 2}}) + x.g + equiv(6, 32, 1, {{1.3, 1}, {0.15, 1}});
    // Two nozzles of the zone are fed through the first chain.
    x.mNode = 2 * 2 * x.h / pw(f * 0.001, 5.25) * 1.1e-8;
    x.m2 = equiv(3, 20, 1, {{0.15, 2}, {0, 1}}) * 1 / pw(20 * 0.001, 5.25) * 1.21e-8 + x.mNode;
    x.m3 = equiv(4.5, 25, 1, {{0, 1}, {0.22, 1}}) * 1 / pw(25 * 0.001, 5.25) * 1.21e-8 + x.mNode;
    // Mean over the declared nozzle count.
    x.S = x.m2 / 2 + x.m3 / 2;
    return x;
}

TEST(HydraulicsHandCheck, ThreeModulesCollectorTeeNodeTwoNozzlesAutomatic) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = threeModuleNetwork();
    const HydraulicsInputs in = inputs("3", true);
    RecordingUi ui;
    ASSERT_EQ(runHydraulics(object, refs, in, ui, estimateHooks(object, in)), HydraulicsResult::Success);
    EXPECT_TRUE(ui.texts().empty());

    const ThreeModuleFigures x = threeModuleByHand();
    expectRel(x.g, 1.4715650102114566, kRelTol, "g reference");
    expectRel(x.h, 9.1381907673064321, kRelTol, "h reference");
    expectRel(x.mNode, 28.331887613580781, kRelTol, "node reference");
    expectRel(x.m2, 60.229922154065638, kRelTol, "No. 2 reference");
    expectRel(x.m3, 42.874625072009880, kRelTol, "No. 3 reference");
    expectRel(x.S, 51.552273613037759, kRelTol, "S reference");

    const SectionRecord& collector = *object.network->sections->front();
    const SectionRecord& node = *collector.children->front();
    const SectionRecord& s2 = *node.children->at(0);
    const SectionRecord& s3 = *node.children->at(1);
    expectRel(s2.fittings->at(1).characteristic, x.m2, kRelTol, "nozzle of No. 2");
    expectRel(s3.fittings->at(0).characteristic, x.m3, kRelTol, "nozzle of No. 3");
    EXPECT_EQ(s2.fittings->at(0).characteristic, 0); // the elbows carry no characteristic
    const ZoneRecord& z = object.zones[0];
    expectRel(z.networkCharacteristic, x.S, kRelTol, "S");

    EXPECT_EQ(collector.nozzlesBelow, 2);
    EXPECT_EQ(node.nozzlesBelow, 2);
    EXPECT_EQ(s2.nozzlesBelow, 1);
    EXPECT_EQ(s3.nozzlesBelow, 1);
    // The pipes carrying the nozzles: 20 and 25 mm.
    expectRel(z.pipeArea, area(20) + area(25), kRelTol, "pipe area");
    expectRel(z.pipeArea, 0.0008050324375, kRelTol, "pipe area reference");
    // 0.0103330822 m3 of pipe, stored one step of the 6th decimal up.
    const double volume = 3.14159 * 1e-6 * 0.25 * (50 * 50 * 1.2 + 32 * 32 * 6 + 20 * 20 * 3 + 25 * 25 * 4.5);
    expectRel(volume, 0.01033308220875, kRelTol, "volume reference");
    EXPECT_NEAR(object.header.networkVolume, 0.010334, 1e-15);

    // The fit starts from 0.000536 m2 (120 kg at 11500 kg/(s m2) in 30 s) and meets 30 s on its fifth
    // pass at F = 0.000222091160887591 m2, stored as 0.000223.
    EXPECT_NEAR(z.nozzleArea, 0.000223, 1e-15);
    EXPECT_NEAR(z.dischargeTime, 29.977310868537687, 29.98 * kFitRelTol);
    EXPECT_LE(std::fabs(z.dischargeTime - 30), 0.1);
    const double F = 0.000222091160887591384598;
    const double t = 0.95 * 120 / (co2Flow(x.S, F / 2) * 0.65 * F);
    EXPECT_NEAR(t, z.dischargeTime, 29.98 * kFitRelTol);
    EXPECT_EQ(object.header.hydraulicsDone, 1);
}

TEST(HydraulicsHandCheck, ThreeModulesCollectorTeeNodeTwoNozzlesManual) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = threeModuleNetwork();
    const HydraulicsInputs in = inputs("3", false);
    RecordingUi ui;
    ASSERT_EQ(runHydraulics(object, refs, in, ui, estimateHooks(object, in)), HydraulicsResult::Success);

    // One pass on the estimate: 120 / 11500 / 0.65 / 30 = 0.000535117 m2, rounded up to 0.000536.
    const ThreeModuleFigures x = threeModuleByHand();
    const double F = 0.000536;
    const double q = co2Flow(x.S, F / 2);
    expectRel(q, 20762.697570739879, kRelTol, "q reference");
    const double t = 0.95 * 120 / (q * 0.65 * F);
    expectRel(t, 15.759517866822455, kRelTol, "t reference");
    const ZoneRecord& z = object.zones[0];
    expectRel(z.dischargeTime, t, kRelTol, "discharge time");
    // The stored area is the estimate rounded up once more.
    EXPECT_NEAR(z.nozzleArea, 0.000537, 1e-15);
    EXPECT_EQ(object.header.hydraulicsDone, 1);
}

// Two modules; collector 2 m of 40 mm with a through-tee and an elbow and two continuations: No. 1
// (3 m of 20 mm, nozzle of zone 0) and the node No. 2 (5 m of 32 mm, a radial tee, two elbows) with
// No. 3 (2.5 m of 20 mm, nozzle of zone 0, a narrowing) and No. 4 (1.5 m of 15 mm, nozzle of zone 1).
// Zone 0: 80 kg, two nozzles; zone 1: 40 kg.
ObjectEntry twoZoneNetwork() {
    auto collector = section(kCollectorNumber, 2, 40, {tee(), elbow()});
    addChild(*collector, section(1, 3, 20, {nozzle(0)}));
    SectionRecord& node = addChild(*collector, section(2, 5, 32, {fiting(kBranchTeeFiting), elbow(2)}));
    addChild(node, section(3, 2.5, 20, {nozzle(0), fiting(kNarrowing)}));
    addChild(node, section(4, 1.5, 15, {nozzle(1)}));
    return objectWith(2, {test::zone(80, 2), test::zone(40, 1)}, std::move(collector));
}

struct TwoZoneFigures {
    double mCollector, m1, m2, m3, S;
};

// `share` is the flow share of zone 0 in the node No. 2, which serves zones 0 and 1.
TwoZoneFigures twoZoneByHand(double share) {
    TwoZoneFigures x{};
    const double n = 2;
    // Two continuations: the first chain ends at the collector, f = its own diameter (scale 1).
    const double f = 40;
    const double g = (pw(40.0 / 16, 1.25) * 1.0 + 3) / n / n + 1 * pw(40 * 0.001, 1.25) * 76.4 * 1.3 * n;
    const double h = 1 * equiv(2, 40, 1, {{1.3, 1}, {0.15, 1}}) + g;
    x.mCollector = 2 * 2 * h / pw(f * 0.001, 5.25) * 1.1e-8;
    x.m1 = equiv(3, 20, 1, {{0, 1}}) * 1 / pw(20 * 0.001, 5.25) * 1.21e-8 + x.mCollector;
    x.m2 = equiv(5, 32, 1, {{1.3, 1}, {0.15, 2}}) * 1 / pw(32 * share * 0.001, 5.25) * 1.21e-8 + x.mCollector;
    x.m3 = equiv(2.5, 20, 1, {{0, 1}, {0.22, 1}}) * 1 / pw(20 * 0.001, 5.25) * 1.21e-8 + x.m2;
    x.S = x.m1 / 2 + x.m3 / 2;
    return x;
}

TEST(HydraulicsHandCheck, TwoZonesShareTheNodeThatServesBoth) {
    const AppState refs = test::factoryRefs();
    ObjectEntry object = twoZoneNetwork();
    const HydraulicsInputs in = inputs("2", true);
    RecordingUi ui;
    // Pass 1 gives 13.2 s for the estimate 0.000357 m2; every further pass shrinks the area, the cubic
    // law makes the flow grow faster than the area falls, and the sixth pass finds 2.6e-12 m2, below
    // the smallest admissible area. Nothing of the fit is stored.
    EXPECT_EQ(runHydraulics(object, refs, in, ui, estimateHooks(object, in)),
              HydraulicsResult::ReducedFlowOutOfLimits);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{hydraulicsResultMessage(2)});
    EXPECT_NEAR(object.zones[0].nozzleArea, 0.000357, 1e-15);
    EXPECT_EQ(object.zones[0].dischargeTime, 0);
    EXPECT_EQ(object.header.hydraulicsDone, 0);
    const double q = co2Flow(object.zones[0].networkCharacteristic, 0.000357 / 2);
    expectRel(0.95 * 80 / (q * 0.65 * 0.000357), 13.218493756374930, kRelTol, "first pass reference");

    // Zone groups 0: the node's share of zone 0 is sqrt(80 / 120).
    const double share = std::sqrt(80.0 / 120);
    expectRel(share, 0.81649658092772603, kRelTol, "share reference");
    const TwoZoneFigures x = twoZoneByHand(share);
    expectRel(x.mCollector, 8.7154820067494878, kRelTol, "collector reference");
    expectRel(x.m1, 38.880191547234345, kRelTol, "No. 1 reference");
    expectRel(x.m2, 25.162948152521567, kRelTol, "No. 2 reference");
    expectRel(x.m3, 51.571311102925615, kRelTol, "No. 3 reference");
    expectRel(x.S, 45.225751325079980, kRelTol, "S reference");

    const SectionRecord& collector = *object.network->sections->front();
    const SectionRecord& s1 = *collector.children->at(0);
    const SectionRecord& node = *collector.children->at(1);
    expectRel(sectionShare(node, object.zones, 0, true), share, kRelTol, "share");
    expectRel(s1.fittings->front().characteristic, x.m1, kRelTol, "nozzle of No. 1");
    expectRel(node.children->at(0)->fittings->front().characteristic, x.m3, kRelTol, "nozzle of No. 3");
    EXPECT_EQ(node.children->at(1)->fittings->front().characteristic, 0); // zone 1 is not calculated
    expectRel(object.zones[0].networkCharacteristic, x.S, kRelTol, "S");
    EXPECT_EQ(object.zones[1].networkCharacteristic, 0);
    expectRel(object.zones[0].pipeArea, 2 * area(20), kRelTol, "pipe area of zone 0");
    expectRel(object.zones[1].pipeArea, area(15), kRelTol, "pipe area of zone 1");
    EXPECT_EQ(collector.nozzlesBelow, 3);
    EXPECT_EQ(node.nozzlesBelow, 2);
    EXPECT_NEAR(object.header.networkVolume, 0.008528, 1e-15); // 0.00852745335625 m3 rounded up

    // Both zones in group 1: with groupZones on they share the node's flow as one (share 1); the report
    // switches it off and gets the share of zone 0 alone again.
    object.zones[0].group = object.zones[1].group = 1;
    distributeCharacteristics(object, refs, test::kTestModulePosition, true);
    const TwoZoneFigures grouped = twoZoneByHand(1);
    expectRel(grouped.S, 39.838823034967947, kRelTol, "grouped S reference");
    expectRel(object.zones[0].networkCharacteristic, grouped.S, kRelTol, "grouped S");
    distributeCharacteristics(object, refs, test::kTestModulePosition, false);
    expectRel(object.zones[0].networkCharacteristic, x.S, kRelTol, "S without groups");
}

} // namespace
} // namespace velkor
