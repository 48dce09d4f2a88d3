// The locks of the file layer: a file's lock waited for within the limit, and the update of a file in
// place under its exclusive lock.
#include "core/FileLocks.h"

#include "core/SafeFileParts.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velkor {

namespace detail {

namespace {

int lockWaitMs() {
    return g_faults.lockWaitMs >= 0 ? g_faults.lockWaitMs : kLockWaitMs;
}

} // namespace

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

} // namespace detail

bool updateFileInPlace(const std::filesystem::path& path, const std::function<bool(int fd)>& update) {
    using namespace detail;
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        // Opened for update, never created; never waits on a pipe or a device in the file's place.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat locked {
        }, named{};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            errno = kNotRegularFile;
            return false;
        }
        if (!lockWithin(fd, LOCK_EX)) {
            ::close(fd);
            errno = kFileBusy;
            return false;
        }
        // The lock waited for may have been that of a save, which has put a new file in the place of the
        // one locked: the update goes to the file that is there now.
        if (::stat(path.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
            locked.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        bool ok = update(fd);
        int error = ok ? 0 : errno;
        if (ok && ::fsync(fd) != 0) {
            ok = false;
            error = errno;
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        errno = error;
        return ok;
    }
    errno = kFileChanging;
    return false;
}

} // namespace velkor
