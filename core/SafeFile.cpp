#include "core/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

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

namespace {

// How often a read of a file that changes under it is tried before it gives up.
constexpr int kReadTries = 5;

int lockWaitMs() {
    return g_faults.lockWaitMs >= 0 ? g_faults.lockWaitMs : kLockWaitMs;
}

// Takes the lock `operation` (LOCK_SH or LOCK_EX) on the file, waiting at most the wait limit. A file
// system without locks (some network shares) is read and written unlocked, as the lock only holds back
// the program's own saves. False, with errno kFileBusy, when the lock stayed held elsewhere.
bool lockWithin(int fd, int operation) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs());
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = kFileBusy;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedNs = nanoseconds(st.st_mtim);
    return stamp;
}

// Whether two looks at a file saw the same state of it: the same file, the same size, the same time of
// change.
bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim) &&
           nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// Reads up to `size` bytes from the start of the file into `out`; returns how many it got, or -1.
ssize_t readAt(int fd, char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Opens a file for reading once, without waiting on it (a pipe with no writer would block an ordinary
// open), and refuses anything but a regular file. On success `st` is the opened file's status.
int openRegular(const std::filesystem::path& path, struct stat& st, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Attempt { Done, Changed, Failed };

// One read of the open, locked file: its bytes and its state, when nothing changed it meanwhile.
Attempt readOnce(int fd, const std::filesystem::path& path, int attempt, FileContents& out) {
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        out.error = errno;
        return Attempt::Failed;
    }
    const auto size = static_cast<std::size_t>(before.st_size);
    if (g_faults.duringRead)
        g_faults.duringRead(attempt);
    // One byte beyond the size tells a file that grew meanwhile.
    out.bytes.resize(size + 1);
    const ssize_t got = readAt(fd, out.bytes.data(), size + 1);
    if (got < 0) {
        out.error = errno;
        out.bytes.clear();
        return Attempt::Failed;
    }
    struct stat after {
    }, named{};
    if (static_cast<std::size_t>(got) != size || ::fstat(fd, &after) != 0 || !sameState(before, after) ||
        ::stat(path.c_str(), &named) != 0 || named.st_ino != after.st_ino || named.st_dev != after.st_dev)
        return Attempt::Changed;
    out.bytes.resize(size);
    out.stamp = stampOf(after);
    out.stamp.hash = contentHash(out.bytes);
    out.stamp.hashed = true;
    return Attempt::Done;
}

// --- The guard of mapped files ---
//
// A mapped file that another program truncates takes its pages away, and touching one raises SIGBUS. While
// a file is parsed from its mapping, the mapping is registered here; the handler puts zero pages over the
// rest of a registered mapping that faults, marks it spoiled, and returns, so that the parser goes on
// reading zeros and the caller throws its result away. Faults elsewhere go to whatever handled SIGBUS
// before (the default kills the process, as it always did).

constexpr int kGuardSlots = 16;

struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0}; // 0: free
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> spoiled{false};
    std::atomic<bool> taken{false};
};

GuardSlot g_guards[kGuardSlots];
struct sigaction g_previousBus {};
std::uintptr_t g_pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& slot : g_guards) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        const std::uintptr_t page = address & ~(g_pageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.spoiled.store(true, std::memory_order_release);
            return;
        }
    }
    if ((g_previousBus.sa_flags & SA_SIGINFO) != 0 && g_previousBus.sa_sigaction != nullptr) {
        g_previousBus.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN &&
        g_previousBus.sa_handler != nullptr) {
        g_previousBus.sa_handler(signal);
        return;
    }
    // The fault is not ours: the default action, when the instruction faults again on return.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

void installBusGuard() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = &onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBus);
    });
}

