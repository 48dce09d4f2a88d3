#include "core/EditLock.h"

#include "core/SafeFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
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

constexpr const char* kLockMark = "Velkor\n";

// The lock file's lines: "Velkor", then user=, host=, pid= and since= (seconds since the epoch), and also=
// when the lock was taken over from a copy that had the file open.
std::string lockContents(const EditLockHolder& h) {
    std::string text = std::string(kLockMark) + "user=" + h.user + "\nhost=" + h.host +
                       "\npid=" + std::to_string(h.pid) + "\nsince=" + std::to_string(h.since) + "\n";
    if (!h.alsoOpenBy.empty())
        text += "also=" + h.alsoOpenBy + "\n";
    return text;
}

// A name from a lock file as a message may show it: no control characters (C0, DEL, C1, the marks of the
// text's direction), no bytes that are not UTF-8, at most kEditLockNameChars characters.
std::string plainName(std::string_view raw, std::size_t maxChars = kEditLockNameChars) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < raw.size() && chars < maxChars) {
        const auto c = static_cast<unsigned char>(raw[i]);
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        bool valid = length != 0 && i + length <= raw.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            ++i;
            continue;
        }
        const auto b1 = length > 1 ? static_cast<unsigned char>(raw[i + 1]) : 0;
        const auto b2 = length > 2 ? static_cast<unsigned char>(raw[i + 2]) : 0;
        // The marks that turn the direction of the text around (U+200E, U+200F, U+202A to U+202E, U+2066 to
        // U+2069) count as control characters too: they would make the name read as something else.
        const bool control = (length == 1 && (c < 0x20 || c == 0x7F)) ||
                             (length == 2 && c == 0xC2 && b1 < 0xA0) ||
                             (length == 3 && c == 0xE2 && b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F)) ||
                             (length == 3 && c == 0xE2 && b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) ||
                             (length == 3 && c == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
        if (!control) {
            out.append(raw.substr(i, length));
            ++chars;
        }
        i += length;
    }
    return out;
}

// A lock file of ours: the mark, then a host and a process; anything else is nothing.
std::optional<EditLockHolder> parseLock(const std::string& text) {
    if (!text.starts_with(kLockMark))
        return std::nullopt;
    EditLockHolder h;
    std::istringstream in(text.substr(std::string_view(kLockMark).size()));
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
        else if (key == "also")
            h.alsoOpenBy = value;
    }
    if (h.host.empty() || h.pid <= 0)
        return std::nullopt;
    return h;
}

bool processAlive(long long pid) {
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether a lock file's holder has gone: a process of this machine that is no longer running, or a lock
// older than the limit (a machine that crashed, left long ago).
bool stale(const EditLockHolder& h, std::int64_t fileAge) {
    if (h.host == thisHost())
        return !processAlive(h.pid);
    const std::int64_t age = h.since > 0 ? static_cast<std::int64_t>(std::time(nullptr)) - h.since : fileAge;
    return age > kEditLockStaleSeconds;
}

bool ownLock(const EditLockHolder& h) {
    return h.host == thisHost() && h.pid == static_cast<long long>(::getpid());
}

// What stands at a lock file's path, read without following a link, without waiting on a pipe and never
// more than a lock of ours can hold.
struct LockFile {
    enum class Kind { Missing, Ours, Foreign, NotAFile } kind = Kind::Missing;
    EditLockHolder holder;
    std::string bytes;
    std::int64_t age = 0; // seconds since the file last changed
    std::string what;     // NotAFile: what stands there
};

std::string kindWord(mode_t mode) {
    if (S_ISDIR(mode))
        return "папка";
    if (S_ISLNK(mode))
        return "ссылка";
    if (S_ISFIFO(mode))
        return "канал";
    if (S_ISSOCK(mode))
        return "сокет";
    return "устройство";
}

LockFile readLockFile(const std::filesystem::path& path) {
    LockFile out;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            out.kind = LockFile::Kind::Foreign;
        return out;
    }
    out.age = static_cast<std::int64_t>(std::time(nullptr)) - static_cast<std::int64_t>(st.st_mtime);
    if (!S_ISREG(st.st_mode)) {
        out.kind = LockFile::Kind::NotAFile;
        out.what = kindWord(st.st_mode);
        return out;
    }
    out.kind = LockFile::Kind::Foreign;
    if (static_cast<std::uint64_t>(st.st_size) > kEditLockMaxBytes)
        return out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return out;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return out;
    }
    // One byte more than a lock of ours may hold tells a file that grew meanwhile.
    char buffer[kEditLockMaxBytes + 1];
    std::size_t got = 0;
    while (got < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > kEditLockMaxBytes)
        return out;
    out.bytes.assign(buffer, got);
    if (std::optional<EditLockHolder> holder = parseLock(out.bytes)) {
        out.kind = LockFile::Kind::Ours;
        out.holder = std::move(*holder);
    }
    return out;
}

EditLockState stateOf(const LockFile& lock) {
    EditLockState state;
    switch (lock.kind) {
    case LockFile::Kind::Missing:
        break;
    case LockFile::Kind::NotAFile:
        state.kind = EditLockState::Kind::NotAFile;
        state.what = lock.what;
        break;
    case LockFile::Kind::Foreign:
        state.kind = EditLockState::Kind::Foreign;
        state.recent = lock.age <= kEditLockStaleSeconds;
        break;
    case LockFile::Kind::Ours:
        if (!ownLock(lock.holder) && !stale(lock.holder, lock.age)) {
            state.kind = EditLockState::Kind::Held;
            state.holder = lock.holder;
        }
        break;
    }
    return state;
}

