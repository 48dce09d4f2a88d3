/*
 * Describes six reference-book list windows as constant data and gives each one the functions that
 * reach its records. A RefBookListDef is built in two steps: listDef fills the grid, size, file
 * and editor, then withAccess adds five functions taken from an access type. The positions that
 * listed returns are the ones image, replace and erase expect, so they hold only until the
 * underlying lists change. Five windows work directly on a list of AppState, while the assortment
 * works on rows that sortamentRows computes anew on each call. refBookDef hands out the finished
 * definitions by reference.
 */
#include "editor/RefBookMembers.h"

#include "core/BoxText.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/File1.h"
#include "model/Records.h"
#include "refdata/RefBooks.h"
#include "refdata/Sortament.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

namespace velkor {

namespace {

using K = RefBookFieldKind;
using C = RefBookCheck;

// --- Which records a window lists, as positions in its book's list ---------------------------------

// Every record of a list from position `First` on.
template <class Record, std::vector<Record> AppState::*List, std::size_t First> struct FromPosition {
    // The comparison comes before the subtraction because the sizes are unsigned: an empty list
    // with First = 1 would otherwise wrap round to a huge count. With First = 1, four records give
    // the positions 1, 2, 3, and one record gives none.
    static std::vector<std::size_t> listed(const AppState& s) {
        const std::size_t n = (s.*List).size();
        std::vector<std::size_t> positions(n > First ? n - First : 0);
        std::iota(positions.begin(), positions.end(), First);
        return positions;
    }
    // The whole record travels as one image, so fields the editor does not show come back
    // unchanged when the edited image started from this one. A position past the end throws
    // std::out_of_range here and in replace.
    static std::string image(const AppState& s, std::size_t p) { return recordImage((s.*List).at(p)); }
    static void replace(AppState& s, std::size_t p, const std::string& image) {
        (s.*List).at(p) = recordFromImage<Record>(image);
    }
    // New records go to the end, so the positions already handed out keep their meaning.
    static void append(AppState& s, const std::string& image) {
        (s.*List).push_back(recordFromImage<Record>(image));
    }
    // A position past the end is ignored here rather than thrown. Records behind the erased one
    // move down by one, so positions from an earlier listed call must be fetched again.
    static void erase(AppState& s, std::size_t p) {
        auto& list = s.*List;
        if (p < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(p));
    }
};

// The agents of the compressed gas type only; the others are kept and saved but never shown.
struct CompressedAgents : FromPosition<GotvRecord, &AppState::gotvList, 0> {
    // Hides the listed of the base, while the other four functions are inherited. The results are
    // positions in the full gotvList, not in the filtered view: when only records 0 and 2 are
    // compressed, the result is 0, 2 and grid row 2 edits record 2.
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

// The assortment: rows made from the books and the entries, see sortamentRows.
struct SortamentAccess {
    // These positions index the computed rows, not sortamentList: an item without an entry has a
    // position too. Throws, like image, replace and erase, when sortamentRows refuses the book.
    static std::vector<std::size_t> listed(const AppState& s) {
        std::vector<std::size_t> positions(sortamentRows(s).size());
        std::iota(positions.begin(), positions.end(), 0);
        return positions;
    }
    static std::string image(const AppState& s, std::size_t p) { return recordImage(sortamentRows(s).at(p)); }
    // Writes one edited row back to sortamentList with one of four outcomes: an existing entry is
    // overwritten or removed, a missing one is added, or nothing happens when there was no entry
    // and the edit is empty. The row is looked up before the list changes, because its position is
    // only meaningful against the current entries.
    static void replace(AppState& s, std::size_t p, const std::string& image) {
        const SortamentRow row = sortamentRows(s).at(p);
        SortamentRecord changed = recordFromImage<SortamentRow>(image).entry;
        const SortamentRecord& key = row.entry;
        // The key stays the row's whatever the image says: only the designation and the mass are edited.
        changed.kind = key.kind;
        changed.diameter = key.diameter;
        // Kind, diameter and item together form the key. Copying all of them from the row makes
        // the lookup below find the same entry that the row displayed.
        std::memcpy(changed.item, key.item, sizeof changed.item);
        auto& list = s.sortamentList;
        const SortamentRecord* found =
            findSortament(list, static_cast<SortamentKind>(key.kind), key.diameter, sortamentItem(key));
        // Written as a negated comparison, so zero, a negative mass and NaN all count as no mass.
        // A designation alone or a mass alone is enough to keep the entry.
        const bool empty = sortamentDesignation(changed).empty() && !(changed.unitMass > 0);
        if (found) {
            // The found pointer points into this same list, so its distance from data() is the
            // index of the entry. It must be used before anything is inserted or erased, which
            // could invalidate it.
            const auto at = list.begin() + (found - list.data());
            if (empty)
                list.erase(at);
            else
                *at = changed;
        } else if (!empty) {
            list.push_back(changed);
        }
    }
    // Rows follow from the books and the entries, so there is nothing to append. The window hides
    // the add command, and this function only fills the slot in the definition.
    static void append(AppState&, const std::string&) {}
    // Clears the designation and the mass and lets replace drop the entry. The row stays in the
    // grid, without those values, while a book still names its item; a row kept alive only by its
    // entry disappears.
    static void erase(AppState& s, std::size_t p) {
        std::string cleared = image(s, p);
        SortamentRow row = recordFromImage<SortamentRow>(cleared);
        std::memset(row.entry.designation, 0, sizeof row.entry.designation);
        row.entry.unitMass = 0;
        replace(s, p, recordImage(row));
    }
};

// The static functions of Access become plain function pointers, so their signatures must match
// the members of RefBookListDef exactly. Name lookup in Access also finds inherited functions,
// which is how CompressedAgents supplies only its own listed.
template <class Access> RefBookListDef withAccess(RefBookListDef def) {
    def.listed = &Access::listed;
    def.image = &Access::image;
    def.replace = &Access::replace;
    def.append = &Access::append;
    def.erase = &Access::erase;
    return def;
}

// Expands to two initializers, the offset and the size of the field, and so fills two neighbouring
// members in the field and column tables. The record named here must be the type whose image the
// window edits, or the offsets point at the wrong bytes.
#define FIELD(R, f) offsetof(R, f), sizeof(R::f)

// --- The editors ---------------------------------------------------------------------------------------

constexpr const char* kNoUnit = nullptr; // no text after the box

// The first five fields are required and carry their own messages; the rest may stay empty and
// have none. Changing the gas type here can take the agent out of the list window, since
// CompressedAgents filters on that field.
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

// The equivalent length and the gas type can be changed only here, as the grid has no columns for
// them. The name is also the assortment key of a module: after a rename the old assortment entry
// no longer matches and is listed as missing from the book.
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

// The name links a hose to its assortment entry, so a rename detaches that entry just as it does
// for modules. The other three fields are whole numbers and do not affect the link.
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

// The single field must also be non-zero. The diameter is the assortment key of a pipe, so
// changing 32 to 33 leaves the entry for 32 without a pipe size and gives 33 a row with no entry.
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

// The abbreviation is a one-letter field that the grid does not show. The name is the assortment
// key here as well.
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

// What an edit of the assortment changes: the designation and the mass; the item is shown.
const RefBookEditorDef kSortamentEditor{
    "Сортамент",
    460,
    130,
    sizeof(SortamentRow),
    {
        {"Edit1", "Изделие:", nullptr, K::Shown, offsetof(SortamentRow, label), sizeof(SortamentRow::label),
         0, 0, C::None, nullptr, false},
        {"Edit2", "Обозначение:", nullptr, K::Text,
         offsetof(SortamentRow, entry) + offsetof(SortamentRecord, designation),
         sizeof(SortamentRecord::designation), kSortamentDesignationChars, 0, C::None, nullptr, false},
        {"Edit3", "Масса 1 ед.:", "кг", K::Decimal,
         offsetof(SortamentRow, entry) + offsetof(SortamentRecord, unitMass), sizeof(double), 10, 3, C::None,
         nullptr, false},
    },
    nullptr,
};

// --- The list windows ----------------------------------------------------------------------------------

RefBookColumn column(const char* caption, int width, K kind, std::size_t offset, std::size_t size,
                     bool alignLeft = false) {
    // The values go in by position, so their order must follow the member order of RefBookColumn.
    return {caption, width, kind, offset, size, alignLeft};
}

// Returns an unfinished definition: the five access functions are still null and must be set by
// withAccess before a window uses it.
RefBookListDef listDef(const char* caption, std::vector<RefBookColumn> columns, bool addAndDelete,
                       bool resizable, int width, int height, int fontPixels, bool firstColumnRight,
                       const char* fileName, bool (*save)(const AppState&), bool (*reload)(AppState&),
                       const RefBookEditorDef& editor) {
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
    // Keeps the address only, so the editor must live as long as the definition. The constants
    // above do, but a temporary passed here would leave a dangling pointer.
    s.editor = &editor;
    return s;
}

// Adding and deleting are off, so the toolbar offers only the edit command. Records of other gas
// types stay in gotvList untouched, and saving takes the whole state rather than the listed part.
const RefBookListDef kAgents = withAccess<CompressedAgents>(
    listDef("Справочник ГОТВ",
            {column("Наименование", 175, K::Name, FIELD(GotvRecord, name)),
             column("Плотность", 88, K::Decimal, FIELD(GotvRecord, density)),
             column("Коэф-т заполнения", 127, K::Decimal, FIELD(GotvRecord, fillCoefficient)),
             column("Плотность в ж.ф.", 111, K::Decimal, FIELD(GotvRecord, liquidDensity))},
            false, true, 518, 279, 11, false, kGotvFile, &saveGotv, &reloadGotv, kAgentEditor));

// Lists balonList2 only. Modules in balonList1 cannot be edited from this window, although the
// assortment names the modules of both lists.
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

// The only column holds numbers, which is why the first column is right-aligned here and in no
// other window.
const RefBookListDef kPipeSizes = withAccess<PipeSizes>(listDef(
    "Типоразмеры труб", {column("Диаметр трубопровода", 325, K::Decimal, FIELD(DiametrRecord, diameter))},
    true, false, 351, 242, 11, true, kDiametrFile, &saveDiametr, &reloadDiametr, kPipeSizeEditor));

// Because position 0 is skipped, the first data row of the grid is record 1 of fitingList.
const RefBookListDef kFittings = withAccess<Fittings>(
    listDef("Фитинги",
            {column("Наименование", 232, K::Name, FIELD(FitingRecord, name)),
             column("Коэффициент", 90, K::Decimal, FIELD(FitingRecord, resistance))},
            true, false, 347, 256, 11, false, kFitingFile, &saveFiting, &reloadFiting, kFittingEditor));

// The mass column shows massText instead of the number, so an item without a mass gets a blank
// cell rather than a zero. The editor changes unitMass, and the text is made again by the next
// sortamentRows call.
const RefBookListDef kSortament = withAccess<SortamentAccess>(listDef(
    "Сортамент",
    {column("Изделие", 250, K::Text, FIELD(SortamentRow, label)),
     column("Обозначение", 230, K::Text,
            offsetof(SortamentRow, entry) + offsetof(SortamentRecord, designation),
            sizeof(SortamentRecord::designation), true),
     column("Масса 1 ед., кг", 100, K::Text, FIELD(SortamentRow, massText))},
    false, true, 620, 420, 11, false, kSortamentFile, &saveSortament, &reloadSortament, kSortamentEditor));

#undef FIELD

// The row of an entry, or of an item that has none yet.
SortamentRow rowOf(const std::vector<SortamentRecord>& entries, SortamentRecord key,
                   const std::string& label) {
    // Zeroing the row first terminates both texts, because the copies below leave at least the
    // last byte alone. It also leaves massText empty when there is no mass.
    SortamentRow row{};
    const SortamentRecord* found =
        findSortament(entries, static_cast<SortamentKind>(key.kind), key.diameter, sortamentItem(key));
    // An item without an entry carries its bare key, which is what replace later needs to create
    // the entry.
    row.entry = found ? *found : key;
    const std::string text = firstChars(label, 100);
    // At most 207 of the 208 bytes are copied. A label of 100 two-byte Cyrillic letters takes 200
    // bytes and fits whole.
    std::memcpy(row.label, text.data(), std::min(text.size(), sizeof row.label - 1));
    if (row.entry.unitMass > 0) {
        const std::string mass = numberText(row.entry.unitMass);
        std::memcpy(row.massText, mass.data(), std::min(mass.size(), sizeof row.massText - 1));
    }
    return row;
}

} // namespace

// Goes through the kinds in a fixed order: pipes, modules, hoses, fittings. Each kind first gets a
// row per item of its books, then rows for leftover entries. With pipe sizes 32 and 40 and entries
// for 40 and 50, the rows are 32 without an entry, 40 with its entry, and 50 marked as missing
// from the book. The order depends only on the state, so a position means the same row until the
// state changes.
std::vector<SortamentRow> sortamentRows(const AppState& state) {
    // Throwing keeps a damaged book from looking like one that merely has no entries.
    if (!state.sortamentFault.empty())
        throw VelkorError("Справочник \"" + (state.workDir / kSortamentFile).string() + "\" поврежден (" +
                          state.sortamentFault + "). Исправьте или удалите файл.");
    std::vector<SortamentRow> rows;
    // Runs parallel to sortamentList: shown[i] is set once entry i is covered by a row.
    std::vector<bool> shown(state.sortamentList.size(), false);
    auto add = [&](SortamentKind kind, double diameter, const std::string& item, const std::string& label) {
        const SortamentRecord key = sortamentEntry(kind, diameter, item);
        // The item is read back from the key, so comparisons use it in the form an entry stores
        // it.
        const std::string keyItem = sortamentItem(key);
        // A book that names an item twice shows it once.
        for (const SortamentRow& r : rows)
            if (isSortamentFor(r.entry, kind, diameter, keyItem))
                return;
        rows.push_back(rowOf(state.sortamentList, key, label));
        // Marks every entry with this key, not just the one the row displays, so that a duplicate
        // does not turn up again among the leftovers.
        for (std::size_t i = 0; i < state.sortamentList.size(); ++i)
            if (isSortamentFor(state.sortamentList[i], kind, diameter, keyItem))
                shown[i] = true;
    };
    // The entries the books no longer name, after their kind's items.
    auto orphans = [&](SortamentKind kind, const char* what) {
        // add marks entries while this loop runs, so two leftover entries with the same key
        // produce one row.
        for (std::size_t i = 0; i < state.sortamentList.size(); ++i) {
            const SortamentRecord& e = state.sortamentList[i];
            if (e.kind != kind || shown[i])
                continue;
            // A pipe is identified by its diameter and the other kinds by their item text, so the
            // second argument has no effect for pipes.
            const std::string name = kind == kSortamentPipe
                                         ? "Труба, внутренний диаметр " + numberText(e.diameter) + " мм"
                                         : std::string(what) + " " + sortamentItem(e);
            add(kind, e.diameter, sortamentItem(e), name + " (нет в справочнике)");
        }
    };
    for (const DiametrRecord& d : state.diametrList)
        add(kSortamentPipe, d.diameter, {}, "Труба, внутренний диаметр " + numberText(d.diameter) + " мм");
    // Must follow the loop over the kind's items. Run earlier, it would find nothing marked and
    // label every entry of the kind as missing from its book.
    orphans(kSortamentPipe, "");
    // A module named in both lists gets a single row, since add skips a key it already has.
    for (const auto* list : {&state.balonList1, &state.balonList2})
        for (const BalonRecord& b : *list)
            add(kSortamentModule, 0, fieldText(b.name), "Модуль " + fieldText(b.name));
    orphans(kSortamentModule, "Модуль");
    for (const RukavRecord& r : state.rukavList)
        add(kSortamentHose, 0, fieldText(r.name), "Рукав " + fieldText(r.name));
    orphans(kSortamentHose, "Рукав");
    // Starts at position 0, so the nozzle that the fittings window hides can still have a
    // designation and a mass.
    for (const FitingRecord& f : state.fitingList)
        add(kSortamentFiting, 0, fieldText(f.name), "Фитинг: " + fieldText(f.name));
    orphans(kSortamentFiting, "Фитинг:");
    return rows;
}

// The definitions are constants of this file, so the reference stays valid while the program runs,
// as RefBookListModel needs, since it keeps a reference. They hold vectors built during start-up,
// so static initializers in other files should not call this.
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
    case RefBook::Sortament:
        return kSortament;
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new book has no case.
    return kAgents;
}

} // namespace velkor