// A mapping registered with the guard for its lifetime; not registered when there is none, or no slot
// was free.
class GuardedRange final {
public:
    GuardedRange(const void* data, std::size_t size) {
        if (data == nullptr || size == 0)
            return;
        for (GuardSlot& slot : g_guards) {
            bool expected = false;
            if (!slot.taken.compare_exchange_strong(expected, true))
                continue;
            slot.spoiled.store(false, std::memory_order_relaxed);
            slot.end.store(reinterpret_cast<std::uintptr_t>(data) + size, std::memory_order_release);
            slot.begin.store(reinterpret_cast<std::uintptr_t>(data), std::memory_order_release);
            m_slot = &slot;
            return;
        }
    }
    ~GuardedRange() {
        if (m_slot == nullptr)
            return;
        m_slot->begin.store(0, std::memory_order_release);
        m_slot->end.store(0, std::memory_order_release);
        m_slot->taken.store(false, std::memory_order_release);
    }
    GuardedRange(const GuardedRange&) = delete;
    GuardedRange& operator=(const GuardedRange&) = delete;
    bool registered() const { return m_slot != nullptr; }
    bool spoiled() const { return m_slot != nullptr && m_slot->spoiled.load(std::memory_order_acquire); }

private:
    GuardSlot* m_slot = nullptr;
};

// One guarded parse of the open, locked file: Done when the file stayed as it was, Changed when it did
// not (whatever `parse` made of it or threw is then dropped), Failed when it could not be mapped.
Attempt parseOnce(int fd, const std::filesystem::path& path, int attempt,
                  const std::function<void(std::string_view)>& parse, MappedRead& out,
                  std::exception_ptr& failure) {
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        out.error = errno;
        return Attempt::Failed;
    }
    const auto size = static_cast<std::size_t>(before.st_size);
    const char* data = "";
    void* map = nullptr;
    if (size > 0) {
        map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED)
            map = nullptr;
        else
            data = static_cast<const char*>(map);
    }
    const auto run = [&](std::string_view bytes) {
        failure = nullptr;
        try {
            parse(bytes);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    bool spoiled = false;
    {
        const GuardedRange guard(map, size);
        if (g_faults.duringRead)
            g_faults.duringRead(attempt);
        if (size == 0 || (map != nullptr && guard.registered())) {
            run(std::string_view(data, size));
            spoiled = guard.spoiled();
        } else {
            // A file system that maps no files (or every guard in use): the bytes are read instead.
            std::string bytes(size + 1, '\0');
            const ssize_t got = readAt(fd, bytes.data(), size + 1);
            if (got < 0) {
                out.error = errno;
                if (map != nullptr)
                    ::munmap(map, size);
                return Attempt::Failed;
            }
            spoiled = static_cast<std::size_t>(got) != size;
            if (!spoiled)
                run(std::string_view(bytes.data(), size));
        }
    }
    if (map != nullptr)
        ::munmap(map, size);
    struct stat after {
    }, named{};
    if (spoiled || ::fstat(fd, &after) != 0 || !sameState(before, after) ||
        ::stat(path.c_str(), &named) != 0 || named.st_ino != after.st_ino || named.st_dev != after.st_dev)
        return Attempt::Changed;
    out.stamp = stampOf(after);
    return Attempt::Done;
}

} // namespace

FileContents readFile(const std::filesystem::path& path) {
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        struct stat st {};
        int error = 0;
        const int fd = openRegular(path, st, error);
        if (fd < 0) {
            if (error == ENOENT && !somethingAt(path))
                return {};
            return unreadable(error);
        }
        if (g_faults.readFails) {
            ::close(fd);
            return unreadable(EIO);
        }
        if (!lockWithin(fd, LOCK_SH)) {
            ::close(fd);
            return unreadable(kFileBusy);
        }
        FileContents out;
        const Attempt done = readOnce(fd, path, attempt, out);
        ::close(fd);
        if (done == Attempt::Done) {
            out.status = ReadStatus::Read;
            return out;
        }
        if (done == Attempt::Failed)
            return unreadable(out.error);
        // Changed meanwhile: another program is writing it; a moment later it has usually finished.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
    return unreadable(kFileChanging);
}

bool changedSince(const std::filesystem::path& path, const FileStamp& stamp) {
    constexpr std::int64_t kRecentNs = 2'000'000'000;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    if (stamp.exists && now - stamp.modifiedNs < kRecentNs)
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return stamp.exists;
    const FileStamp seen = stampOf(st);
    return !stamp.exists || seen.device != stamp.device || seen.inode != stamp.inode ||
           seen.size != stamp.size || seen.modifiedNs != stamp.modifiedNs;
}

