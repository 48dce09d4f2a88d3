/*
 * Carries out two commands of the main menu: choosing the object file and opening the user guide.
 * A confirmed choice passes through objectFileWithExtension before it reaches
 * state.objectFilePath; a cancelled one leaves the old path. The guide is looked up under
 * state.workDir, and its failures are thrown as VelkorError inside runHandler.
 */
#include "editor/MainMenuModel.h"

#include "core/Errors.h"

#include <system_error>

namespace velkor {

std::string objectFileWithExtension(std::string_view chosen) {
    std::string path(chosen);
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The search covers the whole path, so the dot counts only inside the name: in "/a.b/net" it
    // stands at 2, the name starts at 5, and the result is "/a.b/net.vlk".
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= nameStart)
        return path.substr(0, dot + 1) + "vlk";
    return path + ".vlk";
}

bool chooseObjectFile(AppState& state, UserInterface& ui) {
    FileDialogRequest request;
    request.title = kObjectFileDialogTitle;
    request.filter = kObjectFileFilter;
    request.mustExist = false;
    const auto choice = ui.chooseOpenFile(request);
    if (!choice || choice->path.empty())
        return false;
    state.objectFilePath = objectFileWithExtension(choice->path);
    return true;
}

std::filesystem::path documentationPath(const AppState& state) {
    return state.workDir / "DOC" / std::filesystem::path(u8"ГАЗ.docx");
}

void openDocumentation(const AppState& state, UserInterface& ui) {
    runHandler(ui, [&] {
        const std::filesystem::path path = documentationPath(state);
        std::error_code ec;
        // With an error code the check does not throw: a path that cannot be examined gives this
        // message too.
        if (!std::filesystem::is_regular_file(path, ec))
            throw VelkorError("Файл документации не найден: " + path.string() +
                              ". Он должен лежать в папке DOC рабочей папки программы.");
        try {
            ui.openDocument(path.string());
        } catch (const VelkorError& e) {
            // The guide is there but nothing opened it: the user can still open it by hand.
            throw VelkorError(
                "Не удалось открыть руководство пользователя: " + std::string(e.what()) +
                ".\nОно лежит в файле " + path.string() +
                "; его можно открыть в LibreOffice Writer или другой программе для документов Word.");
        }
    });
}

} // namespace velkor
