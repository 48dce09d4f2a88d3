#pragma once

// What the parts of the file layer share: the reads (SafeFile.cpp), the crash-safe save (CrashSafeSave.cpp),
// the locks (FileLocks.cpp), the guarded mapping (GuardedMapping.cpp) and the refusal of special files
// (SpecialFiles.cpp). Only those files include it.

#include "core/SafeFile.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>

namespace velkor::detail {

// The faults a test has injected; none in the program.
extern FileFaults g_faults;

// How often a read of a file that changes under it is tried before it gives up.
inline constexpr int kReadTries = 5;

// Takes the lock `operation` (LOCK_SH or LOCK_EX) on the file, waiting at most the wait limit. A file
// system without locks (some network shares) is read and written unlocked, as the lock only holds back
// the program's own saves. False, with errno kFileBusy, when the lock stayed held elsewhere.
bool lockWithin(int fd, int operation);

std::int64_t nanoseconds(const struct timespec& t);
FileStamp stampOf(const struct stat& st);
// Whether two looks at a file saw the same state of it: the same file, the same size, the same times of
// change.
bool sameState(const struct stat& a, const struct stat& b);
// Reads up to `size` bytes from the start of the file into `out`; returns how many it got, or -1.
ssize_t readAt(int fd, char* out, std::size_t size);

// True when something stands at the path, even what cannot be read (a folder, a broken link).
bool somethingAt(const std::filesystem::path& path);
// Opens a file for reading once, without waiting on it (a pipe with no writer would block an ordinary
// open), and refuses anything but a regular file. On success `st` is the opened file's status.
int openRegular(const std::filesystem::path& path, struct stat& st, int& error);

// How one look at a file under its lock ended.
enum class Attempt { Done, Changed, Failed };

} // namespace velkor::detail
