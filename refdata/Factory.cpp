/*
 * Keeps the delivered reference data in constant tables and turns each one into a list of the
 * fixed-layout records that the book files store. Rows are copied in table order, and text passes
 * through setFieldText on the way. The functions share no mutable state and build a new list per
 * call, so a caller may change it or move from it. The loads in RefBooks.cpp use such a list both
 * for the bytes of a missing book and for the records in memory, so an edit here leaves existing
 * files with a non-zero count as they are.
 */
#include "refdata/Factory.h"

#include "core/Cp1251.h"

namespace velkor {

namespace {

// Rows fill these members by position, so reordering the members means reordering the columns of
// kGotv too. Neighbouring columns share the type double, and the compiler would not notice a swap.
struct GotvValues {
    const char* name;
    std::int32_t gasType;
    double density, fillCoefficient, liquidDensity, reducedFlow;
    double coefA, coefB, coefC, coefD, coefA1, coefB1, coefC1;
    double densityUnderPressure, extConcentration;
};

constexpr GotvValues kGotv[] = {
    {"Хладон 125", Liquefied, 5.208, 0.9, 1167, 10000, -386, 36, -0.0188, 3.4e-6, 2.12, -0.0003, -1.16e-6,
     27.5, 9.8},
    {"Хладон 227ea", Liquefied, 7.28, 1.1, 1410, 12000, -174.5, 43.7, -0.021, 3.58e-6, 2.03, -0.00062,
     -2.47e-7, 38.3, 7.2},
    {"CO2", Compressed, 1.88, 0.72, 775, 11500, -507, 42.8, -0.024, 4.68e-6, 4.4, -0.0009, -1.03e-6, 14.9,
     34.9},
};

// The four integers also fill by position. In "1ЛТ(150-40-18)" the 40 is the capacity and 150 goes
// with a workPressure of 15; the field takes whole numbers only, so "1ЛТ(42-40-18)" has 4.
struct BalonValues {
    const char* name;
    std::int32_t gasType, capacity, workPressure, releaseTime;
    double residualAgent, equivLength;
};

// Liquefied rows must stay ahead of the compressed ones. splitBalon sorts the records into two
// lists by gasType and encodeBalonBook writes the first list before the second, so only a grouped
// table keeps its order through a load and a save. Row 15, counted from 0, becomes entry 0 of the
// second list.
constexpr BalonValues kBalon[] = {
    {"1ЛТ(150-8-12)", Liquefied, 8, 15, 10, 0.07, 2.5},
    {"1ЛТ(150-10-12)", Liquefied, 10, 15, 10, 0.15, 2.5},
    {"1ЛТ(150-16-12)", Liquefied, 16, 15, 10, 0.22, 2.5},
    {"1ЛТ(150-20-12)", Liquefied, 20, 15, 10, 0.26, 2.5},
    {"1ЛТ(150-25-12)", Liquefied, 25, 15, 10, 0.3, 2.5},
    {"1ЛТ(150-40-12)", Liquefied, 40, 15, 10, 0.4, 2.5},
    {"1ЛТ(150-40-18)", Liquefied, 40, 15, 10, 0.4, 6},
    {"1ЛТ(42-40-18)", Liquefied, 40, 4, 10, 0.22, 6},
    {"1ЛТ(60-60-25)", Liquefied, 60, 6, 10, 0.26, 10},
    {"1ЛТ(60-80-38)", Liquefied, 80, 6, 10, 0.3, 10},
    {"1ЛТ(60-100-38)", Liquefied, 100, 6, 10, 0.4, 14},
    {"1ЛТ(60-60-50)", Liquefied, 60, 6, 10, 0.6, 12},
    {"1ЛТ(60-80-50)", Liquefied, 80, 6, 10, 0.6, 12},
    {"1ЛТ(60-100-50)", Liquefied, 100, 6, 10, 0.6, 12},
    {"1ЛТ(60-160-50)", Liquefied, 160, 6, 10, 0.8, 12},
    {"2ЛТ(150-25-12)", Compressed, 25, 15, 60, 0, 2.5},
    {"2ЛТ(150-40-12)", Compressed, 40, 15, 60, 0, 3},
    {"2ЛТ(150-60-12)", Compressed, 60, 15, 60, 0, 13}, // 13, unlike its neighbours
    {"2ЛТ(150-80-12)", Compressed, 80, 15, 60, 0, 3},
    {"2ЛТ(150-100-12)", Compressed, 100, 15, 60, 0, 3},
    {"2ЛТ(150-60-25)", Compressed, 60, 15, 25, 0, 10},
    {"2ЛТ(150-80-25)", Compressed, 80, 15, 25, 0, 10},
    {"2ЛТ(150-100-25)", Compressed, 100, 15, 25, 0, 10},
};

struct RukavValues {
    const char* name;
    std::int32_t length, diameter, workPressure; // mm, mm, kgf/cm2
};

// The delivered data: hose 3 is 355 mm long and hose 4 has a 25 mm bore, whatever their names say.
constexpr RukavValues kRukav[] = {
    {"РВД 16.25.350", 350, 16, 250}, {"РВД 16.25.1000", 1000, 16, 250}, {"РВД 20.22.350", 355, 20, 220},
    {"РВД 27.17.550", 550, 25, 170}, {"РВД 40.5.600", 600, 40, 60},     {"РВД 60.50.750", 750, 50, 60},
};

struct FitingValues {
    const char* name;
    double resistance;
    const char* abbrev;
};

constexpr FitingValues kFiting[] = {
    {"Насадка", 0, "n"},
    {"Угольник 90 град.", 0.15, "a"},
    {"Тройник на проток", 1.3, "b"},
    {"Тройник, радиальный отвод", 1.3, "c"},
    {"Сужение", 0.22, "d"},
};

constexpr double kDiametr[] = {15, 20, 23, 26, 32, 36, 39, 42, 50, 60, 68, 80, 90, 100};

} // namespace

std::vector<GotvRecord> factoryGotv() {
    std::vector<GotvRecord> list;
    for (const auto& v : kGotv) {
        // The empty braces initialize every member, so one that the table does not supply never
        // reaches the book with an indeterminate value: encodeCounted writes the records as raw
        // bytes.
        GotvRecord r{};
        // The text has to lie inside the record, since a pointer written to the file would mean
        // nothing when read back.
        setFieldText(r.name, v.name);
        r.gasType = v.gasType;
        r.density = v.density;
        r.fillCoefficient = v.fillCoefficient;
        r.liquidDensity = v.liquidDensity;
        r.reducedFlow = v.reducedFlow;
        r.coefA = v.coefA;
        r.coefB = v.coefB;
        r.coefC = v.coefC;
        r.coefD = v.coefD;
        r.coefA1 = v.coefA1;
        r.coefB1 = v.coefB1;
        r.coefC1 = v.coefC1;
        r.densityUnderPressure = v.densityUnderPressure;
        r.extConcentration = v.extConcentration;
        list.push_back(r);
    }
    return list;
}

std::vector<BalonRecord> factoryBalon() {
    std::vector<BalonRecord> list;
    for (const auto& v : kBalon) {
        BalonRecord r{};
        setFieldText(r.name, v.name);
        // splitBalon later picks the list by this value: Liquefied goes to balonList1, anything
        // else to balonList2.
        r.gasType = v.gasType;
        r.capacity = v.capacity;
        r.workPressure = v.workPressure;
        r.releaseTime = v.releaseTime;
        r.residualAgent = v.residualAgent;
        r.equivLength = v.equivLength;
        list.push_back(r);
    }
    return list;
}

std::vector<RukavRecord> factoryRukav() {
    std::vector<RukavRecord> list;
    for (const auto& v : kRukav) {
        RukavRecord r{};
        setFieldText(r.name, v.name);
        r.length = v.length;
        r.diameter = v.diameter;
        r.workPressure = v.workPressure;
        list.push_back(r);
    }
    return list;
}

std::vector<FitingRecord> factoryFiting() {
    std::vector<FitingRecord> list;
    for (const auto& v : kFiting) {
        FitingRecord r{};
        setFieldText(r.name, v.name);
        r.resistance = v.resistance;
        setFieldText(r.abbrev, v.abbrev);
        list.push_back(r);
    }
    return list;
}

std::vector<DiametrRecord> factoryDiametr() {
    std::vector<DiametrRecord> list;
    // loadDiametrTold takes these sizes for a missing file or a count of 0; a negative count
    // leaves its list empty.
    for (double d : kDiametr)
        list.push_back(DiametrRecord{d});
    return list;
}

} // namespace velkor
