#include "core/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {

namespace {

// The faults a test has injected; none in the program.
FileFaults g_faults;

// True when something stands at the path, even what cannot be read (a folder, a broken link).
bool somethingAt(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

FileContents unreadable(int error) {
    FileContents out;
    out.status = ReadStatus::Unreadable;
    out.error = error;
    return out;
}

} // namespace

FileContents readFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && !somethingAt(path))
            return {};
        return unreadable(error);
    }
    if (g_faults.readFails) {
        ::close(fd);
        return unreadable(EIO);
    }
    FileContents out;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            return unreadable(EISDIR);
        }
        if (st.st_size > 0)
            out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return unreadable(error);
        }
        if (n == 0)
            break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.status = ReadStatus::Read;
    return out;
}

MappedFile::MappedFile(const std::filesystem::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (m_fd < 0 || g_faults.readFails || ::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        !S_ISREG(st.st_mode)) {
        const int error = m_fd < 0 ? errno : g_faults.readFails ? EIO : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (error == 0) {
            // Not a regular file: read as it comes.
            FileContents read = readFile(path);
            m_status = read.status;
            m_error = read.error;
            m_read = std::move(read.bytes);
            return;
        }
        if (!(error == ENOENT && !somethingAt(path))) {
            m_status = ReadStatus::Unreadable;
            m_error = error;
        }
        return;
    }
    ::flock(m_fd, LOCK_SH);
    m_status = ReadStatus::Read;
    m_size = static_cast<std::size_t>(st.st_size);
    if (m_size == 0)
        return;
    void* map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_fd, 0);
    if (map != MAP_FAILED) {
        m_map = static_cast<const char*>(map);
        return;
    }
    FileContents read = readFile(path);
    m_status = read.status;
    m_error = read.error;
    m_read = std::move(read.bytes);
}

MappedFile::~MappedFile() {
    if (m_map != nullptr)
        ::munmap(const_cast<char*>(m_map), m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    FileContents contents = readFile(path);
    if (contents.status != ReadStatus::Read)
        return std::nullopt;
    return std::move(contents.bytes);
}

std::string fileErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "нет доступа";
    case EISDIR:
        return "это папка, а не файл";
    case ENAMETOOLONG:
        return "слишком длинное имя";
    case ENOTDIR:
        return "в пути к файлу стоит не папка";
    case ENOENT:
        return "нет такого файла или папки";
    case ENOSPC:
    case EDQUOT:
        return "нет места на диске";
    case EROFS:
        return "диск только для чтения";
    case EIO:
        return "ошибка ввода-вывода";
    case ELOOP:
        return "слишком много ссылок";
    default:
        return "ошибка " + std::to_string(error);
    }
}

namespace {

bool writeAll(int fd, std::string_view bytes) {
    if (g_faults.diskFull && !bytes.empty()) {
        errno = ENOSPC;
        return false;
    }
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
    if (old != nullptr && ::fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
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

// Removes the hidden temporaries of the file that earlier saves left when they were killed: a save holds
// a lock on its temporary from the moment it makes it, so one that nobody holds belongs to no running
// save. (A kill between linking the complete file in and renaming it over the target leaves one; on file
// systems without anonymous temporaries, so does a kill while the file is written.)
void removeLeftovers(const std::filesystem::path& dir, const std::filesystem::path& path) {
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr)
        return;
    const std::string fileName = path.filename().string();
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryOf(entry->d_name, fileName))
            continue;
        const int fd =
            ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {
        }, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::fstatat(::dirfd(folder), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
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
                                            const std::filesystem::path& path, std::string_view bytes,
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
                         std::string_view bytes, const struct stat* old, mode_t mode, bool* opened) {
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
bool rewriteInPlace(const std::filesystem::path& path, std::string_view bytes, const struct stat& old,
                    bool* opened) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (opened != nullptr)
        *opened = true;
    // A file being read from its mapping is not cut short under the reader: it is waited for.
    ::flock(fd, LOCK_EX);
    const auto oldSize = static_cast<off_t>(old.st_size);
    const auto newSize = static_cast<off_t>(bytes.size());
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

} // namespace

bool writeFileAtomically(const std::filesystem::path& linkOrFile, std::string_view bytes, bool* opened) {
    if (opened != nullptr)
        *opened = false;
    const std::filesystem::path path = fileBehind(linkOrFile);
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
        replaced = rewriteInPlace(path, bytes, st, &made);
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

InjectedFileFaults::InjectedFileFaults(const FileFaults& faults) {
    g_faults = faults;
}

InjectedFileFaults::~InjectedFileFaults() {
    g_faults = FileFaults{};
}

} // namespace velkor
