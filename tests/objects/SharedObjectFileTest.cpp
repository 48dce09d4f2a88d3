// The object file shared with other programs and other copies of this one: a file another program
// truncates or replaces while it is read is read again or told, never parsed as a mix and never a crash;
// a save never writes over a change made since the file was read; a lock held elsewhere is waited for
// only so long; a pipe in the file's place is refused at once.
#include "objects/ObjectFile.h"

#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/SafeFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

ObjectList namedList(const std::string& prefix, int count) {
    ObjectList list(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        setFieldText(list[static_cast<std::size_t>(i)].header.objectName, prefix + std::to_string(i));
    return list;
}

std::string firstName(const ObjectList& list) {
    return list.empty() ? "" : fieldText(list.front().header.objectName);
}

// Rewrites the file in place as `cp` or an editor does: truncated, then written.
void rewriteInPlace(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// What a load of the file gives: the first object's name, or the failure's message.
std::string loadOutcome(const fs::path& file, bool visit) {
    try {
        if (!visit)
            return firstName(loadObjects(file));
        std::string first;
        bool any = false;
        visitObjects(file, [&](const ObjectEntry& e) {
            if (!any)
                first = fieldText(e.header.objectName);
            any = true;
        });
        return first;
    } catch (const VelkorError& e) {
        return std::string("error: ") + e.what();
    }
}

// Another program changes the file between the moment the reader takes its size and the moment it reads
// (or parses) the bytes: the reader reads it again and gives what is there then, or says the file is
// damaged when what is there then is; a file that keeps changing is told as such.
TEST(SharedObjectFile, AFileChangedWhileItIsReadIsReadAgain) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const std::string oldBytes = writeObjects(namedList("old", 300));
    const std::string newBytes = writeObjects(namedList("new", 200));
    const struct {
        const char* what;
        std::function<void()> change;
        std::string expected; // the first name, or the start of the message
    } cases[] = {
        {"truncate to 0", [&] { ASSERT_EQ(::truncate(file.c_str(), 0), 0); },
         "error: Файл объектов \"" + file.string() + "\" поврежден"},
        {"cut to half",
         [&] { ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(oldBytes.size() / 2)), 0); },
         "error: Файл объектов \"" + file.string() + "\" поврежден"},
        {"rewritten in place", [&] { rewriteInPlace(file, newBytes); }, "new0"},
        {"replaced by rename",
         [&] {
             ASSERT_TRUE(writeFileAtomically(dir / "other.vlk", newBytes));
             fs::rename(dir / "other.vlk", file);
         },
         "new0"},
        // Bytes beyond the last object are no damage; the grown file is read again all the same.
        {"grown", [&] { rewriteInPlace(file, newBytes + std::string(oldBytes.size(), 'x')); }, "new0"},
    };
    for (const bool visit : {false, true}) {
        for (const auto& c : cases) {
            ASSERT_TRUE(writeFileAtomically(file, oldBytes));
            int attempts = 0;
            FileFaults seam;
            seam.duringRead = [&](int attempt) {
                attempts = attempt;
                if (attempt == 1)
                    c.change();
            };
            std::string outcome;
            {
                InjectedFileFaults faults(seam);
                outcome = loadOutcome(file, visit);
            }
            EXPECT_EQ(outcome.substr(0, c.expected.size()), c.expected)
                << c.what << (visit ? " (visit)" : "");
            EXPECT_EQ(attempts, 2) << c.what << (visit ? " (visit)" : "");
        }
        // Changed at every try: told, after a few tries.
        ASSERT_TRUE(writeFileAtomically(file, oldBytes));
        int attempts = 0;
        FileFaults seam;
        seam.duringRead = [&](int attempt) {
            attempts = attempt;
            rewriteInPlace(file, attempt % 2 == 0 ? oldBytes : newBytes);
        };
        InjectedFileFaults faults(seam);
        EXPECT_EQ(loadOutcome(file, visit),
                  "error: Не удалось прочитать файл объектов \"" + file.string() +
                      "\": файл все время изменяется другой программой, прочитать его целиком не удалось");
        EXPECT_GT(attempts, 2);
    }
}

