#pragma once

#include "editor/Startup.h"
#include "model/AppState.h"

#include <string>
#include <vector>

namespace velkor::cli {

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1; // unusable input, or a file the system refused to write
inline constexpr int kExitUsage = 2;

// One command: its arguments after the command word. Prints its own output; returns the exit status.
using Command = int (*)(const std::vector<std::string>& args);

int commandInit(const std::vector<std::string>& args);
int commandObjects(const std::vector<std::string>& args);
int commandCalc(const std::vector<std::string>& args);

// Runs the program's start-up in the current directory. Names on stderr each book it could not create or
// read (also given in `troubles`). When the start-up fails, prints what the program showed on stderr and
// returns false.
bool startUpHere(AppState& state, std::vector<BookTrouble>* troubles = nullptr);

// Names on stderr each book the start-up could not create or read.
void printBookTroubles(const std::vector<BookTrouble>& troubles);

// Prints the usage text to stderr and returns kExitUsage.
int usage();

} // namespace velkor::cli
