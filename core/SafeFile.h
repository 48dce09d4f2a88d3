#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// What a read of a whole file found.
enum class ReadStatus {
    Read,      // the bytes are in `bytes`
    Missing,   // nothing stands at the path
    Unreadable // something stands there but could not be read (no permission, a folder, a bad name...)
};

// The program's own error numbers, beside the system's (which are all positive), for what the system has
// no number for. fileErrorText words them as it words the system's.
inline constexpr int kNotRegularFile = -1001; // a pipe, a device or a socket stands in the file's place
inline constexpr int kFileChanging = -1002;   // another program kept changing the file while it was read
inline constexpr int kFileBusy = -1003;       // another program held the file's lock beyond the wait limit
inline constexpr int kFileChanged = -1004;    // the file is no longer the one that was read (a checked save)
inline constexpr int kFileDamaged = -1005;    // the file holds fewer records than it says it holds

// What tells one state of a file from another: where it lies (device and inode), its size, its times of
// last change (of the bytes, which tools can put back, and of the file's status, which none can), and a
// hash of the bytes that were read from it. A file that is not there has `exists` false.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0; // the status change time (ctime): moves with every write, however made
    bool hashed = false;        // whether `hash` was taken (a file parsed from its mapping has none)
    std::uint64_t hash = 0;     // of the file's bytes, when they were read or written
};

// A hash of the bytes for a FileStamp: not for security, only to tell two states of a file apart.
std::uint64_t contentHash(std::string_view bytes);

struct FileContents {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes; // the file's bytes when read
    int error = 0;     // the system's (or the program's own) error number when unreadable
    FileStamp stamp;   // the file as it was read (`exists` false when missing)
};

// Reads a whole file and tells a missing file from one that exists but cannot be read. The file is opened
// once and never waited on: anything but a regular file (a pipe, a device) is refused at once
// (kNotRegularFile). The file's shared lock is taken before its size is read, and held while it is read,
// so that the program's own in-place saves wait for the read; a lock held elsewhere beyond the wait limit
// fails the read (kFileBusy). Another program may still change the file meanwhile, as it takes no lock: a
// file whose identity, size or time of change differ before and after the read is read again, and after a
// few tries the read fails (kFileChanging). The bytes are never a mix of two states of the file.
// `hashed` false leaves the stamp without the hash of the bytes, for a reader that never saves over the
// file (and so never needs to tell its bytes from the file's later ones).
FileContents readFile(const std::filesystem::path& path, bool hashed = true);

// What a mapped read found: as readFile tells it, without the bytes, which only `parse` saw.
struct MappedRead {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    FileStamp stamp; // without a hash
};

// Runs `parse` on the bytes of a whole regular file, mapped instead of copied (what a large file is
// parsed from), with the same guarantees as readFile: opened once, only a regular file, under the shared
// lock taken before the size, never a mix of two states of the file. A page that another program takes
// away meanwhile (a truncate) does not kill the process: it reads as zeros, and the parse is thrown away
// and run again on the file as it is then, as for any file that changed while it was parsed. `parse` may
// run several times; what it made of a run that was thrown away must be dropped by its next run. Its
// exceptions reach the caller when the file did not change under it. Missing and unreadable files are
// told without running `parse`.
MappedRead parseMappedFile(const std::filesystem::path& path,
                           const std::function<void(std::string_view)>& parse);

// Whether the file at `path` is no longer in the state `stamp` tells. When the stamp is recent (the file
// was changed in the last moments, so another program may still be writing it), it first waits a moment:
// what a reader takes for damage in such a file is usually the other program's unfinished write.
bool changedSince(const std::filesystem::path& path, const FileStamp& stamp);

// Reads a whole file as readFile does; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// The longest wait for a file's lock held by another program, in milliseconds, after which a read or a
// save gives up with kFileBusy.
inline constexpr int kLockWaitMs = 5000;

// Why a file could not be read or written, in words for the user (Russian), from the system's error number.
std::string fileErrorText(int error);

