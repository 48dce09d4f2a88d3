#include "app/cli/Commands.h"

#include "core/UserInterface.h"
#include "editor/Startup.h"
#include "model/AppState.h"

#include <cstdio>
#include <vector>

namespace velkor::cli {

// `velkor-cli init`: runs the start-up in the current directory (creating the missing reference books).
// Prints nothing when every book is there; otherwise names on stderr each book it could not create or
// read, and exits 1.
int commandInit(const std::vector<std::string>& args) {
    if (!args.empty())
        return usage();
    AppState state;
    RecordingUi ui;
    std::vector<BookTrouble> troubles;
    if (!startUp(state, ui, &troubles)) {
        for (const auto& text : ui.texts())
            std::fprintf(stderr, "velkor-cli: %s\n", text.c_str());
        return kExitBadInput;
    }
    for (const BookTrouble& trouble : troubles)
        std::fprintf(stderr, "velkor-cli: %s\n", bookTroubleText(trouble).c_str());
    return troubles.empty() ? kExitOk : kExitBadInput;
}

} // namespace velkor::cli
