#pragma once

// A small object with hydraulic results for the report tests. The agent's flow laws are chosen simple
// (q = 100 + 0.1 a, p = 0.5 + 0.01 y) so that the expected figures were worked out by hand (with a
// desk calculator in double precision) and none lies near a rounding boundary:
//   f = 0.0031 / 3 m2; rows "Участок 1", "Участок 2", "Участок 4" with S = 1e5, 2e5, 4e5;
//   nozzle masses 1.42069.., 1.41874.., 1.41736.. kg; mean 1.41893.. kg; k = 7.04755..;
//   printed masses k*m: 10.0124.., 9.99866.., 9.98894.. kg; pressures 5.05394.., 9.58290.., 18.6305.. MPa;
//   unevenness -0.124.., 0.0134.., 0.1106.. %.

#include "core/Cp1251.h"
#include "model/AppState.h"
#include "model/ObjectRecords.h"
#include "refdata/Factory.h"

#include <memory>
#include <string>

namespace velkor::test {

inline std::unique_ptr<SectionRecord> section(std::int32_t number, const std::string& name) {
    auto s = std::make_unique<SectionRecord>();
    s->number = number;
    setFieldText(s->name, name);
    s->length = 2;
    s->diameter = 20;
    return s;
}

inline FitingUse nozzle(std::int32_t zone, double characteristic) {
    FitingUse u{};
    u.fitingIndex = 0;
    u.count = 1;
    u.zoneIndex = zone;
    u.characteristic = characteristic;
    return u;
}

inline FitingUse tee() {
    FitingUse u{};
    u.fitingIndex = 2;
    u.count = 1;
    u.zoneIndex = -1;
    return u;
}

// The reference lists with the report's agent at position 2.
inline AppState reportState(int accessLevel) {
    AppState state;
    state.accessLevel = accessLevel;
    state.gotvList = factoryGotv();
    for (const BalonRecord& b : factoryBalon())
        (b.gasType == 1 ? state.balonList1 : state.balonList2).push_back(b);
    state.rukavList = factoryRukav();
    state.fitingList = factoryFiting();
    state.diametrList = factoryDiametr();
    GotvRecord& agent = state.gotvList.at(2);
    setFieldText(agent.name, "Углекислота");
    agent.liquidDensity = 1000;
    agent.densityUnderPressure = 500;
    agent.coefA = 100;
    agent.coefB = 0.1;
    agent.coefC = 0;
    agent.coefD = 0;
    agent.coefA1 = 0.5;
    agent.coefB1 = 0.01;
    agent.coefC1 = 0;
    return state;
}

// Section No. 1 with a nozzle, continued by section 2 (a nozzle) and section 3 (a tee only), which is
// continued by section 4 (a nozzle, and a second nozzle entry that does not count).
inline ObjectEntry reportObject() {
    ObjectEntry e;
    setFieldText(e.header.objectName, "Склад");
    setFieldText(e.header.objectAddress, "ул. Ленина, 1");
    e.header.agentIndex = 2;
    e.header.moduleCount = 2;
    e.header.totalMass = 12.3;
    e.header.networkVolume = 0.0125;
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.mass = 30;
    z.nozzleCount = 3;
    z.nozzleArea = 0.0031;
    z.dischargeTime = 20;
    e.zones.push_back(z);

    auto s1 = section(1, "Участок 1");
    s1->fittings = std::vector<FitingUse>{tee(), nozzle(0, 1e5)};
    auto s2 = section(2, "Участок 2");
    s2->fittings = std::vector<FitingUse>{nozzle(0, 2e5)};
    auto s3 = section(3, "Участок 3");
    s3->fittings = std::vector<FitingUse>{tee()};
    auto s4 = section(4, "Участок 4");
    s4->fittings = std::vector<FitingUse>{nozzle(0, 4e5), nozzle(0, 9e9)};
    s3->children.emplace();
    s3->children->push_back(std::move(s4));
    s1->children.emplace();
    s1->children->push_back(std::move(s2));
    s1->children->push_back(std::move(s3));
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 0;
    e.network->sections.emplace();
    e.network->sections->push_back(std::move(s1));
    return e;
}

// A second object, worked out by hand apart from the program (IEEE doubles, the formulas written out
// again, in the same order): an agent whose flow law uses its square and cube terms
// (q = 100 + 0.1 a + 2 a^2 + 0.5 a^3, p = 0.5 + 0.001 y + 1e-7 y^2), and a zone that declares four
// nozzles of which the network carries two ("Участок 1", S = 1e5, and below it "Участок 2", S = 3e5):
//   f = 0.00789 / 4 = 0.0019725 m2; nozzle masses 9.50476.., 8.37341.. kg; mean (m1 + m2) / 4 = 4.46954..;
//   k * m = 46.5983.., 41.0517.. kg; pressures 3.42255.., 9.03272.. MPa; unevenness -112.656.., -87.3437.. %;
//   Mг 123.456 -> 123.5; 95 % of 58.73 s = 55.7935 -> 55.8; area 0.0019725 -> 0.001973;
//   left in the pipes 468 * 0.03456 = 16.17408 -> 16.175 kg; pipe share 1000 * 0.03456 * 100 / 87.65 =
//   39.4295.. -> 39.5 %.
inline AppState cubicAgentState(int accessLevel) {
    AppState state = reportState(accessLevel);
    GotvRecord& agent = state.gotvList.at(2);
    agent.liquidDensity = 1000;
    agent.densityUnderPressure = 468;
    agent.coefA = 100;
    agent.coefB = 0.1;
    agent.coefC = 2;
    agent.coefD = 0.5;
    agent.coefA1 = 0.5;
    agent.coefB1 = 0.001;
    agent.coefC1 = 1e-7;
    return state;
}

inline ObjectEntry fewerRowsObject() {
    ObjectEntry e;
    setFieldText(e.header.objectName, "Архив");
    setFieldText(e.header.objectAddress, "пр. Мира, 7");
    e.header.agentIndex = 2;
    e.header.moduleCount = 5;
    e.header.totalMass = 123.456;
    e.header.networkVolume = 0.03456;
    ZoneRecord z{};
    setFieldText(z.name, "Хранилище");
    z.mass = 87.65;
    z.nozzleCount = 4;
    z.nozzleArea = 0.00789;
    z.dischargeTime = 58.73;
    e.zones.push_back(z);
    auto s1 = section(1, "Участок 1");
    s1->fittings = std::vector<FitingUse>{nozzle(0, 1e5)};
    auto s2 = section(2, "Участок 2");
    s2->fittings = std::vector<FitingUse>{tee(), nozzle(0, 3e5)};
    s1->children.emplace();
    s1->children->push_back(std::move(s2));
    e.network = std::make_unique<BatareyRecord>();
    e.network->rukavIndex = 0;
    e.network->sections.emplace();
    e.network->sections->push_back(std::move(s1));
    return e;
}

} // namespace velkor::test