// Replaces a file with new contents so that a failure or a crash at any moment leaves either the old file
// or the new one, never a mix: the bytes go to an anonymous temporary file in the same folder, are flushed
// to disk, and only then is the complete file linked in under a hidden name and renamed over the target,
// so a save killed while it writes leaves nothing behind. Where the file system has no anonymous temporary
// files, a hidden named one takes its place (removed on every failure the program sees). What a kill can
// still leave (between linking the complete file in and the rename; or, without anonymous temporaries,
// while the file is written) is removed by the next save of the same file, or the program's next start
// (removeStaleTemporaries); only this user's, and none a running save holds. The replaced file keeps its
// permission bits and, where the saver may set them, its owner and group. An existing target that could not
// be opened for writing (read-only, say) is refused, and keeps its contents and permissions. When the folder
// refuses a temporary file but the file itself is writable, it is rewritten in place and flushed; the room it
// needs is reserved first, so a full disk refuses such a save before any old byte is overwritten. A link is
// followed: the file it leads to is replaced, and the link stays. Returns false when nothing was replaced
// (errno tells why). When `opened` is given, it tells whether the file could be opened for writing at all (a
// temporary or the file itself), so that a caller can tell a book the folder refuses from one whose bytes did
// not all reach the disk (a full disk, say).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool* opened = nullptr);

// Removes what saves of `file` by this user left behind when they were killed: its hidden temporaries
// that this user owns and no running save holds (every save also does it first). For the start of the
// program, so that a save killed between linking its complete file in and the rename leaves nothing
// until the next save.
void removeStaleTemporaries(const std::filesystem::path& file);

// What a checked save found.
enum class CheckedWrite {
    Written, // the file holds the new bytes; `written` tells its new state
    Changed, // the file is no longer the one that was read: nothing was written
    Failed   // the file could not be written (errno tells why; kFileBusy for a lock held too long)
};

// A save that never writes over somebody else's changes: under the file's exclusive lock (waited for at
// most kLockWaitMs), it checks that the file is still the one `loaded` describes, and only then replaces
// it as writeFileAtomically does. A file whose identity or time of change differ but whose bytes are the
// same as those that were read (as a network share may report) counts as unchanged. `loaded` nothing
// writes without the check (a save over the other program's changes, knowingly made), still under the
// lock. `written` (when given) receives the new file's stamp.
CheckedWrite writeFileChecked(const std::filesystem::path& path, std::string_view bytes,
                              const FileStamp* loaded, FileStamp* written = nullptr);

// New contents of a file made piece by piece while they are written, so that a large file is never built
// in memory whole: `produce` hands the pieces in order to the sink it is given. The sink returns false when
// a piece could not be written; `produce` then returns false at once. A producer that throws fails the save
// as any failure does (nothing is replaced), and its exception is rethrown once the save has cleaned up.
// The in-place rewrite (a folder that refuses temporaries) gathers the pieces first, as it needs their size
// before it overwrites anything.
struct FilePieces {
    std::function<bool(const std::function<bool(std::string_view)>& put)> produce;
};

// writeFileChecked for contents made piece by piece. The stamp written has no hash.
CheckedWrite writeFileChecked(const std::filesystem::path& path, const FilePieces& contents,
                              const FileStamp* loaded, FileStamp* written = nullptr);

// Test seam: faults the file layer meets as a broken or full disk would make them. Only tests set them,
// through the guard below; the program never does.
struct FileFaults {
    bool readFails = false;              // reading an existing file fails (EIO)
    bool diskFull = false;               // writing file bytes fails (ENOSPC)
    bool folderRefusesTemporary = false; // no temporary file can be made in the folder (EACCES)
    bool noAnonymousTemporary = false;   // the file system has no anonymous temporary files (EOPNOTSUPP)
    int lockWaitMs = -1;                 // a lock is waited for this long instead of kLockWaitMs
    // Runs in a read between taking the file's size and reading its bytes (the moment another program
    // that changes the file hurts most); `attempt` counts from 1.
    std::function<void(int attempt)> duringRead = {};
};

// Sets the faults for its lifetime and clears them afterwards.
class InjectedFileFaults final {
public:
    explicit InjectedFileFaults(const FileFaults& faults);
    ~InjectedFileFaults();
    InjectedFileFaults(const InjectedFileFaults&) = delete;
    InjectedFileFaults& operator=(const InjectedFileFaults&) = delete;
};

} // namespace velkor
