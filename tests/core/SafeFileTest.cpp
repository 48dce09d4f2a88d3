#include "core/SafeFile.h"

#include "TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// The identity of the file at a path: the same number after an in-place rewrite.
ino_t fileId(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// How many entries a folder holds, hidden ones included.
long entries(const fs::path& dir) {
    return static_cast<long>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SafeFile, WritesAndReplacesWholeFiles) {
    test::TempDir dir;
    const fs::path file = dir / "book.gaz";
    ASSERT_TRUE(writeFileAtomically(file, std::string("one\0two", 7)));
    EXPECT_EQ(readWholeFile(file), std::string("one\0two", 7));
    ASSERT_TRUE(writeFileAtomically(file, "x"));
    EXPECT_EQ(readWholeFile(file), "x");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeFile, MissingFileReadsAsNothing) {
    test::TempDir dir;
    EXPECT_FALSE(readWholeFile(dir / "absent").has_value());
}

// A writable file in a folder the saver may not write to is rewritten in place, the same file.
// A read tells missing from unreadable, and gives the file's bytes with their stamp.
TEST(SafeFile, AReadTellsMissingFromUnreadable) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "a", std::string("ab\0c", 4)));
    ASSERT_TRUE(writeFileAtomically(dir / "empty", ""));
    fs::create_directory(dir / "folder");
    const struct {
        fs::path path;
        ReadStatus status;
        std::string bytes;
    } cases[] = {
        {dir / "a", ReadStatus::Read, std::string("ab\0c", 4)},
        {dir / "empty", ReadStatus::Read, ""},
        {dir / "none", ReadStatus::Missing, ""},
        {dir / "folder", ReadStatus::Unreadable, ""},
        {dir / "a" / "below", ReadStatus::Unreadable, ""},
        {dir / std::string(300, 'x'), ReadStatus::Unreadable, ""},
    };
    for (const auto& c : cases) {
        const FileContents file = readFile(c.path);
        EXPECT_EQ(file.status, c.status) << c.path;
        EXPECT_EQ(file.bytes, c.bytes) << c.path;
        EXPECT_EQ(file.error != 0, c.status == ReadStatus::Unreadable) << c.path;
        EXPECT_EQ(file.stamp.exists, c.status == ReadStatus::Read) << c.path;
        if (c.status == ReadStatus::Read) {
            EXPECT_EQ(file.stamp.size, static_cast<std::int64_t>(c.bytes.size())) << c.path;
            EXPECT_EQ(file.stamp.hash, contentHash(c.bytes)) << c.path;
        }
    }
    InjectedFileFaults faults(FileFaults{.readFails = true});
    const FileContents failing = readFile(dir / "a");
    EXPECT_EQ(failing.status, ReadStatus::Unreadable);
    EXPECT_EQ(failing.error, EIO);
}

// While a file is read, the in-place save (which takes the file's lock) cannot cut it: the read holds
// the shared lock from before it takes the size until the bytes are in.
TEST(SafeFile, AReadHoldsOffTheInPlaceSave) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "a", "old bytes"));
    const int other = ::open((dir / "a").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    int tries = 0;
    {
        FileFaults seam;
        seam.duringRead = [&](int) {
            ++tries;
            EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
            EXPECT_EQ(errno, EWOULDBLOCK);
        };
        InjectedFileFaults faults(seam);
        EXPECT_EQ(readFile(dir / "a").bytes, "old bytes");
    }
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

TEST(SafeFile, UnwritableFolderRewritesAWritableFileInPlace) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        const fs::path file = dir / "objects.vlk";
        if (!writeFileAtomically(file, "the old contents"))
            return 1;
        const auto inode = fileId(file);
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(dir.path().c_str(), W_OK) == 0)
            return test::kPermissionsNotEnforced;
        const bool shorter = writeFileAtomically(file, "new");
        const bool longer =
            shorter && readWholeFile(file) == "new" && writeFileAtomically(file, "a longer new one");
        fs::permissions(dir.path(), fs::perms::owner_all);
        if (!shorter || !longer)
            return 2;
        if (readWholeFile(file) != "a longer new one")
            return 3;
        return fileId(file) == inode && entries(dir.path()) == 1 ? 0 : 4;
    });
    if (status == test::kPermissionsNotEnforced)
        GTEST_SKIP() << "the permissions refuse nothing to this user (a capability overrides them)";
    EXPECT_EQ(status, 0);
}

