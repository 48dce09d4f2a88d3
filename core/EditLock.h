#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velkor {

// The lock file that tells other copies of the program, on this machine or another one sharing the
// folder, that a file is open for editing, the way office programs do: ".~lock.NAME#" beside the file,
// naming the user, the machine, the process and since when. It holds nothing back by itself; the copy
// that finds it tells its user and lets them choose. A lock left behind by a copy that crashed is
// recognised as stale (on the same machine: its process is gone; from another machine: older than a day)
// and taken over.

struct EditLockHolder {
    std::string user;
    std::string host;
    long long pid = 0;
    std::int64_t since = 0; // seconds since the epoch; 0 when the lock file could not be read
    // Who had the file open when this holder took it over anyway ("для изменения"), in words; empty when
    // nobody did.
    std::string alsoOpenBy;
};

// The most bytes a lock file of ours holds; anything larger is somebody else's file (never read whole).
inline constexpr std::size_t kEditLockMaxBytes = 4096;
// The most characters of a user or host name a message shows.
inline constexpr std::size_t kEditLockNameChars = 64;

// What stands where a file's lock file goes.
struct EditLockState {
    enum class Kind {
        Free,    // no lock file, a stale one, or this process's own
        Held,    // a live lock of another copy: `holder` names it
        Foreign, // a file that is not a lock of ours (too large, another format, a broken one): it counts as
                 // stale and is replaced; `recent` when it changed within the stale limit, so that another
                 // copy could still be working on the file
        NotAFile // a folder, a pipe, a link, a socket or a device: no lock can be written there
    };
    Kind kind = Kind::Free;
    EditLockHolder holder; // when Held
    bool recent = false;   // when Foreign
    std::string what;      // when NotAFile: "папка", "ссылка", ...
};

// What stands in the place of `file`'s lock file. Reads at most kEditLockMaxBytes of it, and never opens
// anything but a regular file.
EditLockState editLockState(const std::filesystem::path& file);

// The note for the user when a lock file that is not ours was replaced while another copy could have been
// working on the file.
std::string foreignLockNote(const std::filesystem::path& file);
// The message when something that is not a file stands in the lock file's place.
std::string lockNotAFileText(const std::filesystem::path& file, const std::string& what);

// The lock file of `file`.
std::filesystem::path editLockPath(const std::filesystem::path& file);

// Who has `file` open for editing: the holder a live lock file names, when it is not this process;
// nothing when there is no lock file, or only a stale one.
std::optional<EditLockHolder> editLockHolder(const std::filesystem::path& file);

// "пользователь ivanov на компьютере pc-12 с 25.12.2026 18:15": the holder in words for a message, with
// the one it took the file over from when it did. Names are shown as plain text: control characters
// removed, at most kEditLockNameChars characters each.
std::string holderText(const EditLockHolder& holder);

// This process's lock of a file while it has it open, removed when released or destroyed (unless another
// copy has put its own in its place meanwhile).
class EditLock final {
public:
    EditLock() = default;
    ~EditLock();
    EditLock(EditLock&& other) noexcept;
    EditLock& operator=(EditLock&& other) noexcept;

    // Writes the lock file of `file`, replacing a stale one or one that is not ours. False when a live
    // lock of another copy is there, something that is not a file stands in its place, or the folder takes
    // no file (a read-only share): the file is then not locked.
    bool take(const std::filesystem::path& file);
    // Writes the lock file of `file` in place of the live lock of `other`, naming it, for a copy that opens
    // the file to change although `other` has it open. The release puts `other`'s lock back when that copy
    // is known to be still running (a process of this machine); from another machine it cannot be told,
    // and the lock goes. False when nothing could be written (the file is then not locked).
    bool takeOver(const std::filesystem::path& file, const EditLockHolder& other);
    void release();
    bool held() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
    std::string m_contents;  // what this process wrote, to tell its own lock file from another's
    std::string m_overtaken; // the lock file this process took over, put back on release while its
                             // holder runs; empty when none
    long long m_overtakenPid = 0;
};

// The age beyond which a lock from another machine is taken for stale.
inline constexpr std::int64_t kEditLockStaleSeconds = 24 * 60 * 60;

} // namespace velkor
