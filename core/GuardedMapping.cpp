// The guarded mapping: a large file parsed from its mapping, with a truncate by another program meanwhile
// turned from a SIGBUS into a changed file that is read again.
#include "core/SafeFileParts.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velkor {

using namespace detail;

namespace {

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

} // namespace velkor
