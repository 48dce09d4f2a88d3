#include "app/cli/Commands.h"

#include "core/AppState.h"
#include "core/Startup.h"
#include "core/UserInterface.h"

#include <cstdio>

namespace velkor::cli {

// `velkor-cli init`: runs the start-up in the current directory (creating the missing reference books)
// and prints nothing.
int commandInit(const std::vector<std::string>& args) {
    if (!args.empty())
        return usage();
    AppState state;
    RecordingUi ui;
    if (!startUp(state, ui)) {
        for (const auto& text : ui.texts())
            std::fprintf(stderr, "velkor-cli: %s\n", text.c_str());
        return kExitBadInput;
    }
    return kExitOk;
}

} // namespace velkor::cli
