#include "app/cli/Commands.h"

#include "model/AppState.h"

#include <cstdio>

namespace velkor::cli {

// `velkor-cli init`: runs the start-up in the current directory (creating the missing reference books)
// and prints nothing.
int commandInit(const std::vector<std::string>& args) {
    if (!args.empty())
        return usage();
    AppState state;
    if (!startUpHere(state))
        return kExitBadInput;
    return kExitOk;
}

} // namespace velkor::cli
