// velkor-cli: the command-line companion of the desktop program. It works in the current directory as
// the program's start-up does and runs the program's own code; it only parses arguments and prints.
#include "app/cli/Commands.h"

#include "core/UserInterface.h"
#include "editor/Startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velkor::cli {

void printBookTroubles(const std::vector<BookTrouble>& troubles) {
    for (const BookTrouble& trouble : troubles)
        std::fprintf(stderr, "velkor-cli: %s\n", bookTroubleText(trouble).c_str());
}

bool startUpHere(AppState& state, std::vector<BookTrouble>* troubles) {
    RecordingUi ui;
    std::vector<BookTrouble> found;
    const bool started = startUp(state, ui, &found);
    if (!started)
        for (const auto& text : ui.texts())
            std::fprintf(stderr, "velkor-cli: %s\n", text.c_str());
    printBookTroubles(found);
    if (troubles != nullptr)
        *troubles = std::move(found);
    return started;
}

namespace {

void printUsage(std::FILE* out) {
    std::fputs("usage: velkor-cli COMMAND [ARGS]\n"
               "       velkor-cli --help | -h | --version\n"
               "\n"
               "  init                      create the missing reference books in the current directory\n"
               "  objects [FILE]            print the object file (default objects.vlk) as JSON\n"
               "  calc FILE N [--modules K] [--time T] [--manual] [--password-stdin] [--save]\n"
               "       [--text-report NAME] [--docx-report NAME] [--mass-report NAME]\n"
               "       [--parts-report NAME]\n"
               "       [--schematic NAME.svg|NAME.pdf|NAME.png]  also draw the network after the run\n"
               "                            open object N in the editor, run the mass and the hydraulic\n"
               "                            calculations, print the reports asked for (NAME as typed in the\n"
               "                            save dialog), print the messages, result and object as JSON\n",
               out);
}

} // namespace

int usage() {
    printUsage(stderr);
    return kExitUsage;
}

namespace {

// Whether all that a command printed reached standard output (a full disk or a closed pipe loses it):
// the buffer is flushed and the stream closed, and a failure of either turns the run into a failure.
int finishOutput(int status) {
    errno = 0;
    bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    int error = errno;
    if (std::fclose(stdout) != 0) {
        failed = true;
        if (error == 0)
            error = errno;
    }
    if (!failed)
        return status;
    std::fprintf(stderr, "velkor-cli: the output could not be written%s%s\n", error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
    return kExitBadInput;
}

} // namespace

} // namespace velkor::cli

int main(int argc, char** argv) {
    using namespace velkor::cli;
    const std::map<std::string, Command> commands = {
        {"init", commandInit},
        {"objects", commandObjects},
        {"calc", commandCalc},
    };
    if (argc < 2)
        return usage();
    const std::string first = argv[1];
    if (argc == 2 && (first == "--help" || first == "-h")) {
        printUsage(stdout);
        return kExitOk;
    }
    if (argc == 2 && first == "--version") {
        std::printf("velkor-cli %s\n", VELKOR_VERSION);
        return kExitOk;
    }
    const auto it = commands.find(argv[1]);
    if (it == commands.end())
        return usage();
    int status = kExitOk;
    try {
        status = it->second(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-cli: %s\n", e.what());
        status = kExitBadInput;
    }
    return finishOutput(status);
}
