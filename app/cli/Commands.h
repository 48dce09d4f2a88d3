#pragma once

#include "editor/Startup.h"
#include "model/AppState.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::cli {

// Exit statuses shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1; // unusable input, or a file the system refused to write
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotCalculated = 3; // `calc`: the mass or the hydraulic calculation did not succeed

// One command: its arguments after the command word. Prints its own output; returns the exit status.
using Command = int (*)(const std::vector<std::string>& args);

int commandInit(const std::vector<std::string>& args);
int commandObjects(const std::vector<std::string>& args);
int commandCalc(const std::vector<std::string>& args);

// One option of a command, as the usage shows it. `value` is the placeholder of the value that follows
// the option (nullptr for an option without one); `take` receives the value (empty for an option without
// one) and returns an empty text, or why the value is refused (a clause such as `нужно целое число`).
struct Option {
    const char* name;
    const char* value;
    std::function<std::string(const std::string& value)> take;
};

// Sorts a command's arguments: every word that starts with "--" is one of `options` (with its value
// after it, which is never another option), every other word goes to `positional` in order. Returns an
// empty text, or the usage error's one line naming the argument at fault.
std::string parseArguments(const std::vector<std::string>& args, const std::vector<Option>& options,
                           std::vector<std::string>& positional);

// A usage error of `command`: "velkor-cli: WHAT" and one line of the command's usage on stderr.
// Returns kExitUsage.
int usageError(const std::string& command, const std::string& what);

// Runs the program's start-up in the current directory. Names on stderr each book it could not create or
// read (also given in `troubles`). When the start-up fails, prints what the program showed on stderr and
// returns false.
bool startUpHere(AppState& state, std::vector<BookTrouble>* troubles = nullptr);

// Writes `bytes` to standard output; false when the system refused them, whose reason is then kept for
// the line that tells the output's fate at the end of the run.
bool writeStandardOutput(std::string_view bytes);
// Flushes standard output, keeping the reason of a failure as writeStandardOutput does.
bool flushStandardOutput();

// Names on stderr each book the start-up could not create or read.
void printBookTroubles(const std::vector<BookTrouble>& troubles);

// The object file `path` is missing: says so on stderr. The program's own start treats a missing file as
// a new, empty one; the commands, which only read an existing file, do not.
bool objectFileMissing(const std::string& path);

} // namespace velkor::cli
