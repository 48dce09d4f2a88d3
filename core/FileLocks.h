#pragma once

#include <filesystem>
#include <functional>

namespace velkor {

// Updates a regular file in place under its exclusive lock (waited for at most kLockWaitMs), never
// creating, truncating or replacing it, so that a save of another copy, which takes the same lock, never
// runs across the update. `update` gets the open file (for reading and writing) once it is locked and is
// still the one the path names (a save may have put a new file in its place meanwhile: that one is then
// updated). The file is flushed to disk before the lock goes. False, with errno, when the file could not be
// opened (kNotRegularFile for a pipe or a device), the lock stayed held elsewhere (kFileBusy), the file
// kept being replaced (kFileChanging), or `update` refused (with the errno it left).
bool updateFileInPlace(const std::filesystem::path& path, const std::function<bool(int fd)>& update);

} // namespace velkor