// The same with the folder's refusal injected, so that it is tried whoever runs the tests; a full disk
// refuses an in-place save that needs more room before any old byte is touched.
TEST(SafeFile, FolderRefusingATemporaryRewritesInPlaceOrKeepsTheOldFile) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_TRUE(writeFileAtomically(file, "the old contents"));
    const auto inode = fileId(file);
    {
        InjectedFileFaults faults(FileFaults{.folderRefusesTemporary = true});
        EXPECT_TRUE(writeFileAtomically(file, "new"));
        EXPECT_FALSE(writeFileAtomically(dir / "absent.vlk", "x")); // nothing to write in place
    }
    EXPECT_EQ(readWholeFile(file), "new");
    EXPECT_EQ(fileId(file), inode);
    {
        InjectedFileFaults faults(FileFaults{.diskFull = true, .folderRefusesTemporary = true});
        EXPECT_FALSE(writeFileAtomically(file, "much longer than the old one"));
    }
    EXPECT_EQ(readWholeFile(file), "new");
    EXPECT_EQ(entries(dir.path()), 1);
}

TEST(SafeFile, ReadOnlyTargetIsRefusedAndKeepsItsPermissions) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        const fs::path file = dir / "GOTV.gaz";
        if (!writeFileAtomically(file, "old"))
            return 1;
        fs::permissions(file, fs::perms::owner_read);
        if (writeFileAtomically(file, "new"))
            return 2;
        if (readWholeFile(file) != "old")
            return 3;
        return (fs::status(file).permissions() & fs::perms::all) == fs::perms::owner_read ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

