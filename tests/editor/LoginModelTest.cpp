// The login and the password change: levels, the three attempts, the checks in their order, and the
// password file that cannot be opened.
#include "editor/LoginModel.h"

#include "TestSupport.h"
#include "core/InstallSettings.h"
#include "refdata/Passwords.h"
#include "refdata/RefBooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velkor {
namespace {

namespace fs = std::filesystem;

// Slot 1 of the password block holds this password and slot 2 the next one. The tests need the two
// to differ, because one text matching both slots is a case of its own.
const std::string kUser = settings::kFactoryUserPassword;
const std::string kAdmin = settings::kFactoryAdminPassword;

// A working folder with the factory Diametr.gaz.
struct PasswordFolder {
    test::TempDir dir;
    AppState state;
    RecordingUi ui;
    // The constructor writes no file itself, so Diametr.gaz comes out of loadDiametr, which learns
    // the folder from workDir. The folder must therefore be set first.
    PasswordFolder() {
        state.workDir = dir.path();
        EXPECT_TRUE(loadDiametr(state));
    }
    // Reads the file afresh on each call, so a check after a click sees what was stored. The tests
    // that remove the file must not call it, as there is no block to take the value of.
    PasswordBlock block() const { return readPasswordBlock(state).value(); }
};

TEST(LoginModel, EachPasswordGivesItsLevel) {
    struct Case {
        std::string typed;
        int level;
    };
    for (const Case& c : std::vector<Case>{{kUser, kAccessUser}, {kAdmin, kAccessAdmin}}) {
        PasswordFolder f;
        LoginModel login(f.state, f.ui);
        // True means that the login is over, not that it succeeded: the third failure and an
        // unreadable file return true as well. Success shows in accessLevel.
        EXPECT_TRUE(login.continueClick(c.typed)) << c.typed;
        EXPECT_EQ(f.state.accessLevel, c.level) << c.typed;
        EXPECT_TRUE(f.ui.texts().empty());
    }
}

TEST(LoginModel, TwoWrongThenRightStillLogsIn) {
    PasswordFolder f;
    LoginModel login(f.state, f.ui);
    EXPECT_FALSE(login.continueClick("wrong"));
    // Case and blanks count: the typed text is compared exactly.
    std::string upper = kAdmin;
    // Shifts an ASCII lower-case letter to upper case, for example 'b' (98 - 97 + 65 = 66) to 'B'.
    // It relies on the admin password starting with such a letter.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    EXPECT_FALSE(login.continueClick(upper));
    EXPECT_EQ(f.state.accessLevel, kAccessNone);
    EXPECT_EQ(login.failures(), 2);
    EXPECT_TRUE(login.continueClick(kAdmin));
    EXPECT_EQ(f.state.accessLevel, kAccessAdmin);
    EXPECT_EQ(f.ui.texts(), (std::vector<std::string>{kWrongPasswordText, kWrongPasswordText}));
}

// A leading blank, a trailing blank and an empty text each count as a failure. The third click
// returns true to close the dialog, while the level stays at none.
TEST(LoginModel, ThirdFailureClosesWithoutALevel) {
    PasswordFolder f;
    LoginModel login(f.state, f.ui);
    EXPECT_FALSE(login.continueClick(" " + kUser));
    EXPECT_FALSE(login.continueClick(kUser + " "));
    EXPECT_TRUE(login.continueClick(""));
    EXPECT_EQ(login.failures(), 3);
    EXPECT_EQ(f.state.accessLevel, kAccessNone);
    EXPECT_EQ(f.ui.texts().size(), 3u);
    // The first argument says that nobody cancelled, so here the program closes because of the
    // level alone.
    EXPECT_TRUE(afterLogin(false, f.state.accessLevel).closeProgram);
}

TEST(LoginModel, TheSamePasswordInBothSlotsGivesTheUserLevel) {
    PasswordFolder f;
    // Now the typed text matches both slots. Slot 1 has to win, which gives the lower of the two
    // levels; without this write the test would not reach the double match.
    ASSERT_TRUE(writePassword(f.state, 2, kUser));
    LoginModel login(f.state, f.ui);
    EXPECT_TRUE(login.continueClick(kUser));
    EXPECT_EQ(f.state.accessLevel, kAccessUser);
}

// The right password does not help here: the first click ends the login at once, without the three
// attempts, and with a message of its own.
TEST(LoginModel, AnUnreadablePasswordFileSaysWhyAndCloses) {
    PasswordFolder f;
    fs::remove(f.dir / "Diametr.gaz");
    LoginModel login(f.state, f.ui);
    EXPECT_TRUE(login.continueClick(kAdmin));
    EXPECT_EQ(f.state.accessLevel, kAccessNone);
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kPasswordFileUnreadableText});
    EXPECT_TRUE(afterLogin(false, f.state.accessLevel).closeProgram);
}

TEST(LoginModel, AfterLoginShowsTheMenuByLevel) {
    struct Case {
        bool cancelled;
        int level;
        bool close, fitings, changePassword;
    };
    // Cancelling closes the program even with the admin level already set, and an unknown level
    // such as 7 is treated like no level.
    for (const Case& c : std::vector<Case>{{false, kAccessUser, false, false, false},
                                           {false, kAccessAdmin, false, true, true},
                                           {false, kAccessNone, true, false, true},
                                           {true, kAccessAdmin, true, false, true},
                                           {false, 7, true, false, true}}) {
        const LoginEffect e = afterLogin(c.cancelled, c.level);
        EXPECT_EQ(e.closeProgram, c.close) << c.level << c.cancelled;
        // Visibility matters while the program stays open, so the last two values of a closing row
        // are not checked.
        if (!c.close) {
            EXPECT_EQ(e.fitingsVisible, c.fitings) << c.level;
            EXPECT_EQ(e.changePasswordVisible, c.changePassword) << c.level;
        }
    }
}

