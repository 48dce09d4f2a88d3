#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces a file with new contents so that a failure or a crash at any moment leaves either the old file
// or the new one, never a mix: the bytes go to a temporary file in the same folder, are flushed to disk,
// and the temporary file is renamed over the target. An existing target that could not be opened for
// writing (read-only, say) is refused as before, and keeps its contents and permissions. A link is
// followed: the file it leads to is replaced, and the link stays.
// Returns false when nothing was replaced. When `opened` is given, it tells whether the file could be
// opened for writing at all (the temporary file was made), so that a caller can tell a book the folder
// refuses from one whose bytes did not all reach the disk (a full disk, say).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool* opened = nullptr);

} // namespace velkor
