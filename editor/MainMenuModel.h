#pragma once

#include "core/UserInterface.h"
#include "model/AppState.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velkor {

inline constexpr const char* kObjectFileDialogTitle = "Загрузить объект";
inline constexpr const char* kObjectFileFilter = "Object files (*.vlk)|*.vlk";

// The object file for a chosen path: when the file name (the part after the last "/") holds a ".",
// everything after its last "." becomes "vlk"; otherwise ".vlk" is appended.
std::string objectFileWithExtension(std::string_view chosen);

// "Загрузить/Создать": the file dialog (the file need not exist yet); a confirmed choice becomes the
// object file. Returns true when the object file changed.
bool chooseObjectFile(AppState& state, UserInterface& ui);

// The user guide in the working folder: DOC/ГАЗ.docx.
std::filesystem::path documentationPath(const AppState& state);

// "Документация": hands the guide to the desktop's application for it. A missing guide, or one the
// desktop cannot open (with the reason and the file where the guide lies), is said in a message; the
// program goes on.
void openDocumentation(const AppState& state, UserInterface& ui);

} // namespace velkor
