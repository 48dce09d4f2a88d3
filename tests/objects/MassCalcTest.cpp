/*
 * Pins down the agent calculation with worked numbers, from the zone volume through the masses and
 * the module count to the nozzle area and fill ratio. Agents and modules come from the delivered
 * reference books by position, or are built with a chosen capacity and residue, and go into
 * computeMass with inputs from cube(). The zone mass and nozzle area step up at their last kept
 * decimal, and the stepped mass enters the later results. Other cases cover refused zone texts,
 * zero divisors, values that are not finite and an overflowing count.
 */
#include "objects/MassCalc.h"

#include "core/Errors.h"
#include "core/File1.h"
#include "refdata/Factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace velkor {
namespace {

constexpr double kTol = 1e-9;

// Taken by position in the delivered agent list, so inserting an agent before it changes the
// expectations here: they rest on a fill coefficient of 0.72 and 14.9 kg/m3 under pressure.
GotvRecord carbonDioxide() {
    return factoryGotv().at(2);
}
// The first module type of the carbon dioxide list: 25 l, no residue.
BalonRecord firstCompressedModule() {
    return factoryBalon().at(15);
}

// Sets just the fields these cases need and leaves zero in the rest, so that a case can choose a
// capacity and residue that make the usable charge zero, negative or NaN.
BalonRecord module(std::int32_t capacity, double residual) {
    BalonRecord b{};
    std::strcpy(b.name, "test");
    b.gasType = 2;
    b.capacity = capacity;
    b.residualAgent = residual;
    return b;
}

// Leaves pipeVolume and agentReducedFlow at their defaults, for which the cases expect no pipe
// residue and a reduced flow of 11500. The calculation adds 1 m to each side, so a side of 1 gives
// 8 m3, not 1.
MassInputs cube(double side, double concentration) {
    MassInputs in;
    in.length = in.width = in.height = side;
    in.concentration = concentration;
    in.dischargeTime = 30;
    return in;
}

TEST(CheckZoneInputs, RefusesEachBoxInOrder) {
    struct Case {
        ZoneInputTexts texts;
        ZoneInputBox box;
        const char* message;
    };
    const Case cases[] = {
        {{"", "2", "3", "1"}, ZoneInputBox::Length, kNoLengthMessage},
        {{"0.5", "2", "3", "1"}, ZoneInputBox::Length, kNoLengthMessage}, // below 1 m
        {{"-2", "2", "3", "1"}, ZoneInputBox::Length, kNoLengthMessage},
        {{"1", "", "3", "1"}, ZoneInputBox::Width, kNoWidthMessage},
        {{"1", "0.99", "3", "1"}, ZoneInputBox::Width, kNoWidthMessage},
        {{"1", "2", "0", "1"}, ZoneInputBox::Height, kNoHeightMessage},
        {{"1", "2", "3", "0"}, ZoneInputBox::NozzleCount, kNoNozzlesMessage},
        {{"1", "2", "3", ""}, ZoneInputBox::NozzleCount, kNoNozzlesMessage},
        {{"", "", "", ""}, ZoneInputBox::Length, kNoLengthMessage}, // the first failure only
    };
    for (const Case& c : cases) {
        const ZoneInputCheck check = checkZoneInputs(c.texts);
        EXPECT_FALSE(check) << c.texts.length << "|" << c.texts.width;
        EXPECT_EQ(check.box, c.box);
        EXPECT_STREQ(check.message, c.message);
    }
    // Exactly 1 m is accepted, as are fractions; the limit refuses what lies below it, such as
    // 0.99.
    EXPECT_TRUE(checkZoneInputs({"1", "1.5", "12.25", "3"}));
}

TEST(ComputeMass, UnitCubeAtSixKilogramsPerCubicMetre) {
    // V = 2 x 2 x 2 = 8 m3; 6 x 8 = 48 kg goes one step up to 48.1 kg.
    const MassResult r = computeMass(cube(1, 6), carbonDioxide(), firstCompressedModule());
    EXPECT_NEAR(r.volume, 8.0, kTol);
    EXPECT_NEAR(r.zoneMass, 48.1, kTol);
    // X = 25 x 0.72 = 18 kg; 1.05 x 48.1 / 18 = 2.806 -> 3 modules.
    EXPECT_NEAR(r.usableCharge, 18.0, kTol);
    EXPECT_EQ(r.moduleCount, 3);
    EXPECT_NEAR(r.totalMass, 1.05 * 48.1, kTol);
    // 48.1 / 11500 / 0.65 / 30 = 0.00021449 m2, one step up at the sixth decimal.
    EXPECT_NEAR(r.nozzleArea, 0.000215, 1e-12);
    EXPECT_NEAR(r.pipeResidue, 0.0, kTol);
}

TEST(ComputeMass, PipelineAndModuleResidueEnterTheStoredMass) {
    MassInputs in = cube(2, 0.7); // V = 27 m3, 18.9 -> 19.0 kg
    in.pipeVolume = 0.02;         // 0.02 x 14.9 = 0.298 kg in the pipes
    in.agentReducedFlow = 11500;
    const BalonRecord b = module(40, 0.4); // X = 40 x 0.72 - 0.4 = 28.4 kg
    const MassResult r = computeMass(in, carbonDioxide(), b);
    EXPECT_NEAR(r.zoneMass, 19.0, kTol);
    EXPECT_NEAR(r.pipeResidue, 0.298, kTol);
    // The stored mass grows by one residue per module, so the count n stands on both sides of n x
    // X >= 1.05 x (m + n x r). Solving for n gives the second divisor, 1 - 1.05 x r / X. Here
    // 0.7135 / 0.9852 = 0.7242, so one module is enough.
    const double expectedCount = std::ceil(1.05 * (19.0 + 0.298) / 28.4 / (1 - 1.05 * 0.4 / 28.4));
    EXPECT_EQ(r.moduleCount, static_cast<int>(expectedCount));
    EXPECT_EQ(r.moduleCount, 1);
    EXPECT_NEAR(r.totalMass, 1.05 * (19.0 + 0.298 + 1 * 0.4), kTol);
}

TEST(ComputeMass, HandComputedLiquefiedAgentWithModuleResidue) {
    // Хладон 227ea (fill 1.1 kg/l, 38.3 kg/m3 under pressure, q = 12000) in 1ЛТ(150-40-12) modules
    // (40 l, 0.4 kg residue); a 5 x 4 x 3 m zone at 0.637 kg/m3, 0.012 m3 of pipeline, 30 s.
    const GotvRecord agent = factoryGotv().at(1);
    const BalonRecord b = factoryBalon().at(5);
    ASSERT_EQ(b.capacity, 40);
    MassInputs in;
    in.length = 5;
    in.width = 4;
    in.height = 3;
    in.concentration = 0.637;
    in.pipeVolume = 0.012;
    in.dischargeTime = 30;
    in.agentReducedFlow = 12000;
    const MassResult r = computeMass(in, agent, b);
    // V = 6 x 5 x 4 = 120 m3.
    EXPECT_NEAR(r.volume, 120.0, 1e-12);
    // 0.637 x 120 = 76.44 kg; one step of the first decimal up: 76.5 kg.
    EXPECT_NEAR(r.zoneMass, 76.5, 1e-12);
    // 76.5 / 12000 / 0.65 / 30 = 0.00032692 m2; one step of the sixth decimal up: 0.000327 m2.
    EXPECT_NEAR(r.nozzleArea, 0.000327, 1e-12);
    // 0.012 x 1.0 x 38.3 = 0.4596 kg in the pipes.
    EXPECT_NEAR(r.pipeResidue, 0.4596, 1e-12);
    // X = 40 x 1.1 - 0.4 = 43.6 kg.
    EXPECT_NEAR(r.usableCharge, 43.6, 1e-12);
    // 1.05 x (76.5 + 0.4596) / 43.6 = 1.85339; / (1 - 1.05 x 0.4 / 43.6 = 0.990367) = 1.87141 -> 2.
    EXPECT_EQ(r.moduleCount, 2);
    // 1.05 x (76.5 + 0.4596 + 2 x 0.4) = 1.05 x 77.7596 = 81.64758 kg, not rounded.
    EXPECT_NEAR(r.totalMass, 81.64758, 1e-9);
    // Shown: 81.65 kg; 81.64758 / 40 / 2 = 1.02059 -> 1.02 kg/l.
    EXPECT_NEAR(roundHalf(r.totalMass, 2), 81.65, 1e-12);
    ASSERT_TRUE(fillRatioFor(r.totalMass, b.capacity, 2));
    EXPECT_NEAR(*fillRatioFor(r.totalMass, b.capacity, 2), 1.02, 1e-12);
}

// With capacity 1 and residue 0.5, X = 0.22 and the second divisor is 1 - 1.05 x 0.5 / 0.22 =
// -1.39: an added module would need more agent for its own residue than it can deliver. A count of
// 0 reports this without an exception.
TEST(ComputeMass, ModulesThatCannotHoldMoreThanTheirResidueGiveNoCount) {
    struct Case {
        BalonRecord module;
        const char* what;
    };
    // fill coefficient 0.72: X = capacity x 0.72 - residual.
    const Case cases[] = {
        {module(0, 0), "X = 0"},
        {module(1, 1.0), "X < 0"},
        {module(1, 0.5), "0 < X < 1.05 x residual"},
    };
    for (const Case& c : cases) {
        MassInputs in = cube(1, 6);
        in.pipeVolume = 0.1;
        const MassResult r = computeMass(in, carbonDioxide(), c.module);
        EXPECT_EQ(r.moduleCount, 0) << c.what;
        EXPECT_NEAR(r.totalMass, 1.05 * (48.1 + 0.1 * 14.9), kTol) << c.what;
        EXPECT_TRUE(std::isfinite(r.totalMass)) << c.what;
    }
}

TEST(ComputeMass, ZeroTimeGivesNoAreaAndZeroFlowUsesTheDefault) {
    MassInputs in = cube(1, 6);
    in.dischargeTime = 0;
    EXPECT_EQ(computeMass(in, carbonDioxide(), firstCompressedModule()).nozzleArea, 0.0);
    // nozzleAreaFor takes time, mass, flow and does not round, unlike the area in computeMass. A
    // zero time gives 0 instead of a division by zero; a zero flow falls back to 11500.
    EXPECT_EQ(nozzleAreaFor(0, 48.1, 0), 0.0);
    EXPECT_NEAR(nozzleAreaFor(30, 48.1, 0), 48.1 / 11500 / 0.65 / 30, 1e-15);
    EXPECT_NEAR(nozzleAreaFor(10, 48.1, 10000), 48.1 / 10000 / 0.65 / 10, 1e-15);
}

TEST(ComputeMass, ReferenceValuesThatAreNotNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    GotvRecord badFill = carbonDioxide();
    badFill.fillCoefficient = nan;
    EXPECT_THROW(computeMass(cube(1, 6), badFill, firstCompressedModule()), VelkorError);
    GotvRecord badDensity = carbonDioxide();
    // cube() leaves no pipeline, yet an infinite density must still be refused: infinity times
    // zero is NaN, which would spread into the stored mass.
    badDensity.densityUnderPressure = inf;
    EXPECT_THROW(computeMass(cube(1, 6), badDensity, firstCompressedModule()), VelkorError);
    EXPECT_THROW(computeMass(cube(1, 6), carbonDioxide(), module(25, nan)), VelkorError);
    MassInputs in = cube(1, 6);
    in.agentReducedFlow = nan;
    EXPECT_THROW(computeMass(in, carbonDioxide(), firstCompressedModule()), VelkorError);
}

// V = 1000000 cubed = 1e18 m3, and the pipes add about 1.5e101 kg. The count is finite but far
// beyond int32, so it is held at the largest int32; converting such a double directly would be
// undefined.
TEST(ComputeMass, HugeInputsStayFiniteAndTheCountSaturates) {
    MassInputs in = cube(999999, 999999);
    in.pipeVolume = 1e100;
    const MassResult r = computeMass(in, carbonDioxide(), firstCompressedModule());
    EXPECT_TRUE(std::isfinite(r.totalMass));
    EXPECT_EQ(r.moduleCount, std::numeric_limits<std::int32_t>::max());
    // A usable charge so small that the count overflows a double is refused, not stored as infinity.
    GotvRecord tiny = carbonDioxide();
    tiny.fillCoefficient = 1e-308;
    in.pipeVolume = 1e100;
    EXPECT_THROW(computeMass(in, tiny, module(1, 0)), VelkorError);
}

// The arguments are mass, flow, time, a different order from nozzleAreaFor. A zero flow gives no
// value here, where nozzleAreaFor would use its default; a NaN flow throws.
TEST(RecalcNozzleArea, KeepsTheAreaWithoutFlowOrTime) {
    EXPECT_FALSE(recalcNozzleArea(48.1, 0, 30));
    EXPECT_FALSE(recalcNozzleArea(48.1, 11500, 0));
    const auto area = recalcNozzleArea(48.1, 11500, 60);
    ASSERT_TRUE(area);
    EXPECT_NEAR(*area, 0.000108, 1e-12); // 0.00010725 one step up
    EXPECT_THROW(recalcNozzleArea(48.1, std::numeric_limits<double>::quiet_NaN(), 30), VelkorError);
}

// 50.505 / 25 / 3 = 0.6734, rounded to 0.67. Zero modules and zero capacity both give no value,
// and zero capacity also writes its reason through the optional last argument.
TEST(FillRatio, RoundedPerModuleAndNothingForZero) {
    const auto ratio = fillRatioFor(50.505, 25, 3);
    ASSERT_TRUE(ratio);
    EXPECT_NEAR(*ratio, 0.67, kTol);
    EXPECT_NEAR(*fillRatioFor(50.505, 25, 100), 0.02, kTol);
    EXPECT_FALSE(fillRatioFor(50.505, 25, 0));
    std::string failure;
    EXPECT_FALSE(fillRatioFor(50.505, 0, 2, &failure));
    EXPECT_EQ(failure, kZeroCapacityMessage);
}

TEST(HydraulicsDone, SetsTheHeaderFlag) {
    ObjectEntry object;
    setHydraulicsDone(object, true);
    EXPECT_EQ(object.header.hydraulicsDone, 1);
    setHydraulicsDone(object, false);
    EXPECT_EQ(object.header.hydraulicsDone, 0);
}

} // namespace
} // namespace velkor
