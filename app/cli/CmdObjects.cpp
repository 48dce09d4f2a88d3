#include "app/cli/Commands.h"

#include "core/Errors.h"
#include "model/AppState.h"
#include "objects/ObjectFile.h"
#include "objects/ObjectJson.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace velkor::cli {

// `velkor-cli objects [FILE]`: the whole object file as JSON, after the program's start-up in the current
// directory. A missing or damaged file prints the empty list, says why on stderr and exits 1. The objects are
// printed one at a time as they are read, so a large file never has to fit in memory twice over.
int commandObjects(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    std::string refused = parseArguments(args, {}, positional);
    if (refused.empty() && positional.size() > 1)
        refused = "лишний аргумент \"" + positional[1] + "\"";
    if (!refused.empty())
        return usageError("objects", refused);
    AppState state;
    if (!startUpHere(state))
        return kExitBadInput;
    const std::string path = positional.empty() ? state.objectFilePath : positional[0];
    const auto write = [](std::string_view piece) { return writeStandardOutput(piece); };
    ObjectsJsonWriter json(write);
    int status = kExitOk;
    try {
        if (objectFileMissing(path))
            status = kExitBadInput;
        else
            visitObjects(path, [&](const ObjectEntry& entry) { json.add(entry); });
    } catch (const VelkorError& e) {
        std::fprintf(stderr, "velkor-cli: %s\n", e.what());
        status = kExitBadInput;
    }
    // Output the system refused (a full disk, a closed pipe) fails the run; the stream's error stays set
    // for whoever reports the output's fate.
    if (!json.finish() || !write("\n") || !flushStandardOutput())
        return kExitBadInput;
    return status;
}

} // namespace velkor::cli