TEST(SafeFile, TargetThatIsAFolderFails) {
    test::TempDir dir;
    fs::create_directory(dir / "sub");
    EXPECT_FALSE(writeFileAtomically(dir / "sub", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

TEST(SafeFile, KeepsTheModeOfTheReplacedFile) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

// Runs as root too: the temporary file cannot be made when the folder is not a folder.
TEST(SafeFile, FailureToMakeTheTemporaryFileReportsFalse) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "plain", "x"));
    bool opened = true;
    EXPECT_FALSE(writeFileAtomically(dir / "plain" / "objects.vlk", "new", &opened));
    EXPECT_FALSE(opened);
    EXPECT_EQ(readWholeFile(dir / "plain"), "x");
    EXPECT_TRUE(writeFileAtomically(dir / "other", "new", &opened));
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

// A book kept elsewhere and linked into the working folder is rewritten where it lies; the link stays.
TEST(SafeFile, ALinkedFileIsReplacedWhereItLies) {
    test::TempDir dir, shared;
    ASSERT_TRUE(writeFileAtomically(shared / "GOTV.gaz", "old"));
    std::filesystem::create_symlink(shared / "GOTV.gaz", dir / "GOTV.gaz");
    std::filesystem::create_symlink("GOTV.gaz", dir / "Link2.gaz"); // relative, and a link to a link
    ASSERT_TRUE(writeFileAtomically(dir / "GOTV.gaz", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "GOTV.gaz"));
    EXPECT_EQ(readWholeFile(shared / "GOTV.gaz"), "new");
    ASSERT_TRUE(writeFileAtomically(dir / "Link2.gaz", "newer"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Link2.gaz"));
    EXPECT_EQ(readWholeFile(shared / "GOTV.gaz"), "newer");
    // No temporary file is left in either folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared.path()), {}), 1);
}

} // namespace
} // namespace velkor

namespace velkor {
namespace {

namespace fs = std::filesystem;

long entriesIn(const fs::path& dir) {
    return static_cast<long>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// What a read finds, for each way a file can be there or not. A file without read permission is tried
// as a user (it reads for root) and, so that the unreadable case is always tried, with a read fault.
TEST(SafeFile, ReadTellsAMissingFileFromOneThatCannotBeRead) {
    test::TempDir dir;
    ASSERT_TRUE(writeFileAtomically(dir / "book.gaz", "bytes"));
    fs::create_directory(dir / "folder.vlk");
    fs::create_symlink(dir / "nowhere", dir / "broken.vlk");
    struct Case {
        fs::path path;
        ReadStatus status;
        int error;
    };
    const Case cases[] = {
        {dir / "absent.vlk", ReadStatus::Missing, 0},
        {dir / "book.gaz", ReadStatus::Read, 0},
        {dir / "folder.vlk", ReadStatus::Unreadable, EISDIR},
        {dir / std::string(300, 'x'), ReadStatus::Unreadable, ENAMETOOLONG},
        {dir / "book.gaz" / "inside", ReadStatus::Unreadable, ENOTDIR},
        {dir / "broken.vlk", ReadStatus::Unreadable, ENOENT},
    };
    for (const Case& c : cases) {
        const FileContents got = readFile(c.path);
        EXPECT_EQ(got.status, c.status) << c.path;
        EXPECT_EQ(got.error, c.error) << c.path;
        EXPECT_EQ(readWholeFile(c.path).has_value(), c.status == ReadStatus::Read) << c.path;
    }
    EXPECT_EQ(readFile(dir / "book.gaz").bytes, "bytes");
    {
        InjectedFileFaults faults(FileFaults{.readFails = true});
        EXPECT_EQ(readFile(dir / "book.gaz").status, ReadStatus::Unreadable);
        EXPECT_EQ(readFile(dir / "book.gaz").error, EIO);
        EXPECT_EQ(readFile(dir / "absent.vlk").status, ReadStatus::Missing);
    }
    const int status = test::runAsUser([] {
        test::TempDir mine;
        const fs::path file = mine / "objects.vlk";
        if (!writeFileAtomically(file, "x") || ::chmod(file.c_str(), 0) != 0)
            return 1;
        if (::access(file.c_str(), R_OK) == 0)
            return test::kPermissionsNotEnforced;
        const FileContents got = readFile(file);
        return got.status == ReadStatus::Unreadable && got.error == EACCES ? 0 : 2;
    });
    if (status == test::kPermissionsNotEnforced)
        GTEST_SKIP() << "the permissions refuse nothing to this user (a capability overrides them)";
    EXPECT_EQ(status, 0);
}

// A failed save leaves nothing beside the file, with and without anonymous temporary files.
TEST(SafeFile, AFullDiskKeepsTheOldFileAndLeavesNothingBehind) {
    for (const bool anonymous : {true, false}) {
        SCOPED_TRACE(anonymous ? "anonymous temporary" : "named temporary");
        test::TempDir dir;
        const fs::path file = dir / "objects.vlk";
        ASSERT_TRUE(writeFileAtomically(file, "old"));
        {
            InjectedFileFaults faults(FileFaults{.noAnonymousTemporary = !anonymous});
            ASSERT_TRUE(writeFileAtomically(file, "new"));
        }
        EXPECT_EQ(readWholeFile(file), "new");
        bool opened = false;
        {
            InjectedFileFaults faults(FileFaults{.diskFull = true, .noAnonymousTemporary = !anonymous});
            EXPECT_FALSE(writeFileAtomically(file, "newer", &opened));
            EXPECT_FALSE(writeFileAtomically(dir / "GOTV.gaz", "factory", &opened));
        }
        EXPECT_TRUE(opened); // the folder let the file be started
        EXPECT_EQ(readWholeFile(file), "new");
        EXPECT_EQ(entriesIn(dir.path()), 1);
    }
}

// A save keeps the replaced file's owner and group, which only root may give to another user's file.
TEST(SafeFile, KeepsTheOwnerAndGroupOfTheReplacedFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file owned by another user";
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    for (const bool anonymous : {true, false}) {
        InjectedFileFaults faults(FileFaults{.noAnonymousTemporary = !anonymous});
        ASSERT_TRUE(writeFileAtomically(file, anonymous ? "new" : "newer"));
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
    EXPECT_EQ(readWholeFile(file), "newer");
}

// Saves of a large file killed at moments spread over the save: the file is always the old or the new
// one, and after the next save nothing but the file is in the folder. (A kill in the instant between
// linking the complete file in and the rename can leave it for that next save to remove.)
TEST(SafeFile, AKilledSaveLeavesTheOldOrTheNewFileAndNothingElse) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const std::string oldBytes(16 << 20, 'o');
    const std::string newBytes((16 << 20) + 1, 'n');
    ASSERT_TRUE(writeFileAtomically(file, oldBytes));
    int killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            if (::write(ready[1], "g", 1) != 1)
                _exit(2);
            for (;;)
                writeFileAtomically(file, round % 2 == 0 ? newBytes : oldBytes);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(3000 + round * 7000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        killedMidway += WIFSIGNALED(status) ? 1 : 0;
        const auto now = readWholeFile(file);
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "round " << round;
        ASSERT_TRUE(writeFileAtomically(file, *now));
        ASSERT_EQ(entriesIn(dir.path()), 1) << "round " << round;
    }
    EXPECT_EQ(killedMidway, 12);
}

// A save removes the hidden temporaries of its file that no running save holds, and nothing else.
TEST(SafeFile, ASaveRemovesTheTemporariesKilledSavesLeft) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    const char* left[] = {".objects.vlk.Ab12Cd", ".objects.vlk.zzzzzz"};
    const char* kept[] = {".objects.vlk.held01", ".objects.vlk.abc",   ".objects.vlk.abcdefg",
                          ".other.vlk.Ab12Cd",   "objects.vlk.Ab12Cd", ".objects.vlk.ab-12c"};
    for (const char* name : left)
        ASSERT_TRUE(writeFileAtomically(dir / name, "a killed save's bytes"));
    for (const char* name : kept)
        ASSERT_TRUE(writeFileAtomically(dir / name, "not a leftover"));
    // A running save holds its temporary.
    const int held = ::open((dir / ".objects.vlk.held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    ::close(held);
    for (const char* name : left)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(readWholeFile(file), "new");
}

// Another user's file named like a temporary (a shared folder without the sticky bit) is never removed,
// nor one a running save holds; this user's own unheld ones are, by a save and by removeStaleTemporaries.
TEST(SafeFile, OnlyThisUsersOwnUnheldTemporariesAreRemoved) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    const fs::path mine = dir / ".objects.vlk.Ab12Cd";
    const fs::path foreign = dir / ".objects.vlk.Zz98Yy";
    for (const fs::path& p : {mine, foreign})
        ASSERT_TRUE(writeFileAtomically(p, "a killed save's bytes"));
    if (::geteuid() != 0 || ::chown(foreign.c_str(), 4242, 4242) != 0)
        GTEST_SKIP() << "only root can give a file another owner";
    ASSERT_TRUE(writeFileAtomically(file, "new"));
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(foreign));
    // The start of the program: the same, without a save.
    ASSERT_TRUE(writeFileAtomically(mine, "a killed save's bytes"));
    const fs::path held = dir / ".objects.vlk.held01";
    ASSERT_TRUE(writeFileAtomically(held, "a running save's bytes"));
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    removeStaleTemporaries(file);
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(held));
    ::close(fd);
    removeStaleTemporaries(file);
    EXPECT_FALSE(fs::exists(held));
    EXPECT_EQ(readWholeFile(file), "new");
}

// Every error number is told in Russian words, the program's own and the system's, known or not.
TEST(SafeFile, EveryErrorIsToldInRussian) {
    const auto cyrillic = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b == 0xD0 || b == 0xD1;
        });
    };
    for (int error = 1; error < 200; ++error)
        EXPECT_TRUE(cyrillic(fileErrorText(error))) << error << ": " << fileErrorText(error);
    for (const int error : {kNotRegularFile, kFileChanging, kFileBusy, kFileChanged, kFileDamaged, -1, 0})
        EXPECT_TRUE(cyrillic(fileErrorText(error))) << error;
    EXPECT_EQ(fileErrorText(6).find("ошибка 6"), std::string::npos);
    // A socket in a file's place: the system says ENXIO.
    test::TempDir dir;
    const fs::path socketPath = dir / "objects.vlk";
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const FileContents read = readFile(socketPath);
    ::close(s);
    EXPECT_EQ(read.status, ReadStatus::Unreadable);
    EXPECT_EQ(read.error, ENXIO);
    EXPECT_NE(fileErrorText(read.error).find("сокет"), std::string::npos) << fileErrorText(read.error);
}