// A child process truncates, cuts and rewrites a large file as fast as it can while the parent loads it
// over and over: every load gives one of the two lists whole, or a message; the parent never dies.
TEST(SharedObjectFile, LoadsRacingAnotherProgramThatRewritesTheFileGiveAWholeListOrAMessage) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    const std::string oldBytes = writeObjects(namedList("old", 20000)); // about 8 MB
    const std::string newBytes = writeObjects(namedList("new", 10000));
    ASSERT_TRUE(writeFileAtomically(file, oldBytes));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int round = 0;; ++round) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0)
                ::_exit(1);
            const std::string& bytes = round % 2 == 0 ? newBytes : oldBytes;
            if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                ::_exit(1);
            ::close(fd);
            if (::truncate(file.c_str(), static_cast<off_t>(bytes.size() / 2)) != 0)
                ::_exit(1);
        }
    }
    int whole = 0;
    int told = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int run = 0; run < 400 && std::chrono::steady_clock::now() < until; ++run) {
        try {
            const ObjectList list = loadObjects(file);
            const bool isOld = list.size() == 20000 && firstName(list) == "old0" &&
                               fieldText(list.back().header.objectName) == "old19999";
            const bool isNew = list.size() == 10000 && firstName(list) == "new0" &&
                               fieldText(list.back().header.objectName) == "new9999";
            EXPECT_TRUE(isOld || isNew) << list.size() << " objects, the first " << firstName(list);
            ++whole;
        } catch (const VelkorError&) {
            ++told;
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped rewriting early";
    EXPECT_GE(whole + told, 3); // each load reads again and waits while the file keeps changing
}

// Two copies read the file; the first saves; the second's save is refused and writes nothing, and a save
// made knowingly (no stamp) still writes. A save after a fresh load goes through.
TEST(SharedObjectFile, ASaveNeverWritesOverAChangeMadeSinceTheFileWasRead) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    saveObjects(file, namedList("start", 2));
    FileStamp first;
    FileStamp second;
    ObjectList a = loadObjects(file, &first);
    ObjectList b = loadObjects(file, &second);
    setFieldText(a[0].header.objectName, "by the first");
    setFieldText(b[1].header.objectName, "by the second");
    first = saveObjects(file, a, &first);
    EXPECT_THROW(saveObjects(file, b, &second), ObjectFileChanged);
    EXPECT_EQ(firstName(loadObjects(file)), "by the first");
    // The first copy's stamp is the file it wrote: its next save is not refused.
    setFieldText(a[1].header.objectName, "again");
    EXPECT_NO_THROW(first = saveObjects(file, a, &first));
    // A file that another program removed meanwhile counts as changed; one that was not there when read
    // and is there now too.
    fs::remove(file);
    EXPECT_THROW(saveObjects(file, b, &first), ObjectFileChanged);
    EXPECT_FALSE(fs::exists(file));
    FileStamp none;
    ASSERT_TRUE(loadObjects(file, &none).empty());
    EXPECT_FALSE(none.exists);
    saveObjects(file, a);
    EXPECT_THROW(saveObjects(file, b, &none), ObjectFileChanged);
    // Knowingly over the other's version.
    EXPECT_NO_THROW(saveObjects(file, b, nullptr));
    EXPECT_EQ(fieldText(loadObjects(file)[1].header.objectName), "by the second");
}

// Another program rewrites the file in place with bytes of the same size and puts its time of change back
// (cp -p, rsync -t --inplace, tar x): the status change time still tells, and the save is refused.
TEST(SharedObjectFile, ARewriteWhoseTimeWasPutBackIsStillAChange) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    saveObjects(file, namedList("start", 2));
    FileStamp loaded;
    ObjectList mine = loadObjects(file, &loaded);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Past the clock's tick, so that the rewrite's status change time differs.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ObjectList theirs = namedList("other", 2);
    saveObjects(dir / "theirs.vlk", theirs);
    const std::string bytes = readWholeFile(dir / "theirs.vlk").value_or("");
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(before.st_size));
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_ino, before.st_ino);
    setFieldText(mine[0].header.objectName, "mine");
    EXPECT_THROW(saveObjects(file, mine, &loaded), ObjectFileChanged);
    EXPECT_EQ(firstName(loadObjects(file)), firstName(theirs));
}

