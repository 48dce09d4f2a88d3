#pragma once

#include <filesystem>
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

struct FileContents {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes; // the file's bytes when read
    int error = 0;     // the system's error number when unreadable
};

// Reads a whole file and tells a missing file from one that exists but cannot be read.
FileContents readFile(const std::filesystem::path& path);

// A whole file mapped for reading, without a copy: what a large file is parsed from. It tells a missing
// file from an unreadable one as readFile does. While it is held, the file is under a shared lock, so
// that the program's own in-place saves (writeFileAtomically in a folder that refuses temporaries) wait
// instead of cutting the mapping short. Files that cannot be mapped (pipes, say) are read instead.
class MappedFile final {
public:
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    ReadStatus status() const { return m_status; }
    int error() const { return m_error; } // the system's error number when unreadable
    std::string_view bytes() const { return m_map != nullptr ? std::string_view(m_map, m_size) : m_read; }

private:
    ReadStatus m_status = ReadStatus::Missing;
    int m_error = 0;
    int m_fd = -1;
    const char* m_map = nullptr;
    std::size_t m_size = 0;
    std::string m_read; // the bytes of a file that could not be mapped
};

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Why a file could not be read or written, in words for the user (Russian), from the system's error number.
std::string fileErrorText(int error);

// Replaces a file with new contents so that a failure or a crash at any moment leaves either the old file
// or the new one, never a mix: the bytes go to an anonymous temporary file in the same folder, are flushed
// to disk, and only then is the complete file linked in under a hidden name and renamed over the target,
// so a save killed while it writes leaves nothing behind. Where the file system has no anonymous temporary
// files, a hidden named one takes its place (removed on every failure the program sees). What a kill can
// still leave (between linking the complete file in and the rename; or, without anonymous temporaries,
// while the file is written) is removed by the next save of the same file. The replaced file keeps its
// permission bits and, where the saver may set them, its owner and group. An existing target that could not
// be opened for writing (read-only, say) is refused, and keeps its contents and permissions. When the folder
// refuses a temporary file but the file itself is writable, it is rewritten in place and flushed; the room it
// needs is reserved first, so a full disk refuses such a save before any old byte is overwritten. A link is
// followed: the file it leads to is replaced, and the link stays. Returns false when nothing was replaced
// (errno tells why). When `opened` is given, it tells whether the file could be opened for writing at all (a
// temporary or the file itself), so that a caller can tell a book the folder refuses from one whose bytes did
// not all reach the disk (a full disk, say).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool* opened = nullptr);

// Test seam: faults the file layer meets as a broken or full disk would make them. Only tests set them,
// through the guard below; the program never does.
struct FileFaults {
    bool readFails = false;              // reading an existing file fails (EIO)
    bool diskFull = false;               // writing file bytes fails (ENOSPC)
    bool folderRefusesTemporary = false; // no temporary file can be made in the folder (EACCES)
    bool noAnonymousTemporary = false;   // the file system has no anonymous temporary files (EOPNOTSUPP)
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
