// The lock file that tells other copies who has a file open: written beside the file, naming the user,
// the machine and since when; removed on release; a stale one (a crashed copy) recognised and replaced.
#include "core/EditLock.h"

#include "TestSupport.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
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

} // namespace
} // namespace velkor