// Two processes load the same file, wait for each other, and save at once, many times: in every round one
// save is written and the other is refused; never both written, never a file holding neither.
TEST(SharedObjectFile, TwoSavesRacingAlwaysTellTheLoser) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    for (int round = 0; round < 20; ++round) {
        saveObjects(file, namedList("start", 500));
        int ready[2][2];
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(::pipe(ready[c]), 0);
            children[c] = ::fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) {
                FileStamp stamp;
                ObjectList list = loadObjects(file, &stamp);
                setFieldText(list[0].header.objectName, c == 0 ? "first" : "second");
                char byte = 'r';
                if (::write(ready[c][1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
                    ::_exit(3);
                try {
                    saveObjects(file, list, &stamp);
                } catch (const ObjectFileChanged&) {
                    ::_exit(1);
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
        }
        char byte = 0;
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(::read(ready[c][0], &byte, 1), 1);
        const char both[2] = {'g', 'g'};
        ASSERT_EQ(::write(go[1], both, 2), 2);
        int written = 0;
        int refused = 0;
        std::string winner;
        for (int c = 0; c < 2; ++c) {
            int status = 0;
            ::waitpid(children[c], &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) == 0) {
                ++written;
                winner = c == 0 ? "first" : "second";
            } else if (WEXITSTATUS(status) == 1) {
                ++refused;
            }
            ::close(ready[c][0]);
            ::close(ready[c][1]);
        }
        ::close(go[0]);
        ::close(go[1]);
        EXPECT_EQ(written, 1) << "round " << round;
        EXPECT_EQ(refused, 1) << "round " << round;
        EXPECT_EQ(firstName(loadObjects(file)), winner) << "round " << round;
    }
}

// A lock another program holds on the file is waited for only so long: the read and the save then say
// that the file is in use, and nothing is written.
TEST(SharedObjectFile, ALockHeldElsewhereIsWaitedForOnlySoLong) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    saveObjects(file, namedList("old", 3));
    const int holder = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    FileFaults seam;
    seam.lockWaitMs = 150;
    {
        InjectedFileFaults faults(seam);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(loadOutcome(file, false), "error: Не удалось прочитать файл объектов \"" + file.string() +
                                                "\": файл занят другой программой");
        EXPECT_EQ(loadOutcome(file, true).substr(0, 7), "error: ");
        FileStamp stamp;
        try {
            saveObjects(file, namedList("new", 1), &stamp);
            ADD_FAILURE() << "the save went through a lock held elsewhere";
        } catch (const VelkorError& e) {
            EXPECT_EQ(std::string(e.what()), "Не удалось записать файл объектов \"" + file.string() +
                                                 "\": файл занят другой программой");
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(seconds, 0.3);
        EXPECT_LT(seconds, 3.0);
    }
    {
        // The in-place save of a folder that refuses temporaries waits for a reader's shared lock as long.
        ASSERT_EQ(::flock(holder, LOCK_SH), 0);
        seam.folderRefusesTemporary = true;
        InjectedFileFaults faults(seam);
        EXPECT_FALSE(writeFileAtomically(file, "new bytes"));
        EXPECT_EQ(errno, kFileBusy);
    }
    ::close(holder);
    EXPECT_EQ(firstName(loadObjects(file)), "old0");
}

// A pipe in the place of the object file is refused at once, by the load, the listing and the save, and
// is opened only once, so that nothing a writer put into it is taken.
TEST(SharedObjectFile, APipeInTheFilesPlaceIsRefusedAtOnce) {
    test::TempDir dir;
    const fs::path file = dir / "objects.vlk";
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    const int writer = ::open(file.c_str(), O_RDWR | O_NONBLOCK); // keeps the pipe open, holding bytes
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data", 4), 4);
    const std::string refused = "error: Не удалось прочитать файл объектов \"" + file.string() +
                                "\": это не обычный файл (канал, устройство или сокет)";
    EXPECT_EQ(loadOutcome(file, false), refused);
    EXPECT_EQ(loadOutcome(file, true), refused);
    FileStamp stamp;
    try {
        saveObjects(file, namedList("new", 1), &stamp);
        ADD_FAILURE() << "a pipe was written as the object file";
    } catch (const VelkorError& e) {
        EXPECT_EQ(std::string(e.what()), "Не удалось записать файл объектов \"" + file.string() +
                                             "\": это не обычный файл (канал, устройство или сокет)");
    }
    char back[8] = {};
    EXPECT_EQ(::read(writer, back, sizeof back), 4);
    EXPECT_EQ(std::string(back, 4), "data");
    ::close(writer);
    // With no writer at all (where an ordinary open would wait for good).
    EXPECT_EQ(loadOutcome(file, false), refused);
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
} // namespace velkor
