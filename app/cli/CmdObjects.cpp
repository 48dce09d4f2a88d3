#include "app/cli/Commands.h"

#include "core/Errors.h"
#include "model/AppState.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"

#include <cstdio>
#include <string>

namespace velkor::cli {

// `velkor-cli objects [FILE]`: the whole object file as JSON, after the program's start-up in the current
// directory. A missing file is an empty list; a damaged one prints the empty list, says why on stderr and
// exits 1.
int commandObjects(const std::vector<std::string>& args) {
    if (args.size() > 1)
        return usage();
    AppState state;
    if (!startUpHere(state))
        return kExitBadInput;
    const std::string path = args.empty() ? state.objectFilePath : args[0];
    ObjectList list;
    int status = kExitOk;
    try {
        list = loadObjects(path);
    } catch (const VelkorError& e) {
        std::fprintf(stderr, "velkor-cli: %s\n", e.what());
        status = kExitBadInput;
    }
    const std::string text = jsonText(objectsJson(list)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return status;
}

} // namespace velkor::cli
