#pragma once

#include "core/UserInterface.h"
#include "model/AppState.h"
#include "refdata/RefBooks.h"

#include <string>
#include <vector>

namespace velkor {

// A book that a start-up could not create or read.
struct BookTrouble {
    std::string file;  // the book's file name, "GOTV.gaz" say
    BookLoad load;     // not created, unreadable or damaged, and why
    std::string fault; // damaged: what is wrong with the file
};

// The line that names one book the start-up could not create or read, and why.
std::string bookTroubleText(const BookTrouble& trouble);

// The start-up sequence of a run: the working folder becomes the current directory, the object file
// "objects.vlk", and the reference books are loaded in order (agents, modules, hoses, fittings, pipe
// sizes, the assortment), missing ones created with the factory contents. A book that cannot be read leaves
// its list empty, and the run goes on; when some books could not be created or read, the user is told once,
// in one message naming each of them (`troubles`, when given, receives them in load order). A failure of the
// sequence itself is shown through `ui` (one message) and the rest of the sequence is skipped. Returns false
// after such a failure.
bool startUp(AppState& state, UserInterface& ui, std::vector<BookTrouble>* troubles = nullptr);

// The shutdown sequence: empties the reference lists in book order, then the object file and the working
// folder, and drops the copied object. A failure is shown through `ui`.
void shutDown(AppState& state, UserInterface& ui);

} // namespace velkor