MappedRead parseMappedFile(const std::filesystem::path& path,
                           const std::function<void(std::string_view)>& parse) {
    installBusGuard();
    MappedRead out;
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        struct stat st {};
        int error = 0;
        const int fd = openRegular(path, st, error);
        if (fd < 0) {
            out.status = error == ENOENT && !somethingAt(path) ? ReadStatus::Missing : ReadStatus::Unreadable;
            out.error = out.status == ReadStatus::Missing ? 0 : error;
            return out;
        }
        if (g_faults.readFails || !lockWithin(fd, LOCK_SH)) {
            ::close(fd);
            out.status = ReadStatus::Unreadable;
            out.error = g_faults.readFails ? EIO : kFileBusy;
            return out;
        }
        std::exception_ptr failure;
        const Attempt done = parseOnce(fd, path, attempt, parse, out, failure);
        ::close(fd);
        if (done == Attempt::Done) {
            // What the parser refused may be another program's write still under way: read again then.
            if (failure && attempt < kReadTries && changedSince(path, out.stamp))
                continue;
            if (failure)
                std::rethrow_exception(failure);
            out.status = ReadStatus::Read;
            return out;
        }
        if (done == Attempt::Failed) {
            out.status = ReadStatus::Unreadable;
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
    out.status = ReadStatus::Unreadable;
    out.error = kFileChanging;
    return out;
}

std::uint64_t contentHash(std::string_view bytes) {
    // Four independent lanes of 8-byte words, so that the multiplications overlap; then the tail.
    constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
    constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
    const auto round = [](std::uint64_t lane, std::uint64_t word) {
        lane += word * kPrime2;
        lane = (lane << 31) | (lane >> 33);
        return lane * kPrime1;
    };
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left >= 32) {
        for (std::uint64_t& lane : lanes) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            lane = round(lane, word);
            p += 8;
        }
        left -= 32;
    }
    std::uint64_t h = bytes.size();
    for (const std::uint64_t lane : lanes)
        h = round(h ^ round(0, lane), kPrime1);
    while (left > 0) {
        h = round(h, static_cast<unsigned char>(*p));
        ++p;
        --left;
    }
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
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
    case kNotRegularFile:
        return "это не обычный файл (канал, устройство или сокет)";
    case kFileChanging:
        return "файл все время изменяется другой программой, прочитать его целиком не удалось";
    case kFileBusy:
        return "файл занят другой программой";
    case kFileChanged:
        return "файл изменен другой программой после того, как был прочитан";
    case kFileDamaged:
        return "файл поврежден: в нем меньше записей, чем в нем указано";
    case ENXIO:
        return "на месте файла стоит сокет или устройство, которого нет";
    case ENODEV:
        return "устройство, на котором лежит файл, недоступно";
    case EBUSY:
    case ETXTBSY:
        return "файл занят системой или другой программой";
    case EAGAIN:
        return "файл временно недоступен, попробуйте еще раз";
    case EINTR:
        return "работа с файлом прервана";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case ENOMEM:
        return "не хватает памяти";
    case EFBIG:
    case EOVERFLOW:
        return "файл слишком большой";
    case EEXIST:
        return "файл с таким именем уже есть";
    case EXDEV:
        return "файл лежит на другом диске";
    case ESTALE:
        return "сетевая папка больше не узнает файл (он удален или заменен на сервере)";
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
        return "нет связи с сетевой папкой";
    case EOPNOTSUPP:
        return "файловая система не поддерживает это действие";
    case EINVAL:
        return "недопустимое действие с файлом";
    case EBADF:
        return "файл закрыт до окончания работы с ним";
    case ENOLCK:
        return "файловая система не дает заблокировать файл";
    case EMLINK:
        return "у файла слишком много ссылок";
    default:
        return "непредвиденная ошибка системы (код " + std::to_string(error) + ")";
    }
}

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
        now.modifiedNs == loaded.modifiedNs)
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

InjectedFileFaults::InjectedFileFaults(const FileFaults& faults) {
    g_faults = faults;
}

InjectedFileFaults::~InjectedFileFaults() {
    g_faults = FileFaults{};
}

} // namespace velkor
