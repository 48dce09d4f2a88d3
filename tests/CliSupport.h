#pragma once

#include "TestSupport.h"
#include "core/SafeFile.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace velkor::test {

// What one run of velkor-cli left behind.
struct CliRun {
    int status = -1;             // exit status; -1 when it did not exit normally
    std::string out;             // standard output
    std::string err;             // standard error
    nlohmann::ordered_json json; // standard output read as JSON; null when it printed nothing
};

// Runs velkor-cli as a user does: in `dir`, with `args` (quoted for the shell where they need it) and
// `input` as standard input. Its output is kept outside `dir`, so the folder holds only what the
// program wrote.
inline CliRun runCli(const std::filesystem::path& dir, const std::string& args,
                     const std::string& input = "") {
    TempDir io;
    writeFileAtomically(io / "in", input);
    const std::string command = "cd '" + dir.string() + "' && '" VELKOR_CLI "' " + args + " <'" +
                                (io / "in").string() + "' >'" + (io / "out").string() + "' 2>'" +
                                (io / "err").string() + "'";
    const int raw = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readWholeFile(io / "out").value_or("");
    run.err = readWholeFile(io / "err").value_or("");
    if (!run.out.empty())
        run.json = nlohmann::ordered_json::parse(run.out, nullptr, false);
    return run;
}

} // namespace velkor::test
