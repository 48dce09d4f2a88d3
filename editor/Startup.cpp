#include "editor/Startup.h"

#include "core/Errors.h"
#include "refdata/RefBooks.h"

#include <filesystem>
#include <system_error>

namespace velkor {

bool startUp(AppState& state, UserInterface& ui) {
    return runHandler(ui, [&] {
        // The books live in the folder the program was started from, not beside the executable.
        state.workDir.clear();
        std::error_code ec;
        std::filesystem::path here = std::filesystem::current_path(ec);
        if (ec)
            throw VelkorError("Не удалось определить текущую папку: " + ec.message());
        state.workDir = std::move(here);
        state.objectFilePath = "objects.vlk";
        // A book that cannot be opened or created leaves its list empty and the run goes on.
        loadGotv(state);
        loadBalon(state);
        loadRukav(state);
        loadFiting(state);
        loadDiametr(state);
    });
}

namespace {

template <class List> void release(List& list) {
    list.clear();
    list.shrink_to_fit();
}

} // namespace

void shutDown(AppState& state, UserInterface& ui) {
    runHandler(ui, [&] {
        release(state.gotvList);
        release(state.balonList1);
        release(state.balonList2);
        release(state.rukavList);
        release(state.fitingList);
        release(state.diametrList);
        state.objectFilePath.clear();
        state.workDir.clear();
        state.objectClipboard.reset();
    });
}

} // namespace velkor