// Creates the lock file with `contents`, only where nothing stands. False, with errno, when it could not.
bool createLock(const std::filesystem::path& lock, const std::string& contents) {
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    ::close(fd);
    if (!written)
        ::unlink(lock.c_str());
    return written;
}

EditLockHolder me() {
    return EditLockHolder{thisUser(),
                          thisHost(),
                          static_cast<long long>(::getpid()),
                          static_cast<std::int64_t>(std::time(nullptr)),
                          {}};
}

} // namespace

std::filesystem::path editLockPath(const std::filesystem::path& file) {
    return file.parent_path() / (".~lock." + file.filename().string() + "#");
}

EditLockState editLockState(const std::filesystem::path& file) {
    return stateOf(readLockFile(editLockPath(file)));
}

std::optional<EditLockHolder> editLockHolder(const std::filesystem::path& file) {
    EditLockState state = editLockState(file);
    if (state.kind != EditLockState::Kind::Held)
        return std::nullopt;
    return std::move(state.holder);
}

std::string holderText(const EditLockHolder& holder) {
    const std::string user = plainName(holder.user);
    const std::string host = plainName(holder.host);
    std::string text = "пользователь " + (user.empty() ? std::string("?") : user) + " на компьютере " +
                       (host.empty() ? std::string("?") : host);
    if (holder.since > 0) {
        const auto since = static_cast<std::time_t>(holder.since);
        std::tm tm{};
        ::localtime_r(&since, &tm);
        char buffer[32];
        if (std::strftime(buffer, sizeof buffer, "%d.%m.%Y %H:%M", &tm) > 0)
            text += std::string(" с ") + buffer;
    }
    if (const std::string also = plainName(holder.alsoOpenBy, 4 * kEditLockNameChars); !also.empty())
        text += " (а до того - " + also + ")";
    return text;
}

std::string foreignLockNote(const std::filesystem::path& file) {
    return "Файл блокировки \"" + editLockPath(file).filename().string() +
           "\" записан не этой программой или поврежден и заменен: если список открыт в другой копии "
           "программы, сохраняйте его только после того, как она его закроет.";
}

std::string lockNotAFileText(const std::filesystem::path& file, const std::string& what) {
    return "На месте файла блокировки \"" + editLockPath(file).string() + "\" стоит " + what +
           ", а не файл: другие копии программы не узнают, что список открыт. Список объектов открыт только "
           "для чтения.";
}

EditLock::~EditLock() {
    release();
}

EditLock::EditLock(EditLock&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_contents(std::exchange(other.m_contents, {})),
      m_overtaken(std::exchange(other.m_overtaken, {})),
      m_overtakenPid(std::exchange(other.m_overtakenPid, 0)) {}

EditLock& EditLock::operator=(EditLock&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, {});
        m_contents = std::exchange(other.m_contents, {});
        m_overtaken = std::exchange(other.m_overtaken, {});
        m_overtakenPid = std::exchange(other.m_overtakenPid, 0);
    }
    return *this;
}

bool EditLock::take(const std::filesystem::path& file) {
    release();
    const std::filesystem::path lock = editLockPath(file);
    const std::string contents = lockContents(me());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (createLock(lock, contents)) {
            m_path = lock;
            m_contents = contents;
            return true;
        }
        if (errno != EEXIST)
            return false;
        // A lock is there: a stale one, one that is not ours (or this process's own, left by an earlier
        // opening) is replaced; a live one and anything that is not a file stay.
        const EditLockState there = stateOf(readLockFile(lock));
        if (there.kind == EditLockState::Kind::Held || there.kind == EditLockState::Kind::NotAFile)
            return false;
        ::unlink(lock.c_str());
    }
    return false;
}

bool EditLock::takeOver(const std::filesystem::path& file, const EditLockHolder& other) {
    release();
    const std::filesystem::path lock = editLockPath(file);
    const LockFile before = readLockFile(lock);
    if (before.kind == LockFile::Kind::NotAFile)
        return false;
    EditLockHolder mine = me();
    mine.alsoOpenBy = plainName(holderText(other), 4 * kEditLockNameChars);
    const std::string contents = lockContents(mine);
    // Put in place whole (a rename over the other's), so that no copy ever finds the lock half-written.
    if (!writeFileAtomically(lock, contents))
        return false;
    m_path = lock;
    m_contents = contents;
    if (before.kind == LockFile::Kind::Ours && before.holder.host == thisHost()) {
        m_overtaken = before.bytes;
        m_overtakenPid = before.holder.pid;
    }
    return true;
}

void EditLock::release() {
    if (m_path.empty())
        return;
    // Another copy that took a stale-looking lock over has its own there now: that one stays.
    const LockFile now = readLockFile(m_path);
    if (now.kind == LockFile::Kind::Ours && now.bytes == m_contents) {
        // The copy this one took the file over from still has it open: its lock comes back.
        if (!m_overtaken.empty() && processAlive(m_overtakenPid))
            writeFileAtomically(m_path, m_overtaken);
        else
            ::unlink(m_path.c_str());
    }
    m_path.clear();
    m_contents.clear();
    m_overtaken.clear();
    m_overtakenPid = 0;
}

} // namespace velkor
