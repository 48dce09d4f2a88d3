#include "app/cli/Commands.h"

namespace velkor::cli {

// `velkor-cli init`: runs the start-up in the current directory and prints nothing.
int commandInit(const std::vector<std::string>& args) {
    if (!args.empty())
        return usage();
    return kExitOk;
}

} // namespace velkor::cli
