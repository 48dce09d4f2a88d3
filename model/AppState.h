#pragma once

#include "model/ObjectRecords.h"
#include "model/Records.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velkor {

// Login level of the run.
enum AccessLevel : int { kAccessNone = 0, kAccessUser = 1, kAccessAdmin = 2 };

// The state the whole program shares for one run. The program creates one and passes it to whatever
// needs it; the lists own their records and release them when the state goes away.
struct AppState {
    std::filesystem::path workDir;              // current directory at start-up: reference books, DOC
    std::string objectFilePath = "objects.vlk"; // object file of the object list
    int accessLevel = kAccessNone;              // set only by the login

    std::vector<GotvRecord> gotvList;
    std::vector<BalonRecord> balonList1; // modules of gas type 1
    std::vector<BalonRecord> balonList2; // all other modules
    std::vector<RukavRecord> rukavList;
    std::vector<FitingRecord> fitingList;
    std::vector<DiametrRecord> diametrList;
    std::vector<SortamentRecord> sortamentList; // the assortment book, in file order
    // Why the assortment book's file was refused (damaged, of a newer version); empty when it was read.
    // A refused book stays empty and is never saved over.
    std::string sortamentFault;

    std::unique_ptr<ObjectEntry> objectClipboard; // the object copied in the object list, or none
    // The branch copied in a network tree ("Копировать ветвь"): a section with everything below it, kept
    // across editors and objects until the program ends; none until the first copy. The editors hold the
    // state read-only for its books; the clipboard is the one part they change.
    mutable std::unique_ptr<SectionRecord> networkClipboard;

    // What this copy last read or wrote of each reference book (a hash of the bytes a save replaces, by
    // the book's path), so that a save never writes over a book another copy has saved since. Kept by
    // the book functions, which see the state as const when they save.
    mutable std::map<std::string, std::uint64_t> seenBooks;

    // The books this copy could not read (held by another program beyond the wait, missing and not
    // created, damaged), by file name ("Balon.gaz"), with the reason in words. Their lists are empty or
    // hold only what could be read: an object keeps what it stores of such a book as it is in the file,
    // and the calculations that need the book refuse. Kept by the book functions (a later load, reload
    // or save that succeeds takes the book off).
    mutable std::map<std::string, std::string> unreadBooks;
};

} // namespace velkor
