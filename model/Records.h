#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace velkor {

static_assert(std::endian::native == std::endian::little, "the stored records are little-endian images");

// Gas type of an agent or a module; combo boxes list the captions in this order (value = item + 1).
enum GasType : std::int32_t {
    Liquefied = 1,  // "Сжиженный"
    Compressed = 2, // "Сжатый"
};

// One extinguishing agent (GOTV.gaz), 160 bytes.
struct GotvRecord {
    char name[52];          // "Наименование", Windows-1251, zero-terminated
    std::int32_t gasType;   // GasType, "Тип газа"
    double density;         // "Плотность", vapour density, kg/m3
    double fillCoefficient; // "Коэффициент заполнения", kg per litre of cylinder capacity
    double liquidDensity;   // "Плотность в ж.ф.", kg/m3
    double reducedFlow; // "Приведенный расход газового состава", kg/(s*m2)
    double coefA;       // "A:", reduced-flow cubic
    double coefB;       // "B:"
    double coefC;       // "C:"
    double coefD;       // "D:"
    double coefA1;      // "A1:", nozzle-pressure quadratic
    double coefB1;      // "B1:"
    double coefC1;      // "C1:"
    double densityUnderPressure; // "Плотность под давлением", kg/m3
    double extConcentration;     // "Огнетушащая концентрация", per cent
};
static_assert(sizeof(GotvRecord) == 160);
static_assert(offsetof(GotvRecord, gasType) == 52 && offsetof(GotvRecord, density) == 56);
static_assert(offsetof(GotvRecord, fillCoefficient) == 64 && offsetof(GotvRecord, liquidDensity) == 72);
static_assert(offsetof(GotvRecord, reducedFlow) == 80 && offsetof(GotvRecord, coefA) == 88);
static_assert(offsetof(GotvRecord, coefD) == 112 && offsetof(GotvRecord, coefA1) == 120);
static_assert(offsetof(GotvRecord, coefC1) == 136 && offsetof(GotvRecord, densityUnderPressure) == 144);
static_assert(offsetof(GotvRecord, extConcentration) == 152);

// One cylinder module type (Balon.gaz), 88 bytes.
struct BalonRecord {
    char name[52];             // "Наименование"
    std::int32_t gasType;      // GasType, "Тип газа"
    std::int32_t capacity;     // "Емкость", litres
    std::int32_t workPressure; // "Рабочее давление"
    std::int32_t releaseTime;  // "Время выпуска", s
    std::uint8_t reserved[4];  // always 0
    double residualAgent;      // "Остаток ГОТВ", kg left in the module
    double equivLength;        // "Эквивалентная длина" of the module outlet, m
};
static_assert(sizeof(BalonRecord) == 88);
static_assert(offsetof(BalonRecord, gasType) == 52 && offsetof(BalonRecord, capacity) == 56);
static_assert(offsetof(BalonRecord, workPressure) == 60 && offsetof(BalonRecord, releaseTime) == 64);
static_assert(offsetof(BalonRecord, residualAgent) == 72 && offsetof(BalonRecord, equivLength) == 80);

// One high-pressure hose type (Rukav.gaz), 64 bytes.
struct RukavRecord {
    char name[52];             // "Наименование"
    std::int32_t length;       // "Длина", mm
    std::int32_t diameter;     // "Диаметр", mm
    std::int32_t workPressure; // "Рабочее давление", kgf/cm2
};
static_assert(sizeof(RukavRecord) == 64);
static_assert(offsetof(RukavRecord, length) == 52 && offsetof(RukavRecord, diameter) == 56);
static_assert(offsetof(RukavRecord, workPressure) == 60);

// One fitting type (Fiting.gaz), 72 bytes. Position 0 of the list is the nozzle, 2 and 3 the tees.
struct FitingRecord {
    char name[56];     // "Наименование", at most 50 characters
    double resistance; // "Коэффициент гидравлического сопротивления"
    char abbrev[8];    // "Аббревиатура": one Latin letter in byte 0, the rest 0
};
static_assert(sizeof(FitingRecord) == 72);
static_assert(offsetof(FitingRecord, resistance) == 56 && offsetof(FitingRecord, abbrev) == 64);

// One pipe size (Diametr.gaz), 8 bytes.
struct DiametrRecord {
    double diameter; // "Диаметр трубы", mm
};
static_assert(sizeof(DiametrRecord) == 8);

// What an entry of the assortment book ("Сортамент", Sortament.txt) is for.
enum SortamentKind : std::int32_t {
    kSortamentPipe = 1,   // a pipe of one inner diameter
    kSortamentModule = 2, // a module type, by its name in the module book
    kSortamentHose = 3,   // a hose type, by its name in the hose book
    kSortamentFiting = 4, // a fitting type, by its name in the fitting book
};

// Characters an assortment designation takes.
inline constexpr int kSortamentDesignationChars = 100;

// One entry of the assortment book: what the equipment list prints to order a part by. The book is a
// text file (refdata/Sortament.h); this is its entry in memory, a fixed image so that the book windows
// edit it as they edit the other books' records.
struct SortamentRecord {
    std::int32_t kind;     // SortamentKind
    std::int32_t reserved; // 0
    double diameter;       // a pipe: its inner diameter, mm; otherwise 0
    char item[104];        // a module, hose or fitting: its name as its book gives it, UTF-8, zero-terminated
    char designation[408]; // "Труба 38×3 ГОСТ 8732-78", UTF-8, zero-terminated, at most 100 characters
    double unitMass;       // kg per metre of pipe or per piece; 0 when the book gives none
};
static_assert(sizeof(SortamentRecord) == 536);
static_assert(offsetof(SortamentRecord, diameter) == 8 && offsetof(SortamentRecord, item) == 16);
static_assert(offsetof(SortamentRecord, designation) == 120 && offsetof(SortamentRecord, unitMass) == 528);

// Fixed roles of positions in the fitting list.
inline constexpr int kNozzleFiting = 0;
inline constexpr int kThroughTeeFiting = 2; // also the module connections on the collector
inline constexpr int kBranchTeeFiting = 3;

} // namespace velkor
