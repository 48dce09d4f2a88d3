/*
 * Builds sample objects for the tests, as records in memory and, for very deep networks, as raw
 * file bytes. makeObject gives an object without zones or network, and a test attaches the results
 * of makeZone and makeNetwork where it needs them. Tests repeat these values literally, so
 * changing one here means changing their expectations.
 */
#pragma once

#include "NetworkTestSupport.h"
#include "core/Cp1251.h"
#include "objects/NetworkFile.h"
#include "objects/ObjectFile.h"

#include <cstring>
#include <string>

namespace velkor::test {

// Neither number is checked, so a test can pass a negative length or count on purpose.
inline ZoneRecord makeZone(std::string_view name, double length, int nozzles) {
    ZoneRecord z{};
    setFieldText(z.name, name);
    z.length = length;
    z.width = 4;
    z.height = 3.2;
    z.mass = 12.125;
    z.dischargeTime = 9.75;
    z.group = 1;
    z.nozzleArea = 0.000123;
    z.nozzleCount = nozzles;
    z.networkCharacteristic = 1.5e-7;
    z.pipeArea = 0.0004;
    return z;
}

inline ObjectEntry makeObject(std::string_view name) {
    ObjectEntry e;
    setFieldText(e.header.contractNo, "17/24");
    setFieldText(e.header.contractDate, "05.03.2024");
    setFieldText(e.header.customer, "ООО \"Заказчик\"");
    setFieldText(e.header.objectName, name);
    setFieldText(e.header.objectAddress, "г. Москва, ул. Лесная, 5");
    e.header.agentIndex = 2;
    e.header.moduleIndex = 1;
    e.header.tMin = -40;
    e.header.t0 = 50;
    e.header.altitude = 150;
    e.header.pipeVolume = 0.1;
    e.header.massDone = 1;
    e.header.totalMass = 123.456;
    e.header.moduleCount = 3;
    e.header.pipeResidue = 1.75;
    e.header.fillRatio = 0.675;
    e.header.dischargeTimeNorm = 60;
    e.header.agentReducedFlow = 1400;
    e.header.networkVolume = 0.0125;
    e.header.massConcentrationNorm = 0.637;
    return e;
}

// Collector -> 1 -> {2 (empty fittings list), 3 (nozzle of zone 0)}, with a hose.
inline std::unique_ptr<BatareyRecord> makeNetwork() {
    auto battery = std::make_unique<BatareyRecord>();
    battery->rukavIndex = 1;
    // The list is optional and starts absent; it has to exist before the push_back below.
    battery->sections.emplace();
    battery->sections->push_back(makeSection(kCollectorNumber, "Коллектор", 1.5, 32, {fiting(2, 3)}));
    SectionRecord& one = addChild(*battery->sections->back(),
                                  makeSection(1, "Участок №1", 2.5, 25, {fiting(1, 2), fiting(3, 1)}));
    // emplace() makes the fittings list present but empty, while this section's children list
    // stays absent; the JSON test relies on having both cases.
    addChild(one, makeSection(2, "Участок №2", 3, 20)).fittings.emplace();
    SectionRecord& three = addChild(one, makeSection(3, "Участок №3", 4.25, 15, {fiting(0, 1, 0, 0.031)}));
    three.heightDiff = -0.5;
    three.nozzlesBelow = 1;
    return battery;
}

// An object file of one object whose network is a chain of `depth` sections, written by hand.
inline std::string deepChainFile(int depth) {
    std::string out;
    appendInt32(out, 1);
    // A header of zero bytes: every text is empty and every number is 0.
    out.append(sizeof(ObjectRecord), '\0');
    appendInt32(out, 0);  // zones
    appendInt32(out, 0);  // a network follows
    appendInt32(out, -1); // hose
    appendInt32(out, 0);
    SectionImage image{};
    image.number = 1;
    // Each turn's leading 1 counts the sections at that level: first the roots, then the children
    // of the section just written. With depth 2 the output is 1, section, 0, 1, section, 0, and
    // the 0 after the loop closes the chain.
    for (int i = 0; i < depth; ++i) {
        appendInt32(out, 1);
        // The bytes are copied as they lie in memory, so this relies on SectionImage having the
        // layout of the file.
        out.append(reinterpret_cast<const char*>(&image), sizeof image);
        appendInt32(out, 0); // fittings
    }
    appendInt32(out, 0); // the deepest section has no continuations
    return out;
}

} // namespace velkor::test