// A file cut short while it is parsed from its mapping: touching the pages it lost does not kill the
// process (they read as zeros), and the parse is run again on the file as it is then.
TEST(SafeFile, AMappedParseOfAFileCutShortMeanwhileRunsAgainWithoutACrash) {
    test::TempDir dir;
    const fs::path file = dir / "big";
    const std::string bytes(8 << 20, 'v');
    ASSERT_TRUE(writeFileAtomically(file, bytes));
    std::vector<std::size_t> sizes;
    std::size_t touched = 0;
    const MappedRead read = parseMappedFile(file, [&](std::string_view seen) {
        sizes.push_back(seen.size());
        if (sizes.size() == 1) {
            ASSERT_EQ(::truncate(file.c_str(), 4096), 0);
        }
        touched = 0;
        for (std::size_t i = 0; i < seen.size(); i += 4096)
            touched += seen[i] == 'v' ? 1 : 0;
    });
    EXPECT_EQ(read.status, ReadStatus::Read);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{bytes.size(), 4096}));
    EXPECT_EQ(touched, 1u);
    EXPECT_EQ(read.stamp.size, 4096);
    // A fault outside any parsed mapping is still the process's own business: not hidden by the guard.
    EXPECT_EXIT(
        {
            const fs::path other = dir / "other";
            if (!writeFileAtomically(other, std::string(1 << 16, 'x')))
                std::_Exit(2);
            const int fd = ::open(other.c_str(), O_RDONLY);
            const char* map =
                static_cast<const char*>(::mmap(nullptr, 1 << 16, PROT_READ, MAP_SHARED, fd, 0));
            if (::truncate(other.c_str(), 0) != 0)
                std::_Exit(3);
            volatile char c = map[1 << 15];
            (void)c;
            std::_Exit(0);
        },
        // Killed by the signal; under a sanitizer, which handles it before, reported and ended by it.
        [](int status) {
            return (WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
                   (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2 &&
                    WEXITSTATUS(status) != 3);
        },
        "");
}

