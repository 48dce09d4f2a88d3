// Reference books saved from two copies of the program: a save never writes over a book another copy
// saved after this one read it; it is told, and the book is as the other left it until this copy reads
// it again. A pipe in a book's place is refused at once.
#include "refdata/RefBooks.h"

#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/SafeFile.h"
#include "refdata/Passwords.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;

AppState stateIn(const test::TempDir& dir) {
    AppState s;
    s.workDir = dir.path();
    return s;
}

TEST(SharedBooks, ASaveNeverWritesOverABookAnotherCopySavedSince) {
    test::TempDir dir;
    AppState first = stateIn(dir);
    AppState second = stateIn(dir);
    ASSERT_TRUE(loadGotv(first));
    ASSERT_TRUE(loadGotv(second));
    setFieldText(first.gotvList[0].name, "Первый");
    setFieldText(second.gotvList[0].name, "Второй");
    ASSERT_TRUE(saveGotv(first));
    const std::string saved = readWholeFile(dir / kGotvFile).value_or("");
    errno = 0;
    EXPECT_FALSE(saveGotv(second));
    EXPECT_EQ(errno, kFileChanged);
    EXPECT_EQ(fileErrorText(errno), "файл изменен другой программой после того, как был прочитан");
    EXPECT_EQ(readWholeFile(dir / kGotvFile).value_or(""), saved);
    // The first copy saves again without a question: it wrote what is there.
    setFieldText(first.gotvList[1].name, "Снова");
    ASSERT_TRUE(saveGotv(first));
    // Once the second copy has read the book again, its save goes through.
    ASSERT_TRUE(reloadGotv(second));
    EXPECT_EQ(fieldText(second.gotvList[0].name), "Первый");
    setFieldText(second.gotvList[0].name, "Второй");
    EXPECT_TRUE(saveGotv(second));
    AppState check = stateIn(dir);
    ASSERT_TRUE(loadGotv(check));
    EXPECT_EQ(fieldText(check.gotvList[0].name), "Второй");
    EXPECT_EQ(fieldText(check.gotvList[1].name), "Снова");
}

// The pipe sizes are compared without the password block: a password changed by another copy is no
// reason to refuse the save (which keeps it), but pipe sizes saved by another copy are.
TEST(SharedBooks, DiametrIsComparedWithoutItsPasswords) {
    test::TempDir dir;
    AppState first = stateIn(dir);
    AppState second = stateIn(dir);
    ASSERT_TRUE(loadDiametr(first));
    ASSERT_TRUE(loadDiametr(second));
    ASSERT_TRUE(writePassword(first, 1, "newpass"));
    second.diametrList.push_back({125});
    ASSERT_TRUE(saveDiametr(second));
    const std::string bytes = readWholeFile(dir / kDiametrFile).value_or("");
    first.diametrList.pop_back();
    errno = 0;
    EXPECT_FALSE(saveDiametr(first));
    EXPECT_EQ(errno, kFileChanged);
    EXPECT_EQ(readWholeFile(dir / kDiametrFile).value_or(""), bytes);
    EXPECT_TRUE(checkPassword(readPasswordBlock(second).value(), 1, "newpass"));
    // Only a password changed since: the save goes through and keeps it.
    ASSERT_TRUE(reloadDiametr(first));
    ASSERT_TRUE(writePassword(second, 2, "admin-new"));
    first.diametrList.push_back({150});
    EXPECT_TRUE(saveDiametr(first));
    const PasswordBlock block = readPasswordBlock(first).value();
    EXPECT_TRUE(checkPassword(block, 1, "newpass"));
    EXPECT_TRUE(checkPassword(block, 2, "admin-new"));
    ASSERT_TRUE(loadDiametr(second));
    EXPECT_EQ(second.diametrList.back().diameter, 150.0);
}

// A password change is written only over the block its old password was checked against: another copy's
// change since is refused (kFileChanged) and stays.
TEST(SharedBooks, APasswordChangeNeverWritesOverAnotherCopysChange) {
    test::TempDir dir;
    AppState first = stateIn(dir);
    AppState second = stateIn(dir);
    ASSERT_TRUE(loadDiametr(first));
    const PasswordBlock read = readPasswordBlock(first).value();
    ASSERT_TRUE(writePassword(second, 2, "theirs1"));
    errno = 0;
    EXPECT_FALSE(writePassword(first, 2, "mine123", &read));
    EXPECT_EQ(errno, kFileChanged);
    const PasswordBlock now = readPasswordBlock(first).value();
    EXPECT_TRUE(checkPassword(now, 2, "theirs1"));
    EXPECT_FALSE(checkPassword(now, 2, "mine123"));
    // Read again, the change goes through.
    EXPECT_TRUE(writePassword(first, 2, "mine123", &now));
    EXPECT_TRUE(checkPassword(readPasswordBlock(first).value(), 2, "mine123"));
}

// Another copy saves the pipe sizes over and over while this one changes the password: no save ever
// undoes a change (both take the book's lock, and the save carries the block over as it finds it then).
TEST(SharedBooks, PipeSizeSavesNeverUndoAPasswordChange) {
    test::TempDir dir;
    AppState mine = stateIn(dir);
    ASSERT_TRUE(loadDiametr(mine));
    // The other copy: a second process saving the pipe sizes in a loop.
    const pid_t loop = ::fork();
    if (loop == 0) {
        AppState other = stateIn(dir);
        if (!loadDiametr(other))
            ::_exit(2);
        // Until this process is done, at most a minute.
        for (int i = 0; i < 100000 && !fs::exists(dir / "stop"); ++i) {
            other.diametrList.push_back({static_cast<double>(100 + i % 7)});
            if (!saveDiametr(other) && errno != kFileBusy)
                ::_exit(3);
            other.diametrList.pop_back();
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a user's saves, quick ones
        }
        ::_exit(0);
    }
    int lost = 0;
    int changes = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string password = "pass" + std::to_string(1000 + i);
        // A read the saves keep changing under it fails now and then (a machine under load): tried again.
        const auto read = readPasswordBlock(mine);
        if (!read || !writePassword(mine, 2, password, &*read))
            continue;
        ++changes;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        std::optional<PasswordBlock> now;
        for (int tries = 0; tries < 20 && !now; ++tries)
            now = readPasswordBlock(mine);
        ASSERT_TRUE(now.has_value());
        if (!checkPassword(*now, 2, password))
            ++lost;
    }
    ASSERT_TRUE(writeFileAtomically(dir / "stop", ""));
    int status = 0;
    ::waitpid(loop, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GE(changes, 5);
    EXPECT_EQ(lost, 0) << "of " << changes;
}

TEST(SharedBooks, APipeInABooksPlaceIsRefusedAtOnce) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / kRukavFile).c_str(), 0644), 0);
    AppState s = stateIn(dir);
    BookLoad how;
    EXPECT_FALSE(loadRukav(s, how));
    EXPECT_EQ(how.status, BookLoadStatus::Unreadable);
    EXPECT_EQ(how.error, kNotRegularFile);
    EXPECT_FALSE(saveRukav(s));
    EXPECT_FALSE(reloadRukav(s));
    // The password change does not wait on a pipe in Diametr.gaz either.
    ASSERT_EQ(::mkfifo((dir / kDiametrFile).c_str(), 0644), 0);
    EXPECT_FALSE(loadDiametr(s));
    EXPECT_FALSE(writePassword(s, 1, "new"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / kRukavFile).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
} // namespace velkor
