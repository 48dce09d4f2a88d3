#pragma once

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
};

// The lock file of `file`.
std::filesystem::path editLockPath(const std::filesystem::path& file);

// Who has `file` open for editing: the holder a live lock file names, when it is not this process;
// nothing when there is no lock file, or only a stale one.
std::optional<EditLockHolder> editLockHolder(const std::filesystem::path& file);

// "пользователь ivanov на компьютере pc-12 с 25.12.2026 18:15": the holder in words for a message.
std::string holderText(const EditLockHolder& holder);

// This process's lock of a file while it has it open, removed when released or destroyed (unless another
// copy has put its own in its place meanwhile).
class EditLock final {
public:
    EditLock() = default;
    ~EditLock();
    EditLock(EditLock&& other) noexcept;
    EditLock& operator=(EditLock&& other) noexcept;

    // Writes the lock file of `file`, replacing a stale one. False when a live lock of another copy is
    // there, or the folder takes no file (a read-only share): the file is then not locked, and the
    // caller goes on without the lock.
    bool take(const std::filesystem::path& file);
    void release();
    bool held() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
    std::string m_contents; // what this process wrote, to tell its own lock file from another's
};

// The age beyond which a lock from another machine is taken for stale.
inline constexpr std::int64_t kEditLockStaleSeconds = 24 * 60 * 60;

} // namespace velkor