// A pipe in a file's place is refused at once by every reader and by the checked save.
TEST(SafeFile, APipeIsRefusedAtOnceAndOpenedOnce) {
    test::TempDir dir;
    const fs::path fifo = dir / "book.gaz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const FileContents read = readFile(fifo);
    EXPECT_EQ(read.status, ReadStatus::Unreadable);
    EXPECT_EQ(read.error, kNotRegularFile);
    bool parsed = false;
    const MappedRead mapped = parseMappedFile(fifo, [&](std::string_view) { parsed = true; });
    EXPECT_EQ(mapped.status, ReadStatus::Unreadable);
    EXPECT_EQ(mapped.error, kNotRegularFile);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(writeFileChecked(fifo, "new", nullptr), CheckedWrite::Failed);
    EXPECT_EQ(errno, kNotRegularFile);
    EXPECT_EQ(fileErrorText(kNotRegularFile), "это не обычный файл (канал, устройство или сокет)");
}

// The checked save: written over the file as it was read; refused over a changed one; and a file
// rewritten with the same bytes (a share that reports a new time) is no change.
TEST(SafeFile, ACheckedSaveWritesOnlyOverTheFileThatWasRead) {
    test::TempDir dir;
    const fs::path file = dir / "book.gaz";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    const FileContents read = readFile(file);
    ASSERT_TRUE(read.stamp.hashed);
    ASSERT_TRUE(writeFileAtomically(file, "old")); // a new inode, the same bytes
    FileStamp written;
    EXPECT_EQ(writeFileChecked(file, "new", &read.stamp, &written), CheckedWrite::Written);
    EXPECT_EQ(readWholeFile(file), "new");
    EXPECT_EQ(written.hash, contentHash("new"));
    ASSERT_TRUE(writeFileAtomically(file, "another"));
    EXPECT_EQ(writeFileChecked(file, "mine", &written), CheckedWrite::Changed);
    EXPECT_EQ(readWholeFile(file), "another");
    EXPECT_EQ(writeFileChecked(file, "mine", nullptr), CheckedWrite::Written);
    EXPECT_EQ(readWholeFile(file), "mine");
}

} // namespace
} // namespace velkor
