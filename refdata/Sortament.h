#pragma once

// The assortment book ("Сортамент"): what the equipment list prints to order a part by. Per inner
// diameter of pipe a designation ("Труба 38×3 ГОСТ 8732-78") and the mass of one metre; per module, hose
// and fitting type (by its name in its own book) a designation and the mass of one piece.
//
// The book is a UTF-8 text file of ours, Sortament.txt in the working folder, so that the designations
// may carry the signs of the standards ("×", "№") that Windows-1251 lacks and the user can read and mend
// it in any editor; its first line names the format and its version, so that a later program can tell an
// old file from its own and this one refuses a newer file instead of misreading it:
//
//   VELKOR-SORTAMENT 1
//   # comment lines and empty lines are skipped
//   pipe<TAB>32<TAB>Труба 38×3 ГОСТ 8732-78<TAB>2.59
//   module<TAB>2ЛТ(150-40-12)<TAB><TAB>
//
// One entry per line: the kind (pipe, module, hose, fitting), the key (a pipe's inner diameter in mm with
// "." for the decimal point; otherwise the name as its book gives it), the designation (may be empty), the
// mass in kg (may be empty: none). Lines end in LF or CR LF. A file that does not keep to this is refused
// whole, with the line and what is wrong, never read in part.

#include "model/Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace velkor {

inline constexpr const char* kSortamentFile = "Sortament.txt";
inline constexpr const char* kSortamentHeader = "VELKOR-SORTAMENT";
inline constexpr int kSortamentVersion = 1;
// Characters a module, hose or fitting name takes, as its book takes it.
inline constexpr int kSortamentItemChars = 50;

// What a parse of the book's bytes found: the entries, or why the file is refused (`fault` not empty,
// `entries` empty).
struct SortamentParse {
    std::vector<SortamentRecord> entries;
    std::string fault; // "строка 3: неизвестный вид записи «tube»"
};

SortamentParse parseSortament(std::string_view file);

// The book's bytes: the header line, a comment naming the columns, one line per entry in list order.
// Masses are written in the shortest text that reads back as the same double.
std::string encodeSortament(const std::vector<SortamentRecord>& entries);

// The factory contents: the factory pipe sizes that a pipe of ГОСТ 8732-78 matches exactly in inner
// diameter, with its designation and mass of one metre. No module, hose or fitting entries.
std::vector<SortamentRecord> factorySortament();

// Whether the entry is the one of a pipe of inner diameter `diameter`, mm, or of a module, hose or fitting
// of the name (UTF-8) as its book gives it.
bool isSortamentFor(const SortamentRecord& r, SortamentKind kind, double diameter, std::string_view item);

// The entry of a pipe of inner diameter `diameter`, mm, or of a module, hose or fitting of the name (UTF-8)
// as its book gives it; nullptr when the book has none.
const SortamentRecord* findSortament(const std::vector<SortamentRecord>& entries, SortamentKind kind,
                                     double diameter, std::string_view item);

// The texts of an entry's fixed fields (UTF-8) and back; setters cut to the field's characters.
std::string sortamentItem(const SortamentRecord& r);
std::string sortamentDesignation(const SortamentRecord& r);
void setSortamentItem(SortamentRecord& r, std::string_view utf8);
void setSortamentDesignation(SortamentRecord& r, std::string_view utf8);

// An entry with its key set and nothing else.
SortamentRecord sortamentEntry(SortamentKind kind, double diameter, std::string_view item);

} // namespace velkor
