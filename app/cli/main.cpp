// velkor-cli: the command-line companion of the desktop program. It works in the current directory as
// the program's start-up does and runs the program's own code; it only parses arguments and prints.
#include "app/cli/Commands.h"

#include "core/UserInterface.h"
#include "editor/Startup.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace velkor::cli {

bool startUpHere(AppState& state) {
    RecordingUi ui;
    if (startUp(state, ui))
        return true;
    for (const auto& text : ui.texts())
        std::fprintf(stderr, "velkor-cli: %s\n", text.c_str());
    return false;
}

int usage() {
    std::fputs("usage: velkor-cli COMMAND [ARGS]\n"
               "\n"
               "  init                      create the missing reference books in the current directory\n"
               "  objects [FILE]            print the object file (default objects.vlk) as JSON\n"
               "  calc FILE N [--modules K] [--time T] [--manual] [--password-stdin] [--save]\n"
               "       [--text-report NAME] [--docx-report NAME] [--mass-report NAME]\n"
               "       [--schematic NAME.svg|NAME.pdf|NAME.png]  also draw the network after the run\n"
               "                            open object N in the editor, run the mass and the hydraulic\n"
               "                            calculations, print the reports asked for (NAME as typed in the\n"
               "                            save dialog), print the messages, result and object as JSON\n",
               stderr);
    return kExitUsage;
}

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
    const auto it = commands.find(argv[1]);
    if (it == commands.end())
        return usage();
    try {
        return it->second(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkor-cli: %s\n", e.what());
        return kExitBadInput;
    }
}
