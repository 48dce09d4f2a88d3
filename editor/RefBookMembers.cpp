/*
 * Builds the constant tables that drive the list and editor windows of the five reference books,
 * and hands them out by book. For each list, an access type supplies the functions that read and
 * change AppState, while columns and editor boxes reach into a record by byte offset and size.
 * listDef gathers the appearance, file functions and editor, and withAccess then adds the access
 * functions. Control starts at listed, whose results are positions in the full list; image,
 * replace and erase take such positions, not row numbers.
 */
#include "editor/RefBookMembers.h"

#include "core/File1.h"
#include "model/Records.h"
#include "refdata/RefBooks.h"

#include <cstddef>
#include <numeric>

namespace velkor {

namespace {

using K = RefBookFieldKind;
using C = RefBookCheck;

// --- Which records a window lists, as positions in its book's list ---------------------------------

// Every record of a list from position `First` on.
template <class Record, std::vector<Record> AppState::*List, std::size_t First> struct FromPosition {
    // The size is compared before subtracting because both values are unsigned: an empty list with
    // First = 1 would otherwise wrap round to a huge count. Four records with First = 1 give 1, 2,
    // 3; one record gives nothing.
    static std::vector<std::size_t> listed(const AppState& s) {
        const std::size_t n = (s.*List).size();
        std::vector<std::size_t> positions(n > First ? n - First : 0);
        std::iota(positions.begin(), positions.end(), First);
        return positions;
    }
    // A position past the end throws std::out_of_range here and in replace, whereas erase ignores
    // it.
    static std::string image(const AppState& s, std::size_t p) { return recordImage((s.*List).at(p)); }
    // The whole record is rebuilt from the image and overwritten, so values without an editor box
    // must be carried in the image too.
    static void replace(AppState& s, std::size_t p, const std::string& image) {
        (s.*List).at(p) = recordFromImage<Record>(image);
    }
    // New records go to the end, which leaves the positions already handed out by listed pointing
    // at the same records.
    static void append(AppState& s, const std::string& image) {
        (s.*List).push_back(recordFromImage<Record>(image));
    }
    // Records after the erased one move down by one, so positions taken from listed earlier must
    // be fetched again. First is not checked here: records below it are protected only because
    // listed never gives out their positions.
    static void erase(AppState& s, std::size_t p) {
        auto& list = s.*List;
        if (p < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(p));
    }
};

// The agents of the compressed gas type only; the others are kept and saved but never shown.
struct CompressedAgents : FromPosition<GotvRecord, &AppState::gotvList, 0> {
    // Hides the inherited listed, while the other four functions come from the base and still
    // index the full list. If the records at 0 and 2 are compressed and the one at 1 is not, the
    // result is 0, 2, so the second row stands for position 2.
    static std::vector<std::size_t> listed(const AppState& s) {
        std::vector<std::size_t> positions;
        for (std::size_t p = 0; p < s.gotvList.size(); ++p)
            if (s.gotvList[p].gasType == Compressed)
                positions.push_back(p);
        return positions;
    }
};

using Modules = FromPosition<BalonRecord, &AppState::balonList2, 0>;
using Hoses = FromPosition<RukavRecord, &AppState::rukavList, 0>;
using PipeSizes = FromPosition<DiametrRecord, &AppState::diametrList, 0>;
// The nozzle at position 0 is never shown, changed or deleted.
using Fittings = FromPosition<FitingRecord, &AppState::fitingList, 1>;

// Member lookup picks a function declared in Access before an inherited one, which is how
// CompressedAgents gets its own listed with the base's other functions. They are static, so their
// addresses fit plain function pointers and the definition needs no template type.
template <class Access> RefBookListDef withAccess(RefBookListDef def) {
    def.listed = &Access::listed;
    def.image = &Access::image;
    def.replace = &Access::replace;
    def.append = &Access::append;
    def.erase = &Access::erase;
    return def;
}

// Expands to two arguments, offset then size, so it must stand where those two are expected in
// that order. The member's type is lost here: the K value beside each use has to be matched to the
// field by hand.
#define FIELD(R, f) offsetof(R, f), sizeof(R::f)

// --- The editors ---------------------------------------------------------------------------------------

constexpr const char* kNoUnit = nullptr; // no text after the box

// In this and the other editor tables a box has a message exactly when its check is not C::None.
// Only this editor sets the last flag of a box, on the seven coefficients A to C1, and only this
// one ends with a caption instead of null. The list window shows just the first four fields; the
// others are reached here.
const RefBookEditorDef kAgentEditor{
    "ГОТВ",
    450,
    273,
    sizeof(GotvRecord),
    {
        {"Edit1", "Наименование:", nullptr, K::Name, FIELD(GotvRecord, name), 50, 0, C::Required,
         "Необходимо указать наименование ГОТВ!", false},
        {"Edit2", "Плотность:", nullptr, K::Decimal, FIELD(GotvRecord, density), 8, 3, C::Required,
         "Необходимо указать плотность ГОТВ!", false},
        {"Edit3", "Коэффициент заполнения:", nullptr, K::Decimal, FIELD(GotvRecord, fillCoefficient), 8, 3,
         C::Required, "Необходимо указать коэффициент заполнения ГОТВ!", false},
        {"Edit4", "Плотность в ж.ф.:", nullptr, K::Decimal, FIELD(GotvRecord, liquidDensity), 8, 3,
         C::Required, "Необходимо указать плотность ГОТВ в жидкой фазе!", false},
        {"Edit5", "Приведенный расход газового состава:", nullptr, K::Decimal, FIELD(GotvRecord, reducedFlow),
         0, 3, C::Required, "Необходимо указать приведенный расход газового состава:!", false},
        {"ComboBox1", "Тип газа:", nullptr, K::GasType, FIELD(GotvRecord, gasType), 0, 0, C::None, nullptr,
         false},
        {"Edit13", "Плотность под давлением:", nullptr, K::Decimal, FIELD(GotvRecord, densityUnderPressure),
         0, 3, C::None, nullptr, false},
        {"Edit15", "Огнетушащая концентрация:", "%", K::Decimal, FIELD(GotvRecord, extConcentration), 6, 3,
         C::None, nullptr, false},
        {"Edit6", "A:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefA), 0, 10, C::None, nullptr, true},
        {"Edit7", "B:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefB), 0, 10, C::None, nullptr, true},
        {"Edit8", "C:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefC), 0, 10, C::None, nullptr, true},
        {"Edit9", "D:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefD), 0, 10, C::None, nullptr, true},
        {"Edit10", "A1:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefA1), 0, 10, C::None, nullptr, true},
        {"Edit11", "B1:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefB1), 0, 10, C::None, nullptr, true},
        {"Edit12", "C1:", kNoUnit, K::Decimal, FIELD(GotvRecord, coefC1), 0, 10, C::None, nullptr, true},
    },
    "Значения коэффициентов",
};

// The equivalent length and the gas type have a box here but no column in the list window.
const RefBookEditorDef kModuleEditor{
    "Модуль",
    426,
    166,
    sizeof(BalonRecord),
    {
        {"Edit1", "Наименование:", nullptr, K::Name, FIELD(BalonRecord, name), 50, 0, C::Required,
         "Необходимо указать наименование балона", false},
        {"Edit2", "Емкость:", nullptr, K::Integer, FIELD(BalonRecord, capacity), 6, 0, C::Required,
         "Необходимо указать емкость балона", false},
        {"Edit3", "Рабочее давление:", nullptr, K::Integer, FIELD(BalonRecord, workPressure), 6, 0,
         C::Required, "Необходимо указать рабочее давление в балоне", false},
        {"Edit4", "Время выпуска:", nullptr, K::Integer, FIELD(BalonRecord, releaseTime), 6, 0, C::Required,
         "Необходимо указать время выпуска газа из балона", false},
        {"Edit5", "Остаток ГОТВ:", nullptr, K::Decimal, FIELD(BalonRecord, residualAgent), 8, 3, C::Required,
         "Необходимо указать остаток ГОТВ в балоне", false},
        {"Edit6", "Эквивалентная длина:", nullptr, K::Decimal, FIELD(BalonRecord, equivLength), 0, 3,
         C::Required, "Необходимо указать эквивалентную длину балона", false},
        {"ComboBox1", "Тип газа:", nullptr, K::GasType, FIELD(BalonRecord, gasType), 0, 0, C::None, nullptr,
         false},
    },
    nullptr,
};

// The four boxes cover the same four fields as the columns of kHoses, so a change of a field's
// kind has to be made in both tables.
const RefBookEditorDef kHoseEditor{
    "Рукав высокого давления",
    429,
    141,
    sizeof(RukavRecord),
    {
        {"Edit1", "Наименование:", nullptr, K::Name, FIELD(RukavRecord, name), 50, 0, C::Required,
         "Необходимо указать наименование рукава", false},
        {"Edit2", "Длина:", "мм", K::Integer, FIELD(RukavRecord, length), 6, 0, C::Required,
         "Необходимо указать длину рукава", false},
        {"Edit3", "Диаметр:", "мм", K::Integer, FIELD(RukavRecord, diameter), 6, 0, C::Required,
         "Необходимо указать диаметр рукава", false},
        {"Edit4", "Рабочее давление:", "кгс/см2", K::Integer, FIELD(RukavRecord, workPressure), 6, 0,
         C::Required, "Необходимо указать рабочее давление", false},
    },
    nullptr,
};

// The only box that uses RequiredNonZero; the mandatory boxes of the other editors use Required.
const RefBookEditorDef kPipeSizeEditor{
    "Типоразмер трубы",
    294,
    91,
    sizeof(DiametrRecord),
    {
        {"Edit1", "Диаметр трубы:", "мм", K::Decimal, FIELD(DiametrRecord, diameter), 50, 3,
         C::RequiredNonZero, "Необходимо указать диаметр трубы", false},
    },
    nullptr,
};

// The abbreviation is the only field of kind Letter and is not among the list's columns. The
// nozzle does not reach this editor through the list, since Fittings starts at position 1.
const RefBookEditorDef kFittingEditor{
    "Фитинг",
    366,
    136,
    sizeof(FitingRecord),
    {
        {"Edit1", "Наименование:", nullptr, K::Name, FIELD(FitingRecord, name), 50, 0, C::Required,
         "Необходимо указать наименование фитинга", false},
        {"Edit2", "Коэффициент гидравлического сопротивления:", nullptr, K::Decimal,
         FIELD(FitingRecord, resistance), 6, 3, C::Required,
         "Необходимо указать коэффициент гидравлического сопротивления", false},
        {"Edit3", "Аббревиатура:", nullptr, K::Letter, FIELD(FitingRecord, abbrev), 1, 0, C::Required,
         "Необходимо указать аббревиатуру", false},
    },
    nullptr,
};

// --- The list windows ----------------------------------------------------------------------------------

RefBookColumn column(const char* caption, int width, K kind, std::size_t offset, std::size_t size) {
    // The last two parameters are in the order FIELD produces, so one macro use fills both.
    return {caption, width, kind, offset, size};
}

RefBookListDef listDef(const char* caption, std::vector<RefBookColumn> columns, bool addAndDelete,
                       bool resizable, int width, int height, int fontPixels, bool firstColumnRight,
                       const char* fileName, bool (*save)(const AppState&), bool (*reload)(AppState&),
                       const RefBookEditorDef& editor) {
    // Value-initialised so that the access functions, which are not set here, hold no
    // indeterminate pointers until withAccess fills them in.
    RefBookListDef s{};
    s.caption = caption;
    s.columns = std::move(columns);
    s.addAndDelete = addAndDelete;
    s.resizable = resizable;
    s.width = width;
    s.height = height;
    s.gridFontPixels = fontPixels;
    s.firstColumnRight = firstColumnRight;
    s.fileName = fileName;
    s.save = save;
    s.reload = reload;
    // Only the address is kept, so the editor must outlive the definition. The namespace-scope
    // editor tables do; a temporary would leave a dangling pointer.
    s.editor = &editor;
    return s;
}

// The one book with addAndDelete off, although withAccess sets append and erase for it as for the
// others.
const RefBookListDef kAgents = withAccess<CompressedAgents>(
    listDef("Справочник ГОТВ",
            {column("Наименование", 175, K::Name, FIELD(GotvRecord, name)),
             column("Плотность", 88, K::Decimal, FIELD(GotvRecord, density)),
             column("Коэф-т заполнения", 127, K::Decimal, FIELD(GotvRecord, fillCoefficient)),
             column("Плотность в ж.ф.", 111, K::Decimal, FIELD(GotvRecord, liquidDensity))},
            false, true, 518, 279, 11, false, kGotvFile, &saveGotv, &reloadGotv, kAgentEditor));

// Works on balonList2 alone, so the modules held in balonList1 do not appear in this window.
const RefBookListDef kModules = withAccess<Modules>(
    listDef("Справочник модулей",
            {column("Наименование", 175, K::Name, FIELD(BalonRecord, name)),
             column("Емкость", 78, K::Integer, FIELD(BalonRecord, capacity)),
             column("Давление", 79, K::Integer, FIELD(BalonRecord, workPressure)),
             column("Время выпуска", 104, K::Integer, FIELD(BalonRecord, releaseTime)),
             column("Остаток ГОТВ", 109, K::Decimal, FIELD(BalonRecord, residualAgent))},
            true, true, 578, 325, 12, false, kBalonFile, &saveBalon, &reloadBalon, kModuleEditor));

const RefBookListDef kHoses = withAccess<Hoses>(
    listDef("Рукава высокого давления",
            {column("Наименование", 202, K::Name, FIELD(RukavRecord, name)),
             column("Длина", 78, K::Integer, FIELD(RukavRecord, length)),
             column("Диаметр", 79, K::Integer, FIELD(RukavRecord, diameter)),
             column("Раб. давление", 104, K::Integer, FIELD(RukavRecord, workPressure))},
            true, true, 501, 357, 11, false, kRukavFile, &saveRukav, &reloadRukav, kHoseEditor));

// The only list whose first column is a number rather than a name, and the only one with
// firstColumnRight set.
const RefBookListDef kPipeSizes = withAccess<PipeSizes>(listDef(
    "Типоразмеры труб", {column("Диаметр трубопровода", 325, K::Decimal, FIELD(DiametrRecord, diameter))},
    true, false, 351, 242, 11, true, kDiametrFile, &saveDiametr, &reloadDiametr, kPipeSizeEditor));

// Networks refer to fittings by their position in the list (FitingUse::fitingIndex), so fitingList
// must not be reordered for display.
const RefBookListDef kFittings = withAccess<Fittings>(
    listDef("Фитинги",
            {column("Наименование", 232, K::Name, FIELD(FitingRecord, name)),
             column("Коэффициент", 90, K::Decimal, FIELD(FitingRecord, resistance))},
            true, false, 347, 256, 11, false, kFitingFile, &saveFiting, &reloadFiting, kFittingEditor));

#undef FIELD

} // namespace

// The reference stays valid for the rest of the run. The tables hold vectors and are built during
// static initialisation, so do not call this from the initialiser of a global in another source
// file. Without a default label, compilers can warn when a new book has no case.
const RefBookListDef& refBookDef(RefBook book) {
    switch (book) {
    case RefBook::Agents:
        return kAgents;
    case RefBook::Modules:
        return kModules;
    case RefBook::Hoses:
        return kHoses;
    case RefBook::PipeSizes:
        return kPipeSizes;
    case RefBook::Fittings:
        return kFittings;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // agents then stand in for it.
    return kAgents;
}

} // namespace velkor
