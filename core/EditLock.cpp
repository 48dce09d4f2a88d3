#include "core/EditLock.h"

#include "core/SafeFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace velkor {

namespace {

std::string thisHost() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "?";
    return name;
}

std::string thisUser() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0')
        return user;
    return std::to_string(::geteuid());
}

// The lock file's lines: "Velkor", then user=, host=, pid= and since= (seconds since the epoch).
std::string lockContents(const EditLockHolder& h) {
    return "Velkor\nuser=" + h.user + "\nhost=" + h.host + "\npid=" + std::to_string(h.pid) +
           "\nsince=" + std::to_string(h.since) + "\n";
}

EditLockHolder parseLock(const std::string& text) {
    EditLockHolder h;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "user")
            h.user = value;
        else if (key == "host")
            h.host = value;
        else if (key == "pid")
            h.pid = std::atoll(value.c_str());
        else if (key == "since")
            h.since = std::atoll(value.c_str());
    }
    return h;
}

bool processAlive(long long pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether a lock file's holder has gone: a process of this machine that is no longer running, or a lock
// older than the limit (a machine that crashed, or a lock file that could not be read, left long ago).
bool stale(const EditLockHolder& h, std::int64_t fileAge) {
    if (!h.host.empty() && h.host == thisHost())
        return !processAlive(h.pid);
    const std::int64_t age = h.since > 0 ? static_cast<std::int64_t>(std::time(nullptr)) - h.since : fileAge;
    return age > kEditLockStaleSeconds;
}

// The lock file as it stands, with its age from the file's own time for one that names no time.
std::optional<EditLockHolder> readLock(const std::filesystem::path& lock, std::int64_t& fileAge) {
    FileContents file = readFile(lock);
    if (file.status == ReadStatus::Missing)
        return std::nullopt;
    fileAge = static_cast<std::int64_t>(std::time(nullptr)) - file.stamp.modifiedNs / 1000000000;
    return parseLock(file.bytes);
}

bool ownLock(const EditLockHolder& h) {
    return h.host == thisHost() && h.pid == static_cast<long long>(::getpid());
}

} // namespace

std::filesystem::path editLockPath(const std::filesystem::path& file) {
    return file.parent_path() / (".~lock." + file.filename().string() + "#");
}

std::optional<EditLockHolder> editLockHolder(const std::filesystem::path& file) {
    std::int64_t fileAge = 0;
    std::optional<EditLockHolder> holder = readLock(editLockPath(file), fileAge);
    if (!holder || ownLock(*holder) || stale(*holder, fileAge))
        return std::nullopt;
    return holder;
}

std::string holderText(const EditLockHolder& holder) {
    std::string text = "пользователь " + (holder.user.empty() ? std::string("?") : holder.user) +
                       " на компьютере " + (holder.host.empty() ? std::string("?") : holder.host);
    if (holder.since > 0) {
        const auto since = static_cast<std::time_t>(holder.since);
        std::tm tm{};
        ::localtime_r(&since, &tm);
        char buffer[32];
        if (std::strftime(buffer, sizeof buffer, "%d.%m.%Y %H:%M", &tm) > 0)
            text += std::string(" с ") + buffer;
    }
    return text;
}

EditLock::~EditLock() {
    release();
}

EditLock::EditLock(EditLock&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_contents(std::exchange(other.m_contents, {})) {}

EditLock& EditLock::operator=(EditLock&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, {});
        m_contents = std::exchange(other.m_contents, {});
    }
    return *this;
}

bool EditLock::take(const std::filesystem::path& file) {
    release();
    const std::filesystem::path lock = editLockPath(file);
    EditLockHolder me{thisUser(), thisHost(), static_cast<long long>(::getpid()),
                      static_cast<std::int64_t>(std::time(nullptr))};
    const std::string contents = lockContents(me);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool written =
                ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
            ::close(fd);
            if (!written) {
                ::unlink(lock.c_str());
                return false;
            }
            m_path = lock;
            m_contents = contents;
            return true;
        }
        if (errno != EEXIST)
            return false;
        // A lock is there: a stale one (or this process's own, left by an earlier opening) is replaced.
        std::int64_t fileAge = 0;
        const std::optional<EditLockHolder> holder = readLock(lock, fileAge);
        if (holder && !ownLock(*holder) && !stale(*holder, fileAge))
            return false;
        ::unlink(lock.c_str());
    }
    return false;
}

void EditLock::release() {
    if (m_path.empty())
        return;
    // Another copy that took a stale-looking lock over has its own there now: that one stays.
    if (readWholeFile(m_path) == m_contents)
        ::unlink(m_path.c_str());
    m_path.clear();
    m_contents.clear();
}

} // namespace velkor
