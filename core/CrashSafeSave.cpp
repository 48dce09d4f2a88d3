// The crash-safe save: new contents put in a file's place whole or not at all, and the checked save that
// never writes over another program's changes unasked.
#include "core/SafeFileParts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velkor {

using namespace detail;

namespace {

// What a producer of pieces threw while its file was written: rethrown once the save has cleaned up.
thread_local std::exception_ptr t_producerFailure;

bool writeBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Runs the producer with `put`; a producer that throws fails (ECANCELED), its exception kept for later.
bool producePieces(const FilePieces& contents, const std::function<bool(std::string_view)>& put) {
    try {
        return contents.produce(put);
    } catch (...) {
        t_producerFailure = std::current_exception();
        errno = ECANCELED;
        return false;
    }
}

// Writes the contents piece by piece as they are made.
bool writeAll(int fd, const FilePieces& contents) {
    return producePieces(contents, [&](std::string_view piece) {
        if (g_faults.diskFull && !piece.empty()) {
            errno = ENOSPC;
            return false;
        }
        return writeBytes(fd, piece);
    });
}

// The pieces of bytes already in memory: one piece.
FilePieces wholeBytes(std::string_view bytes) {
    return FilePieces{[bytes](const std::function<bool(std::string_view)>& put) { return put(bytes); }};
}

// Rethrows what a producer threw during the save that just ended.
void rethrowProducerFailure() {
    if (std::exception_ptr failure = std::exchange(t_producerFailure, nullptr))
        std::rethrow_exception(failure);
}

// The file a path names: a book linked into the folder from elsewhere is replaced where it lies, and the
// link stays, as when the file itself is opened for writing.
std::filesystem::path fileBehind(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
        return path;
    std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? path : real;
}

// Closes a descriptor, keeping the errno of an earlier failure.
void closeKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Whether an error of making a temporary file means the file system has no anonymous ones (old kernels
// answer O_TMPFILE as a plain O_DIRECTORY open).
bool noAnonymousFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// A hidden name beside the target, free when it was made: ".NAME.XXXXXX".
std::string hiddenName(const std::filesystem::path& dir, const std::filesystem::path& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[pick(random)];
    return (dir / name).string();
}

// Gives the temporary file the replaced file's owner, group and permission bits: the owner and the group
// only where the saver may set them (as root, or a group the saver belongs to), the bits always. The
// bits come last, as a change of owner clears the set-id bits.
bool takeOwnerAndMode(int fd, const struct stat* old, mode_t mode) {
    if (old != nullptr && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Not allowed to give the owner: the group alone where the saver belongs to it, else the saver's
        // own group stays (no failure of the save).
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
    return ::fchmod(fd, mode) == 0;
}

// Makes the rename itself durable.
void syncFolder(const std::filesystem::path& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Whether a folder entry has the form of a hidden temporary of the file: ".NAME." and six letters or
// digits.
bool isTemporaryOf(std::string_view entry, std::string_view fileName) {
    if (entry.size() != fileName.size() + 8 || entry[0] != '.' ||
        entry.substr(1, fileName.size()) != fileName || entry[fileName.size() + 1] != '.')
        return false;
    for (const char c : entry.substr(fileName.size() + 2))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Removes the hidden temporaries of the file that earlier saves of this user left when they were killed.
// What tells a temporary that is this user's own and belongs to no running save: its owner is this user
// (a shared folder without the sticky bit lets anyone remove anyone's files: another user's are kept),
// and nobody holds its lock (a save takes an exclusive lock on its temporary from the moment it makes it,
// and the lock goes with the process, however it ends). (A kill between linking the complete file in and
// renaming it over the target leaves one; on file systems without anonymous temporaries, so does a kill
// while the file is written.)
void removeLeftovers(const std::filesystem::path& dir, const std::filesystem::path& path) {
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr)
        return;
    const std::string fileName = path.filename().string();
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryOf(entry->d_name, fileName))
            continue;
        struct stat named {};
        if (::fstatat(::dirfd(folder), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != me)
            continue;
        const int fd =
            ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_uid == me && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// Links a complete anonymous temporary file into the folder under a fresh hidden name and renames it over
// the target. The named file exists only between these two calls.
bool linkIntoPlace(int fd, const std::filesystem::path& dir, const std::filesystem::path& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = hiddenName(dir, path);
        int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) // no /proc: the privileged form
            linked = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked != 0 && errno == EEXIST)
            continue;
        if (linked != 0)
            return false;
        if (::rename(name.c_str(), path.c_str()) != 0) {
            const int saved = errno;
            ::unlink(name.c_str());
            errno = saved;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

// The save through an anonymous temporary file. Returns nothing when the file system has none, so that
// the caller takes a named one; otherwise whether the file was replaced.
std::optional<bool> replaceThroughAnonymous(const std::filesystem::path& dir,
                                            const std::filesystem::path& path, const FilePieces& bytes,
                                            const struct stat* old, mode_t mode, bool* opened) {
    if (g_faults.noAnonymousTemporary)
        return std::nullopt;
    if (g_faults.folderRefusesTemporary) {
        errno = EACCES;
        return false;
    }
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        if (noAnonymousFiles(errno))
            return std::nullopt;
        return false;
    }
    ::flock(fd, LOCK_EX | LOCK_NB); // held until the save ends: a running save's temporary is never removed
    if (opened != nullptr)
        *opened = true;
    if (!writeAll(fd, bytes) || !takeOwnerAndMode(fd, old, mode) || ::fsync(fd) != 0) {
        closeKeepingErrno(fd);
        return false;
    }
    if (!linkIntoPlace(fd, dir, path)) {
        const int error = errno;
        ::close(fd);
        // A folder that cannot link an anonymous file in (no /proc, no privilege) still takes a named one.
        if (error == ENOENT || error == EPERM || error == EOPNOTSUPP)
            return std::nullopt;
        errno = error;
        return false;
    }
    if (::close(fd) != 0)
        return false;
    return true;
}

// The save through a hidden named temporary file, for file systems without anonymous ones.
bool replaceThroughNamed(const std::filesystem::path& dir, const std::filesystem::path& path,
                         const FilePieces& bytes, const struct stat* old, mode_t mode, bool* opened) {
    if (g_faults.folderRefusesTemporary) {
        errno = EACCES;
        return false;
    }
    std::string name = "." + path.filename().string() + ".XXXXXX";
    std::string tmpl = (dir / name).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (opened != nullptr)
        *opened = true;
    bool ok = writeAll(fd, bytes) && takeOwnerAndMode(fd, old, mode) && ::fsync(fd) == 0;
    const int error = ok ? 0 : errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) == 0)
        return true;
    const int saved = error != 0 ? error : errno;
    ::unlink(tmpl.c_str());
    errno = saved;
    return false;
}

// Rewrites a writable file in place, for a folder that refuses temporary files. The room beyond the old
// end is reserved first, so that a full disk refuses the save before any old byte is overwritten.
bool rewriteInPlace(const std::filesystem::path& path, const FilePieces& contents, const struct stat& old,
                    bool* opened, bool lockHeld) {
    // The whole contents first: their size is reserved before any old byte is overwritten.
    std::string gathered;
    if (!producePieces(contents, [&](std::string_view piece) {
            gathered.append(piece);
            return true;
        }))
        return false;
    const FilePieces bytes = wholeBytes(gathered);
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (opened != nullptr)
        *opened = true;
    // A file being read is not rewritten under the reader: the read is waited for, within the limit.
    if (!lockHeld && !lockWithin(fd, LOCK_EX)) {
        ::close(fd);
        errno = kFileBusy;
        return false;
    }
    const auto oldSize = static_cast<off_t>(old.st_size);
    const auto newSize = static_cast<off_t>(gathered.size());
    if (newSize > oldSize) {
        const int reserved = g_faults.diskFull ? ENOSPC : ::posix_fallocate(fd, oldSize, newSize - oldSize);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            ::close(fd);
            errno = reserved;
            return false;
        }
    }
    const bool ok = writeAll(fd, bytes) && ::ftruncate(fd, newSize) == 0 && ::fsync(fd) == 0;
    if (!ok) {
        closeKeepingErrno(fd);
        return false;
    }
    return ::close(fd) == 0;
}

// writeFileAtomically on the file behind any link; `lockHeld` when the caller holds the file's exclusive
// lock already (through another descriptor, which a lock of its own would wait for).
bool replaceFile(const std::filesystem::path& path, const FilePieces& bytes, bool* opened, bool lockHeld) {
    if (opened != nullptr)
        *opened = false;
    mode_t mode = 0666 & ~[] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        // A file that could not be opened for writing stays refused.
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (::access(path.c_str(), W_OK) != 0)
            return false;
        mode = st.st_mode & 07777;
    }
    const struct stat* old = exists ? &st : nullptr;
    const std::filesystem::path dir =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    removeLeftovers(dir, path);
    bool made = false; // a temporary file was made
    std::optional<bool> replaced = replaceThroughAnonymous(dir, path, bytes, old, mode, &made);
    if (!replaced)
        replaced = replaceThroughNamed(dir, path, bytes, old, mode, &made);
    if (!*replaced && !made && exists && (errno == EACCES || errno == EPERM)) {
        // A folder the saver may not write to, holding a file the saver may write.
        replaced = rewriteInPlace(path, bytes, st, &made, lockHeld);
        if (opened != nullptr)
            *opened = made;
        return *replaced;
    }
    if (opened != nullptr)
        *opened = made;
    if (!*replaced)
        return false;
    syncFolder(dir);
    return true;
}

} // namespace

void removeStaleTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path path = fileBehind(file);
    removeLeftovers(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."), path);
}

bool writeFileAtomically(const std::filesystem::path& linkOrFile, std::string_view bytes, bool* opened) {
    return replaceFile(fileBehind(linkOrFile), wholeBytes(bytes), opened, false);
}

namespace {

// Whether the open file is still in the state `loaded` describes: the same stamp, or the same bytes.
bool stillAsLoaded(int fd, const struct stat& st, const FileStamp& loaded) {
    if (!loaded.exists)
        return false;
    const FileStamp now = stampOf(st);
    if (now.device == loaded.device && now.inode == loaded.inode && now.size == loaded.size &&
        now.modifiedNs == loaded.modifiedNs && now.changedNs == loaded.changedNs)
        return true;
    if (now.size != loaded.size || !loaded.hashed)
        return false;
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    return readAt(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
           contentHash(bytes) == loaded.hash;
}

void stampWritten(const std::filesystem::path& path, FileStamp* written) {
    if (written == nullptr)
        return;
    struct stat st {};
    *written = ::stat(path.c_str(), &st) == 0 ? stampOf(st) : FileStamp{};
}

CheckedWrite writeChecked(const std::filesystem::path& path, const FilePieces& bytes, const FileStamp* loaded,
                          FileStamp* written);

} // namespace

CheckedWrite writeFileChecked(const std::filesystem::path& linkOrFile, std::string_view bytes,
                              const FileStamp* loaded, FileStamp* written) {
    const CheckedWrite done = writeChecked(fileBehind(linkOrFile), wholeBytes(bytes), loaded, written);
    if (done == CheckedWrite::Written && written != nullptr) {
        written->hash = contentHash(bytes);
        written->hashed = true;
    }
    return done;
}

CheckedWrite writeFileChecked(const std::filesystem::path& linkOrFile, const FilePieces& contents,
                              const FileStamp* loaded, FileStamp* written) {
    const CheckedWrite done = writeChecked(fileBehind(linkOrFile), contents, loaded, written);
    rethrowProducerFailure();
    return done;
}

namespace {

CheckedWrite writeChecked(const std::filesystem::path& path, const FilePieces& bytes, const FileStamp* loaded,
                          FileStamp* written) {
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        struct stat st {};
        int error = 0;
        const int fd = openRegular(path, st, error);
        if (fd < 0) {
            if (error == ENOENT && !somethingAt(path)) {
                // No file to lock: one that was read has been removed since; a new one is simply written.
                if (loaded != nullptr && loaded->exists)
                    return CheckedWrite::Changed;
                if (!replaceFile(path, bytes, nullptr, false))
                    return CheckedWrite::Failed;
                stampWritten(path, written);
                return CheckedWrite::Written;
            }
            errno = error;
            return CheckedWrite::Failed;
        }
        if (!lockWithin(fd, LOCK_EX)) {
            ::close(fd);
            errno = kFileBusy;
            return CheckedWrite::Failed;
        }
        // The lock waited for may have been that of another save, which has put a new file in the place
        // of the one locked: the check is made on the file that is there now.
        struct stat locked {
        }, named{};
        if (::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
            locked.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        if (loaded != nullptr && !stillAsLoaded(fd, locked, *loaded)) {
            ::close(fd);
            return CheckedWrite::Changed;
        }
        const bool ok = replaceFile(path, bytes, nullptr, true);
        const int saved = errno;
        ::close(fd);
        if (!ok) {
            errno = saved;
            return CheckedWrite::Failed;
        }
        stampWritten(path, written);
        return CheckedWrite::Written;
    }
    errno = kFileChanging;
    return CheckedWrite::Failed;
}

} // namespace

} // namespace velkor
