// The lock file that tells other copies who has a file open: written beside the file, naming the user,
// the machine and since when; removed on release; a stale one (a crashed copy) recognised and replaced.
#include "core/EditLock.h"

#include "TestSupport.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

std::string hostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

void putLock(const fs::path& file, const std::string& host, long long pid, std::int64_t since) {
    ASSERT_TRUE(writeFileAtomically(editLockPath(file), "Velkor\nuser=ivanov\nhost=" + host +
                                                            "\npid=" + std::to_string(pid) +
                                                            "\nsince=" + std::to_string(since) + "\n"));
}

// The pid of a process that has ended.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(EditLock, IsWrittenBesideTheFileAndRemovedOnRelease) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    EXPECT_EQ(editLockPath(file), dir / ".~lock.objects.vlk#");
    {
        EditLock lock;
        ASSERT_TRUE(lock.take(file));
        EXPECT_TRUE(lock.held());
        const std::string text = readWholeFile(editLockPath(file)).value_or("");
        EXPECT_NE(text.find("host=" + hostName() + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << text;
        // This process's own lock is nobody else's.
        EXPECT_FALSE(editLockHolder(file).has_value());
        EditLock moved = std::move(lock);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(moved.held());
    }
    EXPECT_FALSE(fs::exists(editLockPath(file)));
}

TEST(EditLock, ALiveLockOfAnotherCopyNamesItsHolderAndIsNotTaken) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const std::int64_t now = std::time(nullptr);
    const struct {
        const char* what;
        std::string host;
        long long pid;
        std::int64_t since;
        bool live;
    } cases[] = {
        {"a running copy on this machine", hostName(), ::getppid(), now - 60, true},
        {"a copy on this machine that has ended", hostName(), deadPid(), now - 60, false},
        {"a copy on another machine, an hour ago", "pc-12", 4242, now - 3600, true},
        {"a copy on another machine, two days ago", "pc-12", 4242, now - 2 * 24 * 3600, false},
    };
    for (const auto& c : cases) {
        putLock(file, c.host, c.pid, c.since);
        const auto holder = editLockHolder(file);
        ASSERT_EQ(holder.has_value(), c.live) << c.what;
        EditLock lock;
        EXPECT_EQ(lock.take(file), !c.live) << c.what;
        if (c.live) {
            EXPECT_EQ(holder->user, "ivanov");
            EXPECT_EQ(holder->host, c.host);
            EXPECT_EQ(holder->pid, c.pid);
            const std::string text = holderText(*holder);
            EXPECT_EQ(text.rfind("пользователь ivanov на компьютере " + c.host + " с ", 0), 0u) << text;
            // The other copy's lock stays as it was.
            EXPECT_NE(readWholeFile(editLockPath(file)).value_or("").find("pid=" + std::to_string(c.pid)),
                      std::string::npos);
        } else {
            // The stale lock is replaced by this process's own.
            EXPECT_NE(
                readWholeFile(editLockPath(file)).value_or("").find("pid=" + std::to_string(::getpid())),
                std::string::npos)
                << c.what;
        }
    }
}

// A copy that took over a lock this one held (it looked stale to it) keeps its own: the release leaves
// it there.
TEST(EditLock, TheReleaseLeavesAnotherCopysLockInPlace) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    EditLock lock;
    ASSERT_TRUE(lock.take(file));
    putLock(file, "pc-12", 4242, std::time(nullptr));
    lock.release();
    EXPECT_TRUE(fs::exists(editLockPath(file)));
    EXPECT_TRUE(editLockHolder(file).has_value());
}

// A file in the lock's place that is not a lock of ours (too large, another format, one that names no
// host or process) is never read whole, counts as stale and is replaced; a recent one says so.
TEST(EditLock, APlantedFileIsNotALockAndIsReplaced) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const fs::path lock = editLockPath(file);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02garbage\n"},
        {"our mark without a host", "Velkor\nuser=ivanov\npid=12\n"},
        {"our mark without a process", "Velkor\nuser=ivanov\nhost=pc-12\n"},
        {"another program's lock", "ivanov,pc-12,/home/ivanov,25.12.2026 18:15;"},
        {"larger than a lock of ours",
         "Velkor\nuser=ivanov\nhost=pc-12\npid=12\nsince=" + std::to_string(std::time(nullptr)) + "\n" +
             std::string(5000, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileAtomically(lock, c.bytes));
        const EditLockState state = editLockState(file);
        EXPECT_EQ(state.kind, EditLockState::Kind::Foreign);
        EXPECT_TRUE(state.recent);
        EXPECT_FALSE(editLockHolder(file).has_value());
        EditLock taken;
        ASSERT_TRUE(taken.take(file));
        EXPECT_NE(readWholeFile(lock).value_or("").find("pid=" + std::to_string(::getpid())),
                  std::string::npos);
    }
    // A link to some text is no lock either, and is not followed.
    fs::remove(lock);
    ASSERT_TRUE(writeFileAtomically(dir / "text", "Velkor\nuser=ivanov\nhost=pc-12\npid=12\n"));
    fs::create_symlink(dir / "text", lock);
    EXPECT_EQ(editLockState(file).kind, EditLockState::Kind::NotAFile);
    EXPECT_EQ(editLockState(file).what, "ссылка");
}

