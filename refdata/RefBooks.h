#pragma once

#include "model/AppState.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {

// The five reference books in the working folder. Each load fills its list(s) of the state from the
// book's file, or creates a missing file with the factory contents; save rewrites the whole file from the
// list(s); reload brings the list(s) back to the file, dropping edits. Each returns whether it could open
// its file, and none of them shows a message. A save refuses a book that is there but cannot be read, so
// that a list the load could not fill never replaces the user's file.

inline constexpr const char* kGotvFile = "GOTV.gaz";
inline constexpr const char* kBalonFile = "Balon.gaz";
inline constexpr const char* kRukavFile = "Rukav.gaz";
inline constexpr const char* kFitingFile = "Fiting.gaz";
inline constexpr const char* kDiametrFile = "Diametr.gaz";

// How a load found its book, so that the start-up can tell the user which books it could not create or
// read.
enum class BookLoadStatus {
    Read,       // the file was read
    Created,    // the file was missing and has been created with the factory contents
    NotCreated, // the file was missing and could not be created, or not written whole (a full disk); the
                // factory records are in memory when the folder let the program start the file
    Unreadable, // the file is there but could not be read; its list stays empty and no save replaces it
    Damaged     // the file holds fewer records than its count says: the list holds those read whole; the
                // assortment book: read, but refused as not of its format (AppState::sortamentFault says
                // why), its list stays empty and no save replaces it
};

struct BookLoad {
    BookLoadStatus status = BookLoadStatus::Read;
    int error = 0; // the system's error number when not created or unreadable
};

// The book's name in words: "Справочник модулей" for Balon.gaz.
std::string bookTitle(std::string_view file);

// Why a command that needs the given books cannot run, naming the first of them this copy could not
// read (state.unreadBooks) and ending in `consequence`: "Справочник модулей \"Balon.gaz\" не прочитан
// (файл занят другой программой): расчет невозможен". Empty when all of them were read.
inline constexpr const char* kCalculationRefused = "расчет невозможен";
std::string unreadBookMessage(const AppState& state, std::initializer_list<const char*> files,
                              std::string_view consequence);

bool loadGotv(AppState& state);
bool loadGotv(AppState& state, BookLoad& how); // and tells how it found the book
bool saveGotv(const AppState& state);
bool reloadGotv(AppState& state);

bool loadBalon(AppState& state);
bool loadBalon(AppState& state, BookLoad& how); // and tells how it found the book
bool saveBalon(const AppState& state);
bool reloadBalon(AppState& state);

bool loadRukav(AppState& state);
bool loadRukav(AppState& state, BookLoad& how); // and tells how it found the book
bool saveRukav(const AppState& state);
bool reloadRukav(AppState& state);

bool loadFiting(AppState& state);
bool loadFiting(AppState& state, BookLoad& how); // and tells how it found the book
bool saveFiting(const AppState& state);
bool reloadFiting(AppState& state);

bool loadDiametr(AppState& state);
bool loadDiametr(AppState& state, BookLoad& how); // and tells how it found the book
bool saveDiametr(const AppState& state);
bool reloadDiametr(AppState& state);

// The assortment book (refdata/Sortament.h), Sortament.txt: loaded at start-up after the five, created
// with its factory contents when missing. A file that is there but not of the book's format is refused
// whole (its list empty, the reason in sortamentFault) and neither a save nor a reload replaces it until
// the file is mended or removed; a reload that finds it mended reads it.
bool loadSortament(AppState& state);
bool loadSortament(AppState& state, BookLoad& how); // and tells how it found the book
bool saveSortament(const AppState& state);
bool reloadSortament(AppState& state);

// --- The file formats, on bytes ---

// A counted text-line book (GOTV.gaz, Balon.gaz, Rukav.gaz, Fiting.gaz): a decimal count line ending in
// 0x0D 0x0A, then the record images with every 0x0A byte stored as 0x0D 0x0A.
struct CountedBook {
    std::int32_t count = 0;  // the count line's value; 0 when the line cannot be read
    std::string recordBytes; // the record images with the expansion undone: whole records only
};

// Reads a counted book from its file's bytes. Takes at most `count` records and only the records the
// bytes hold whole; never allocates more than the bytes can hold.
CountedBook parseCountedBook(std::string_view file, std::size_t recordSize);

// The file bytes of a counted book: the count line, then the record images with 0x0A expanded.
std::string encodeCountedBook(std::int32_t count, std::string_view recordBytes);

// A book's records as a load takes them from the file's bytes.
template <class Record> struct BookRecords {
    std::int32_t count = 0;      // the count the file states (0 when it cannot be read)
    std::vector<Record> records; // the records read whole, at most `count`
};

BookRecords<GotvRecord> parseGotvBook(std::string_view file);
BookRecords<BalonRecord> parseBalonBook(std::string_view file); // in file order, not yet split
BookRecords<RukavRecord> parseRukavBook(std::string_view file);
BookRecords<FitingRecord> parseFitingBook(std::string_view file);
// Diametr.gaz: int32 count, the 80-byte password block, then the records (no byte translated).
BookRecords<DiametrRecord> parseDiametrBook(std::string_view file);

std::string encodeGotvBook(const std::vector<GotvRecord>& list);
// Every module of gas type 1 first, then the others.
std::string encodeBalonBook(const std::vector<BalonRecord>& list1, const std::vector<BalonRecord>& list2);
std::string encodeRukavBook(const std::vector<RukavRecord>& list);
std::string encodeFitingBook(const std::vector<FitingRecord>& list);
// passwordBlock: exactly 80 bytes.
std::string encodeDiametrBook(const std::vector<DiametrRecord>& list, std::string_view passwordBlock);

// Appends modules to the list their gas type selects (1: list1, anything else: list2), in order.
void splitBalon(const std::vector<BalonRecord>& records, std::vector<BalonRecord>& list1,
                std::vector<BalonRecord>& list2);

} // namespace velkor
