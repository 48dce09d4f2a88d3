// The area of the pressure-relief opening: the method's check figures, the industry guidance's formula
// over a table of rooms, and the limits.
#include "network/VentArea.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velkor {
namespace {

// The check room: 248.5 kg of CO2 discharged in 29.9 s, Tmin −20 °C, T0 20 °C, at sea level, Pпр 500 Pa,
// no open opening.
VentInputs checkRoom() {
    VentInputs in;
    in.pressureLimit = 500;
    in.openArea = 0;
    in.mass = 248.5;
    in.dischargeTime = 29.9;
    in.density = 1.88;
    in.tMin = -20;
    in.t0 = 20;
    in.altitude = 0;
    return in;
}

TEST(VentArea, CheckFigures) {
    const VentFigures f = computeVentArea(checkRoom());
    EXPECT_NEAR(f.rho1, 2.176, 0.0005); // 1.88 · 293 / 253.15
    EXPECT_NEAR(f.area, 0.216, 0.002);
    EXPECT_TRUE(f.needed);
    EXPECT_DOUBLE_EQ(f.kh, 1.0);
    EXPECT_DOUBLE_EQ(f.pa, 0.1013);
    EXPECT_NEAR(f.rhoAir, 353 / 293.15, 1e-12);
    // By hand, step by step: ((0.1013 + 0.0005) / 0.1013)^0.2857 − 1 = 1.407689e-3; under the root
    // 1.204162 / (7e6 · 0.1013 · 1.407689e-3) = 1.206343e-3, its root 0.0347324; the factor before it
    // 1.2 · 248.5 / (0.7 · 1.05 · 2.175943 · 29.9) = 6.235935; F = 6.235935 · 0.0347324 = 0.216589.
    EXPECT_NEAR(f.area, 0.216589, 1e-6);
    EXPECT_EQ(ventAreaText(f), "0.2166");
    EXPECT_EQ(ventFigureText(f.rho1, 3), "2.176");
}

// The guidance for CO2 and inert gases: A = M·S / √(P·S_H), M = Mр / t kg/s, S = 1 / ρ with ρ the vapour
// density at the room temperature T0, S_H = C·S/100 + (100 − C)/100 · S_air, S_air = 0.773824 +
// 0.002832967·T0, C the design concentration in per cent, P in Pa.
double guidanceArea(const VentInputs& in, double concentration) {
    const double flow = in.mass / in.dischargeTime;
    const double s = 1 / (in.density * 293 / (273.15 + in.t0));
    const double sAir = 0.773824 + 0.002832967 * in.t0;
    const double sH = concentration * s / 100 + (100 - concentration) / 100 * sAir;
    return flow * s / std::sqrt(in.pressureLimit * sH);
}

TEST(VentArea, AgreesWithTheGuidanceWithinFifteenPerCent) {
    constexpr double kCo2Concentration = 34.9; // the factory agent book's "Огнетушащая концентрация"
    EXPECT_NEAR(guidanceArea(checkRoom(), kCo2Concentration), 0.232, 0.0005);
    const struct {
        double mass, time;
        int tMin, t0;
        double pressure;
    } rooms[] = {
        {248.5, 29.9, -20, 20, 500}, {100, 30, 0, 20, 300},     {500, 60, -10, 25, 1000},
        {50, 20, 5, 20, 200},        {1000, 60, -20, 20, 2000}, {248.5, 29.9, 20, 20, 500},
        {80, 30, 10, 30, 150},       {2000, 60, -15, 22, 1200}, {30, 15, 18, 24, 100},
    };
    for (const auto& r : rooms) {
        VentInputs in = checkRoom();
        in.mass = r.mass;
        in.dischargeTime = r.time;
        in.tMin = r.tMin;
        in.t0 = r.t0;
        in.pressureLimit = r.pressure;
        const double f = computeVentArea(in).area;
        const double a = guidanceArea(in, kCo2Concentration);
        EXPECT_NEAR(f / a, 1.0, 0.15)
            << r.mass << " kg in " << r.time << " s, " << r.pressure << " Pa: F " << f << ", guidance " << a;
    }
}

TEST(VentArea, HeightOpenOpeningsAndNoOpeningNeeded) {
    // At 1000 m: Kh = (1 − 0.022558)^5.2559 = 0.887, and every density and pа with it.
    VentInputs high = checkRoom();
    high.altitude = 1000;
    const VentFigures h = computeVentArea(high);
    EXPECT_NEAR(h.kh, 0.88699, 1e-5);
    EXPECT_NEAR(h.pa, 0.1013 * h.kh, 1e-15);
    EXPECT_NEAR(h.rho1, 1.88 * 293 / 253.15 * h.kh, 1e-12);

    // Openings that stay open are taken off the area...
    VentInputs open = checkRoom();
    open.openArea = 0.1;
    const VentFigures o = computeVentArea(open);
    EXPECT_NEAR(o.area, 0.216589 - 0.1, 1e-6);
    EXPECT_TRUE(o.needed);
    // ... and when they give all of it (the right-hand side at or below 0), no opening is needed.
    for (const double openArea : {0.3, 0.21658924582918013 + 1e-9}) {
        open.openArea = openArea;
        const VentFigures none = computeVentArea(open);
        EXPECT_FALSE(none.needed) << openArea;
        EXPECT_EQ(none.area, 0.0) << openArea;
    }
}

TEST(VentArea, InputsThatGiveNoFigureAreRefused) {
    const auto refused = [](void (*change)(VentInputs&)) {
        VentInputs in = checkRoom();
        change(in);
        EXPECT_THROW(computeVentArea(in), VelkorError);
    };
    refused([](VentInputs& in) { in.pressureLimit = 0; });
    refused([](VentInputs& in) { in.pressureLimit = -500; });
    refused([](VentInputs& in) { in.pressureLimit = NAN; });
    refused([](VentInputs& in) { in.openArea = -0.1; });
    refused([](VentInputs& in) { in.mass = 0; });
    refused([](VentInputs& in) { in.dischargeTime = 0; });
    refused([](VentInputs& in) { in.density = 0; });
    refused([](VentInputs& in) { in.tMin = -274; });
    refused([](VentInputs& in) { in.t0 = -300; });
    refused([](VentInputs& in) { in.altitude = 50000; });
}

TEST(VentArea, TheObjectsInputs) {
    std::vector<GotvRecord> agents(3);
    agents[2].density = 1.88;
    ObjectEntry object;
    object.header.agentIndex = 2;
    object.header.tMin = 5; // the boxes count, not what the header held when it was last saved
    EXPECT_FALSE(ventInputs(object, agents, -20, 20, 150)); // no zone
    object.zones.resize(2);
    EXPECT_FALSE(ventInputs(object, agents, -20, 20, 150)); // Pпр not given: a file written before the inputs
    object.zones[1].pressureLimit = 500;                    // only the first zone is ever calculated
    EXPECT_FALSE(ventInputs(object, agents, -20, 20, 150));
    ZoneRecord& zone = object.zones[0];
    zone.pressureLimit = 700;
    zone.openArea = 0.02;
    zone.mass = 100;
    zone.dischargeTime = 30.05;
    const auto in = ventInputs(object, agents, -20, 20, 150);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->pressureLimit, 700);
    EXPECT_EQ(in->openArea, 0.02);
    EXPECT_EQ(in->mass, 100);
    EXPECT_EQ(in->dischargeTime, 30.05);
    EXPECT_EQ(in->density, 1.88);
    EXPECT_EQ(in->tMin, -20);
    EXPECT_EQ(in->t0, 20);
    EXPECT_EQ(in->altitude, 150);
    object.header.agentIndex = 3;
    EXPECT_THROW(ventInputs(object, agents, -20, 20, 150), VelkorError);
}

} // namespace
} // namespace velkor