// A sparse lock file of 16 TB is told apart by its size: nothing of it is read.
TEST(EditLock, AGiantLockFileIsToldByItsSizeWithoutReadingIt) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const fs::path lock = editLockPath(file);
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    if (::ftruncate(fd, 16'000'000'000'000LL) != 0) {
        ::close(fd);
        GTEST_SKIP() << "the file system takes no sparse file of 16 TB";
    }
    ::close(fd);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(editLockState(file).kind, EditLockState::Kind::Foreign);
    EditLock taken;
    EXPECT_TRUE(taken.take(file));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 50 * 1024); // KiB
    EXPECT_LE(fs::file_size(lock), kEditLockMaxBytes);
}

// A folder, a pipe, a socket or a link in the lock's place is told as what it is and never replaced.
TEST(EditLock, SomethingThatIsNotAFileInItsPlaceIsToldAndKept) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const fs::path lock = editLockPath(file);
    const struct {
        const char* word;
        std::function<void()> make;
    } cases[] = {
        {"папка", [&] { fs::create_directory(lock); }},
        {"канал", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"ссылка", [&] { fs::create_symlink(dir / "nowhere", lock); }},
        {"сокет",
         [&] {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", lock.c_str());
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        fs::remove(lock);
        c.make();
        const EditLockState state = editLockState(file);
        EXPECT_EQ(state.kind, EditLockState::Kind::NotAFile);
        EXPECT_EQ(state.what, c.word);
        EditLock taken;
        EXPECT_FALSE(taken.take(file));
        EXPECT_FALSE(taken.takeOver(file, EditLockHolder{"ivanov", "pc-12", 12, 0, {}}));
        const auto type = fs::symlink_status(lock).type();
        EXPECT_NE(type, fs::file_type::regular);
        EXPECT_NE(type, fs::file_type::not_found);
    }
}

// The holder's names are shown as plain text: no control characters, at most kEditLockNameChars each.
TEST(EditLock, TheHoldersNamesAreShownAsPlainText) {
    const struct {
        std::string user;
        std::string expected;
    } cases[] = {
        {"<b><font size=7 color=red>Иванов</font></b>", "<b><font size=7 color=red>Иванов</font></b>"},
        {"iva\tnov\r\x1b[31m\x7f", "ivanov[31m"},
        {"ива\xc2\x85нов", "иванов"}, // a C1 control (NEXT LINE)
        {"\xe2\x80\xae"
         "вонави",
         "вонави"}, // RIGHT-TO-LEFT OVERRIDE
        {"iv\xff\xfe"
         "anov",
         "ivanov"}, // bytes that are not UTF-8
        {std::string(200, 'x'), std::string(kEditLockNameChars, 'x')},
        {std::string(100, '\xd0'), ""}, // broken sequences only
    };
    for (const auto& c : cases) {
        const std::string text = holderText(EditLockHolder{c.user, "pc-12", 12, 0, {}});
        EXPECT_EQ(text, "пользователь " + (c.expected.empty() ? std::string("?") : c.expected) +
                            " на компьютере pc-12");
    }
    std::string cyrillic;
    for (int i = 0; i < 100; ++i)
        cyrillic += "ж";
    std::string capped;
    for (std::size_t i = 0; i < kEditLockNameChars; ++i)
        capped += "ж";
    EXPECT_EQ(holderText(EditLockHolder{"u", cyrillic, 12, 0, {}}), "пользователь u на компьютере " + capped);
}

// A copy that opens the file to change although another has it open takes the lock over, naming the
// other: a third copy is told of both. Its release puts back the lock of a copy still running here.
TEST(EditLock, TheLockIsTakenOverAndHandedBack) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const std::int64_t now = std::time(nullptr);
    for (const bool sameMachine : {true, false}) {
        SCOPED_TRACE(sameMachine ? "this machine" : "another machine");
        putLock(file, sameMachine ? hostName() : "pc-12", sameMachine ? ::getppid() : 4242, now - 60);
        const std::string before = readWholeFile(editLockPath(file)).value_or("");
        const std::optional<EditLockHolder> first = editLockHolder(file);
        ASSERT_TRUE(first.has_value());
        {
            EditLock lock;
            ASSERT_TRUE(lock.takeOver(file, *first));
            const std::string text = readWholeFile(editLockPath(file)).value_or("");
            EXPECT_NE(text.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << text;
            // What another copy finds: this process, which took it over from the first.
            const auto lines = text.find("also=" + holderText(*first) + "\n");
            EXPECT_NE(lines, std::string::npos) << text;
            EditLockHolder seen;
            seen.user = "x";
            seen.host = hostName();
            seen.pid = ::getpid();
            seen.alsoOpenBy = holderText(*first);
            EXPECT_NE(holderText(seen).find("(а до того - " + holderText(*first) + ")"), std::string::npos);
        }
        if (sameMachine)
            EXPECT_EQ(readWholeFile(editLockPath(file)).value_or(""), before);
        else
            EXPECT_FALSE(fs::exists(editLockPath(file)));
    }
}

} // namespace
} // namespace velkor