TEST(ChangePasswordModel, RefusesInOrderWithFocus) {
    struct Case {
        std::string oldText, newText, confirmation;
        std::string message;
        PasswordBox focus;
    };
    // The first row is wrong twice, and its message shows which check comes first. Its new
    // password is nine characters as typed but five between the blanks, so it is refused. The
    // fourth row differs from the stored password by one trailing blank, which is enough to fail.
    const std::vector<Case> cases = {
        // The new password is checked first, before the old one is compared.
        {"nonsense", "  12345  ", "  12345  ", kNewPasswordWrongText, PasswordBox::New},
        {kAdmin, "", "", kNewPasswordWrongText, PasswordBox::New},
        {"nonsense", "123456", "123456", kOldPasswordWrongText, PasswordBox::Old},
        {kAdmin + " ", "123456", "123456", kOldPasswordWrongText, PasswordBox::Old},
        {kAdmin, "123456", "123456 ", kConfirmationWrongText, PasswordBox::Confirmation},
        {kUser, "abcdef", "ABCDEF", kConfirmationWrongText, PasswordBox::Confirmation},
    };
    for (const Case& c : cases) {
        PasswordFolder f;
        ChangePasswordModel change(f.state, f.ui);
        EXPECT_FALSE(change.continueClick(c.oldText, c.newText, c.confirmation)) << c.newText;
        EXPECT_EQ(f.ui.texts(), std::vector<std::string>{c.message}) << c.oldText << "/" << c.newText;
        EXPECT_EQ(change.focusedBox(), c.focus) << c.message;
        // Nothing was stored.
        EXPECT_TRUE(checkPassword(f.block(), 1, kUser));
        EXPECT_TRUE(checkPassword(f.block(), 2, kAdmin));
    }
}

TEST(ChangePasswordModel, StoresTheNewPasswordAsTypedInTheOldOnesSlot) {
    struct Case {
        std::string oldText;
        int slot;
    };
    for (const Case& c : std::vector<Case>{{kUser, 1}, {kAdmin, 2}}) {
        PasswordFolder f;
        ChangePasswordModel change(f.state, f.ui);
        // Six characters between blanks are enough, and the blanks become part of the password.
        EXPECT_TRUE(change.continueClick(c.oldText, " 654321 ", " 654321 "));
        EXPECT_TRUE(f.ui.texts().empty());
        const PasswordBlock b = f.block();
        EXPECT_TRUE(checkPassword(b, c.slot, " 654321 ")) << c.slot;
        EXPECT_FALSE(checkPassword(b, c.slot, "654321")) << c.slot;
        // 3 - slot names the other slot: 1 gives 2, which must still hold the admin password, and
        // 2 gives 1, which must still hold the user's.
        EXPECT_TRUE(checkPassword(b, 3 - c.slot, c.slot == 1 ? kAdmin : kUser)) << "the other slot kept";
        // The level of the run is not changed.
        EXPECT_EQ(f.state.accessLevel, kAccessNone);
    }
}

// Slot 1 wins as it does at login. Slot 2 keeps the old text, so the old password still matches
// there after the change.
TEST(ChangePasswordModel, BothSlotsMatchingChangesSlotOne) {
    PasswordFolder f;
    ASSERT_TRUE(writePassword(f.state, 2, kUser));
    ChangePasswordModel change(f.state, f.ui);
    EXPECT_TRUE(change.continueClick(kUser, "newpass", "newpass"));
    EXPECT_TRUE(checkPassword(f.block(), 1, "newpass"));
    EXPECT_TRUE(checkPassword(f.block(), 2, kUser));
}

// Unlike the login, this returns false and the dialog stays open. The last check makes sure that
// the failed change did not create a new file.
TEST(ChangePasswordModel, AnUnreadablePasswordFileIsSaidAndTheDialogStays) {
    PasswordFolder f;
    fs::remove(f.dir / "Diametr.gaz");
    ChangePasswordModel change(f.state, f.ui);
    EXPECT_FALSE(change.continueClick(kAdmin, "123456", "123456"));
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kPasswordChangeUnreadableText});
    EXPECT_FALSE(fs::exists(f.dir / "Diametr.gaz"));
}

TEST(ChangePasswordModel, AFileThatCannotBeWrittenIsSaid) {
    PasswordFolder f;
    const AppState& state = f.state;
    // Readable but not writable for a user: the password cannot be stored.
    fs::permissions(f.dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(f.dir / "Diametr.gaz",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The check reports by number: 1 when the change was accepted, 2 for a wrong message, 3 for a
    // wrong focus.
    const int status = test::runAsUser([&] {
        RecordingUi ui;
        ChangePasswordModel change(state, ui);
        if (change.continueClick(kAdmin, "123456", "123456"))
            return 1;
        if (ui.texts() != std::vector<std::string>{kPasswordWriteFailedText})
            return 2;
        return change.focusedBox() == PasswordBox::Confirmation ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    // Read back after the refusal: the stored block must be unharmed, with the old password still
    // in slot 2.
    EXPECT_TRUE(checkPassword(f.block(), 2, kAdmin));
}

} // namespace
} // namespace velkor
