/*
 * Reads whole files and accepts the bytes only when the file stayed in one state throughout.
 * readFile opens the file, takes the shared lock and lets readOnce compare the file's state before
 * and after the read; a difference leads to a pause and a fresh attempt. The stamp of an accepted
 * read can later be given to changedSince, which compares it with what the path names then. The
 * state, stamp and positioned-read helpers in detail also serve the mapped reader, and g_faults is
 * the state through which tests steer both.
 */
#include "core/SafeFile.h"

#include "core/SafeFileParts.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace velkor {

namespace detail {

// One plain global for the whole process, with no synchronisation: set it while no other thread is
// using the file layer.
FileFaults g_faults;

// The seconds are widened before the multiplication, so 1 s and 5 ns give 1000000005. An int64
// holds such times until the year 2262.
std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Leaves `hashed` false and `hash` zero, since a stat knows nothing of the bytes; readOnce adds
// them when asked.
FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedNs = nanoseconds(st.st_mtim);
    stamp.changedNs = nanoseconds(st.st_ctim);
    return stamp;
}

// The access time is left out on purpose: the read itself may move it, and each read would then
// look like a change.
bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim) &&
           nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// Uses explicit offsets, so the descriptor's own position neither matters nor moves. A result
// below `size` means the end of the file was reached, because short reads are continued; -1 leaves
// errno from pread.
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

} // namespace detail

using namespace detail;

namespace {

FileContents unreadable(int error) {
    FileContents out;
    out.status = ReadStatus::Unreadable;
    out.error = error;
    return out;
}

// Asks for large pages under a large buffer that is about to be filled: the memory of a file of many
// megabytes then comes in a few faults instead of one per 4 KiB page, which was most of the time the
// system spent reading it. Only the whole large pages inside the buffer are asked for.
void adviseLargePages(char* data, std::size_t size) {
    constexpr std::size_t kLargePage = 2 * 1024 * 1024;
    constexpr std::size_t kWorthIt = 4 * kLargePage;
    if (size < kWorthIt)
        return;
    // The start is rounded up and the end down to 2 MiB. A 9 MiB buffer at 0x300000 yields
    // 0x400000 to 0xC00000, four large pages. The result of madvise is ignored, as the read works
    // without it.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// One read of the open, locked file: its bytes and its state, when nothing changed it meanwhile.
Attempt readOnce(int fd, const std::filesystem::path& path, int attempt, bool hashed, FileContents& out) {
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        out.error = errno;
        return Attempt::Failed;
    }
    const auto size = static_cast<std::size_t>(before.st_size);
    if (g_faults.duringRead)
        g_faults.duringRead(attempt);
    // One byte beyond the size tells a file that grew meanwhile.
    out.bytes.reserve(size + 1);
    // Must stand between reserve and resize: reserve gives the address without filling the memory,
    // while resize writes zeros and so faults the pages in. The resize stays within the reserved
    // capacity, so the buffer does not move.
    adviseLargePages(out.bytes.data(), size + 1);
    out.bytes.resize(size + 1);
    // For a size of 100, a file grown to 120 gives 101 here and one cut to 80 gives 80; both
    // differ from 100 and count as Changed.
    const ssize_t got = readAt(fd, out.bytes.data(), size + 1);
    if (got < 0) {
        out.error = errno;
        out.bytes.clear();
        return Attempt::Failed;
    }
    struct stat after {
    }, named{};
    // The descriptor alone is not enough: after a save by rename it still refers to the old file,
    // so the path is looked up again and must lead to the same inode and device.
    if (static_cast<std::size_t>(got) != size || ::fstat(fd, &after) != 0 || !sameState(before, after) ||
        ::stat(path.c_str(), &named) != 0 || named.st_ino != after.st_ino || named.st_dev != after.st_dev)
        return Attempt::Changed;
    // Drops the extra probe byte before hashing, so the hash covers exactly the file's bytes.
    out.bytes.resize(size);
    out.stamp = stampOf(after);
    if (hashed) {
        out.stamp.hash = contentHash(out.bytes);
        out.stamp.hashed = true;
    }
    return Attempt::Done;
}

} // namespace

FileContents readFile(const std::filesystem::path& path, bool hashed) {
    for (int attempt = 1; attempt <= kReadTries; ++attempt) {
        struct stat st {};
        int error = 0;
        const int fd = openRegular(path, st, error);
        if (fd < 0) {
            // ENOENT alone does not prove that nothing is there, as opening a link with a lost
            // target gives it too. The empty result means Missing, with error 0 and a stamp whose
            // `exists` is false.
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
        // Made anew for each attempt, so nothing from a discarded read reaches the next one.
        FileContents out;
        const Attempt done = readOnce(fd, path, attempt, hashed, out);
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
    // A modification time ahead of the clock gives a negative difference and therefore also counts
    // as recent.
    if (stamp.exists && now - stamp.modifiedNs < kRecentNs)
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    struct stat st {};
    // If the path cannot be examined, that is a change only for a stamp of a file that existed.
    if (::stat(path.c_str(), &st) != 0)
        return stamp.exists;
    const FileStamp seen = stampOf(st);
    // Only metadata is compared, never the hash, so a rewrite with identical bytes still counts as
    // a change.
    return !stamp.exists || seen.device != stamp.device || seen.inode != stamp.inode ||
           seen.size != stamp.size || seen.modifiedNs != stamp.modifiedNs ||
           seen.changedNs != stamp.changedNs;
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
    // With 70 bytes this runs twice and leaves 6 for the tail loop. Words are copied in the
    // machine's byte order, so hashes from machines of different byte order must not be compared.
    while (left >= 32) {
        for (std::uint64_t& lane : lanes) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            lane = round(lane, word);
            p += 8;
        }
        left -= 32;
    }
    // Starting from the length separates inputs that differ only in how many bytes they have.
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
    // The move is needed because a returned member is not moved implicitly; without it the whole
    // buffer would be copied. An empty file gives an empty string, not nullopt.
    return std::move(contents.bytes);
}

InjectedFileFaults::InjectedFileFaults(const FileFaults& faults) {
    g_faults = faults;
}

// Resets to the defaults rather than to the previous faults, so guards do not nest: the end of an
// inner one also clears the outer one's settings.
InjectedFileFaults::~InjectedFileFaults() {
    g_faults = FileFaults{};
}

} // namespace velkor
