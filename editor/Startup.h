#pragma once

#include "core/UserInterface.h"
#include "model/AppState.h"

namespace velkor {

// The start-up sequence of a run: the working folder becomes the current directory, the object file
// "objects.vlk", and the five reference books are loaded in order (agents, modules, hoses, fittings, pipe
// sizes), missing ones created with the factory contents. A book that cannot be opened leaves its list
// empty without a message. A failure of the sequence itself is shown through `ui` (one message) and the
// rest of the sequence is skipped. Returns false after such a failure.
bool startUp(AppState& state, UserInterface& ui);

// The shutdown sequence: empties the reference lists in book order, then the object file and the working
// folder, and drops the copied object. A failure is shown through `ui`.
void shutDown(AppState& state, UserInterface& ui);

} // namespace velkor
