/*
 * Prepares the application state at the start of a run and empties it at the end. startUp fixes
 * the working folder, removes leftover temporary files, loads the six books and gathers those that
 * failed into one message worded by bookTroubleText. The folder must be known first, because every
 * book path is built from it. A failed book does not by itself make the start fail.
 */
#include "editor/Startup.h"

#include "core/Errors.h"
#include "core/SafeFile.h"
#include "refdata/RefBooks.h"
#include "refdata/Sortament.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace velkor {

// A damaged assortment gets its own text, the only one that includes the fault description. The
// other cases share one pattern: what failed, the file name and, when there is one, the system
// error.
std::string bookTroubleText(const BookTrouble& trouble) {
    if (trouble.load.status == BookLoadStatus::Damaged && trouble.file == kSortamentFile)
        return "Справочник \"" + trouble.file + "\" поврежден (" + trouble.fault +
               "). Сортамент не используется в спецификации, а файл не перезаписывается, пока он не "
               "исправлен "
               "или не удален";
    // Any status other than the two tested reads as a failure to create the file, so only troubled
    // books should be passed in.
    const char* what = trouble.load.status == BookLoadStatus::Unreadable ? "Не удалось прочитать справочник"
                       : trouble.load.status == BookLoadStatus::Damaged
                           ? "Не удалось прочитать целиком справочник"
                           : "Не удалось создать справочник";
    std::string text = std::string(what) + " \"" + trouble.file + "\"";
    if (trouble.load.error != 0)
        text += ": " + fileErrorText(trouble.load.error);
    return text;
}

// The result tells whether the handler ran through, not whether every book loaded; for that the
// caller reads troubles, which may be null.
bool startUp(AppState& state, UserInterface& ui, std::vector<BookTrouble>* troubles) {
    std::vector<BookTrouble> found;
    const bool started = runHandler(ui, [&] {
        // The books live in the folder the program was started from, not beside the executable.
        state.workDir.clear();
        // The error_code overload reports failure without throwing, so it can be turned into a
        // VelkorError with a readable message. workDir stays empty in that case.
        std::error_code ec;
        std::filesystem::path here = std::filesystem::current_path(ec);
        if (ec)
            throw VelkorError("Не удалось определить текущую папку: " + ec.message());
        state.workDir = std::move(here);
        state.objectFilePath = "objects.vlk";
        // A book that cannot be opened or created leaves its list empty and the run goes on.
        using Load = bool (*)(AppState&, BookLoad&);
        const std::pair<const char*, Load> books[] = {
            {kGotvFile, loadGotv},     {kBalonFile, loadBalon},     {kRukavFile, loadRukav},
            {kFitingFile, loadFiting}, {kDiametrFile, loadDiametr}, {kSortamentFile, loadSortament}};
        // What saves killed in an earlier run left beside the books and the object file goes first.
        removeStaleTemporaries(state.objectFilePath);
        for (const auto& [file, load] : books) {
            // Leftovers are removed before the book is loaded.
            removeStaleTemporaries(state.workDir / file);
            BookLoad how;
            // The returned bool is not used: the status in how decides whether the book is
            // reported.
            load(state, how);
            if (how.status == BookLoadStatus::NotCreated || how.status == BookLoadStatus::Unreadable ||
                how.status == BookLoadStatus::Damaged)
                found.push_back(BookTrouble{file, how,
                                            how.status == BookLoadStatus::Damaged && file == kSortamentFile
                                                ? state.sortamentFault
                                                : std::string()});
        }
    });
    // All failures go into one message, one per line, so two bad books do not open two boxes.
    if (!found.empty()) {
        std::string text;
        for (const BookTrouble& trouble : found)
            text += (text.empty() ? "" : "\n") + bookTroubleText(trouble);
        ui.message(text);
    }
    // Comes last because the move empties the list that the message is built from.
    if (troubles != nullptr)
        *troubles = std::move(found);
    return started;
}

namespace {

// clear alone keeps the allocated memory; shrink_to_fit asks for it back, though the standard
// leaves that request non-binding.
template <class List> void release(List& list) {
    list.clear();
    list.shrink_to_fit();
}

} // namespace

// Nothing is saved here, so changes not yet written are lost once the lists are emptied.
void shutDown(AppState& state, UserInterface& ui) {
    runHandler(ui, [&] {
        release(state.gotvList);
        release(state.balonList1);
        release(state.balonList2);
        release(state.rukavList);
        release(state.fitingList);
        release(state.diametrList);
        release(state.sortamentList);
        state.objectFilePath.clear();
        state.workDir.clear();
        state.objectClipboard.reset();
        state.networkClipboard.reset();
    });
}

} // namespace velkor
