/*
 * Builders turn a few numbers into fittings, sections, zones and reference lists, and
 * singleModuleObject joins them into a complete object with a one-section network. Records refer
 * to each other by position: a fitting points into the fitting list and the zones, and the object
 * header and battery point into the lists from factoryRefs, so the order of those lists is part of
 * the data. A section tree owns its continuations through unique pointers. The allFinite overloads
 * walk a finished object and report whether a NaN or an infinity got into the checked values.
 */
#pragma once

// Small networks and reference lists for the network tests.

#include "core/Cp1251.h"
#include "model/AppState.h"
#include "model/NetworkRecords.h"
#include "model/ObjectRecords.h"
#include "model/Records.h"

#include <cmath>
#include <memory>
#include <vector>

namespace velkor::test {

// The record is value-initialised first, so the members not set here, such as characteristic,
// start at zero. A zone of -1 means that the fitting belongs to no zone.
inline FitingUse fiting(int index, int count = 1, int zone = -1) {
    FitingUse use{};
    use.fitingIndex = index;
    use.count = count;
    use.zoneIndex = zone;
    return use;
}
// The zone comes before the count here, the reverse of fiting: nozzle(1, 2) is two nozzles in the
// zone at position 1.
inline FitingUse nozzle(int zone = 0, int count = 1) {
    return fiting(kNozzleFiting, count, zone);
}
inline FitingUse tee(int count = 1) {
    return fiting(kThroughTeeFiting, count);
}
// Position 1 is the 90 degree elbow in the fitting list of factoryRefs, so reordering that list
// changes what this builds.
inline FitingUse elbow(int count = 1) {
    return fiting(1, count);
}

// The name is left unset. With no fittings given, the optional list stays absent instead of
// becoming present but empty.
inline std::unique_ptr<SectionRecord> section(int number, double length, double diameter,
                                              std::vector<FitingUse> fitings = {}) {
    auto s = std::make_unique<SectionRecord>();
    s->number = number;
    s->length = length;
    s->diameter = diameter;
    if (!fitings.empty())
        s->fittings = std::move(fitings);
    return s;
}

// Appends a continuation and returns it.
inline SectionRecord& addChild(SectionRecord& parent, std::unique_ptr<SectionRecord> child) {
    // The optional list is created with the first continuation, so a section without any keeps it
    // absent.
    if (!parent.children)
        parent.children.emplace();
    parent.children->push_back(std::move(child));
    // The reference is to the section itself, not to its pointer in the vector, so it stays valid
    // when later siblings make the vector reallocate. This allows calls to be chained down a
    // branch.
    return *parent.children->back();
}

// The pointer is moved in with push_back because a braced initialiser list would have to copy it,
// and unique pointers cannot be copied.
inline std::optional<SectionList> listOf(std::unique_ptr<SectionRecord> top) {
    SectionList list;
    list.push_back(std::move(top));
    return list;
}

// The delivered reference lists, as far as the calculation reads them.
inline AppState factoryRefs() {
    AppState refs;
    auto agent = [](const char* name, int gasType, double liquidDensity, double reducedFlow, double a,
                    double b, double c, double d, double a1, double b1, double c1) {
        GotvRecord g{};
        setFieldText(g.name, name);
        g.gasType = gasType;
        g.liquidDensity = liquidDensity;
        g.reducedFlow = reducedFlow;
        g.coefA = a;
        g.coefB = b;
        g.coefC = c;
        g.coefD = d;
        g.coefA1 = a1;
        g.coefB1 = b1;
        g.coefC1 = c1;
        return g;
    };
    // Position matters: singleModuleObject selects the CO2 entry with agent index 2 and repeats
    // its reduced flow of 11500.
    refs.gotvList = {
        agent("Хладон 125", 1, 1167, 10000, -386, 36, -0.0188, 3.4e-6, 2.12, -0.0003, -1.16e-6),
        agent("Хладон 227ea", 1, 1410, 12000, -174.5, 43.7, -0.021, 3.58e-6, 2.03, -0.00062, -2.47e-7),
        agent("CO2", 2, 775, 11500, -507, 42.8, -0.024, 4.68e-6, 4.4, -0.0009, -1.03e-6)};
    auto module = [](const char* name, int gasType, int capacity, double residual, double equivLength) {
        BalonRecord b{};
        setFieldText(b.name, name);
        b.gasType = gasType;
        b.capacity = capacity;
        b.residualAgent = residual;
        b.equivLength = equivLength;
        return b;
    };
    // The first list holds a module of gas type 1 and the second holds modules of gas type 2,
    // matching the gasType values of the agents above.
    refs.balonList1 = {module("1ЛТ(150-8-12)", 1, 8, 0.07, 2.5)};
    refs.balonList2 = {module("2ЛТ(150-25-12)", 2, 25, 0, 2.5), module("2ЛТ(150-40-12)", 2, 40, 0, 3),
                       module("2ЛТ(150-60-12)", 2, 60, 0, 13)};
    auto hose = [](const char* name, int length, int diameter) {
        RukavRecord r{};
        setFieldText(r.name, name);
        r.length = length;
        r.diameter = diameter;
        return r;
    };
    refs.rukavList = {hose("РВД 16.25.350", 350, 16), hose("РВД 16.25.1000", 1000, 16),
                      hose("РВД 20.22.350", 355, 20)};
    auto fit = [](const char* name, double resistance, char abbrev) {
        FitingRecord f{};
        setFieldText(f.name, name);
        f.resistance = resistance;
        // Only the first character is written; the rest of the field stays zero from the
        // initialisation and so ends the text.
        f.abbrev[0] = abbrev;
        return f;
    };
    // A fitting's index is its position here: 0 is the nozzle, 1 the elbow, 2 the through tee, 3
    // the radial tee branch and 4 the reduction. New entries belong at the end, or existing
    // indexes shift.
    refs.fitingList = {fit("Насадка", 0, 'n'), fit("Угольник 90 град.", 0.15, 'a'),
                       fit("Тройник на проток", 1.3, 'b'), fit("Тройник, радиальный отвод", 1.3, 'c'),
                       fit("Сужение", 0.22, 'd')};
    return refs;
}

inline constexpr int kTestModulePosition = 1; // "2ЛТ(150-40-12)", equivalent length 3 m
inline constexpr int kTestHose = 1;           // "РВД 16.25.1000": 1000 mm long, 16 mm wide

// The dimensions, nozzle area and results stay zero; a caller that needs one sets it afterwards.
inline ZoneRecord zone(double mass, int nozzleCount, int group = 0) {
    ZoneRecord z{};
    setFieldText(z.name, "Зона 1");
    z.mass = mass;
    z.nozzleCount = nozzleCount;
    z.group = group;
    return z;
}

// One module on section No. 1 (5 m of 20 mm pipe, two elbows) carrying the one nozzle of a 50 kg zone.
// With the delivered CO2 the automatic fit converges on 30 s.
inline ObjectEntry singleModuleObject() {
    ObjectEntry object;
    object.header.agentIndex = 2;
    object.header.moduleIndex = kTestModulePosition;
    object.header.moduleCount = 1;
    object.header.agentReducedFlow = 11500;
    object.header.massDone = 1;
    object.zones.push_back(zone(50, 1));
    // Set by hand because zone() leaves the area at zero.
    object.zones[0].nozzleArea = 0.000224;
    object.network = std::make_unique<BatareyRecord>();
    object.network->rukavIndex = kTestHose;
    // nozzle(0) points at the zone pushed above, and its count of one matches that zone's nozzle
    // count.
    object.network->sections = listOf(section(1, 5, 20, {elbow(2), nozzle(0)}));
    return object;
}

// Every double of the object's results is finite.
inline bool allFinite(const SectionRecord& s) {
    // Stops at the first bad value and recurses into the continuations. Absent lists and null
    // children count as finite.
    if (!std::isfinite(s.length) || !std::isfinite(s.diameter))
        return false;
    if (s.fittings) {
        for (const FitingUse& use : *s.fittings) {
            if (!std::isfinite(use.characteristic))
                return false;
        }
    }
    if (s.children) {
        for (const auto& child : *s.children) {
            if (child && !allFinite(*child))
                return false;
        }
    }
    return true;
}

// The members are listed by hand, so a double added to these records goes unchecked until it is
// added here too.
inline bool allFinite(const ObjectEntry& object) {
    const ObjectRecord& h = object.header;
    for (double v : {h.pipeVolume, h.totalMass, h.pipeResidue, h.fillRatio, h.dischargeTimeNorm,
                     h.agentReducedFlow, h.networkVolume, h.massConcentrationNorm}) {
        if (!std::isfinite(v))
            return false;
    }
    for (const ZoneRecord& z : object.zones) {
        for (double v : {z.length, z.width, z.height, z.mass, z.dischargeTime, z.nozzleArea,
                         z.networkCharacteristic, z.pipeArea}) {
            if (!std::isfinite(v))
                return false;
        }
    }
    if (object.network && object.network->sections) {
        for (const auto& s : *object.network->sections) {
            if (s && !allFinite(*s))
                return false;
        }
    }
    return true;
}

} // namespace velkor::test
