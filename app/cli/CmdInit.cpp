#include "app/cli/Commands.h"

#include "model/AppState.h"

#include <cstdio>
#include <vector>

namespace velkor::cli {

// `velkor-cli init`: runs the start-up in the current directory (creating the missing reference books).
// Prints nothing when every book is there; otherwise names on stderr each book it could not create or
// read, and exits 1.
int commandInit(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string refused = parseArguments(args, {}, positional);
    if (refused.empty() && !positional.empty())
        refused = "лишний аргумент \"" + positional.front() + "\"";
    if (!refused.empty())
        return usageError("init", refused);
    AppState state;
    std::vector<BookTrouble> troubles;
    if (!startUpHere(state, &troubles))
        return kExitBadInput;
    return troubles.empty() ? kExitOk : kExitBadInput;
}

} // namespace velkor::cli
