// The password block of Diametr.gaz: factory digests, scrambled slots of older files, cut-off slots,
// writing a password in place, and the pipe-size saves that must keep both passwords.
#include "refdata/Passwords.h"

#include "RefdataTestSupport.h"
#include "TestSupport.h"
#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/InstallSettings.h"
#include "refdata/RefBooks.h"

#include <gtest/gtest.h>

namespace velkor {
namespace {

namespace fs = std::filesystem;
using test::fileBytes;
using test::putFile;

const std::string kUser = settings::kFactoryUserPassword;
const std::string kAdmin = settings::kFactoryAdminPassword;

AppState stateIn(const test::TempDir& dir) {
    AppState s;
    s.workDir = dir.path();
    return s;
}

PasswordBlock blockIn(const test::TempDir& dir) {
    AppState s = stateIn(dir);
    auto block = readPasswordBlock(s);
    EXPECT_TRUE(block.has_value());
    return block.value_or(PasswordBlock{});
}

// A slot in the scrambled form, encoded with the given offset, for a Windows-1251 password.
std::string scrambled(std::string_view cp1251, std::int64_t k) {
    std::string out(40, '\0');
    for (std::size_t i = 0; i < cp1251.size() && i < 10; ++i) {
        const auto w = static_cast<std::int32_t>(static_cast<signed char>(cp1251[i]) * std::int64_t(i + 1) +
                                                 std::int64_t(i) + k);
        std::memcpy(out.data() + 4 * i, &w, 4);
    }
    return out;
}

// A Diametr.gaz with the given slots and two pipe sizes.
std::string diametrWith(const std::string& slot1, const std::string& slot2) {
    const std::int32_t count = 2;
    std::string out(reinterpret_cast<const char*>(&count), 4);
    out += slot1 + slot2;
    const double sizes[2] = {15, 20};
    out.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    return out;
}

PasswordBlock blockOf(const std::string& file) {
    return parsePasswordBlock(file);
}

TEST(Passwords, FactoryPasswordsOpenANewDiametr) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadDiametr(s));
    const PasswordBlock block = blockIn(dir);
    EXPECT_TRUE(isDigestSlot(block.slots[0]));
    EXPECT_TRUE(isDigestSlot(block.slots[1]));
    EXPECT_TRUE(checkPassword(block, 1, kUser));
    EXPECT_TRUE(checkPassword(block, 2, kAdmin));
    EXPECT_FALSE(checkPassword(block, 2, kUser));
    EXPECT_FALSE(checkPassword(block, 1, kAdmin));
    for (const std::string& wrong :
         {std::string(), kUser + " ", " " + kAdmin, kAdmin.substr(1), std::string("Gazadm")})
        for (int slot = 1; slot <= 2; ++slot)
            EXPECT_FALSE(checkPassword(block, slot, wrong)) << slot;
    EXPECT_FALSE(checkPassword(block, 0, kUser));
    EXPECT_FALSE(checkPassword(block, 3, kAdmin));
    // The plain passwords are nowhere in the file.
    const std::string bytes = fileBytes(dir / "Diametr.gaz");
    EXPECT_EQ(bytes.find(kUser), std::string::npos);
    EXPECT_EQ(bytes.find(kAdmin), std::string::npos);
}

TEST(Passwords, EveryNewFileGetsItsOwnSalt) {
    test::TempDir a, b;
    AppState sa = stateIn(a), sb = stateIn(b);
    ASSERT_TRUE(loadDiametr(sa));
    ASSERT_TRUE(loadDiametr(sb));
    EXPECT_NE(fileBytes(a / "Diametr.gaz").substr(4, 80), fileBytes(b / "Diametr.gaz").substr(4, 80));
}

TEST(Passwords, ScrambledSlotsOfAnyOffsetAbove1271) {
    // Windows-1251 passwords: Latin, Cyrillic (codes above 127, negative as signed bytes), ten characters.
    const std::string passwords[] = {"gazuser", "\xcf\xe0\xf0\xee\xeb\xfc", "a", "0123456789",
                                     "\xff\x80 x\xe9"};
    const std::string admin = "Adm1n-\xc0\xe4\xec!";
    const std::int64_t offsets[] = {1272, 1273, 4096, 77777, 1000000, 2147480000};
    for (const std::int64_t k : offsets)
        for (const std::string& p : passwords) {
            const PasswordBlock block = blockOf(diametrWith(scrambled(p, k), scrambled(admin, k)));
            const std::string typed = fromCp1251(p);
            EXPECT_TRUE(checkPassword(block, 1, typed)) << k << " " << typed;
            EXPECT_TRUE(checkPassword(block, 2, fromCp1251(admin))) << k;
            EXPECT_FALSE(checkPassword(block, 1, typed + "x")) << k;
            EXPECT_FALSE(checkPassword(block, 1, typed.substr(0, typed.size() - 1))) << k;
            EXPECT_FALSE(checkPassword(block, 1, "X" + typed.substr(1))) << k;
            EXPECT_FALSE(checkPassword(block, 1, "")) << k;
            EXPECT_FALSE(checkPassword(block, 2, typed)) << k;
            EXPECT_FALSE(checkPassword(block, 1, fromCp1251(admin))) << k;
        }
}

TEST(Passwords, TenZeroWordsHoldTheEmptyPassword) {
    const PasswordBlock block = blockOf(diametrWith(scrambled("gazuser", 5555), std::string(40, '\0')));
    EXPECT_TRUE(checkPassword(block, 2, ""));
    EXPECT_FALSE(checkPassword(block, 2, " "));
    EXPECT_FALSE(checkPassword(block, 1, ""));
    EXPECT_TRUE(checkPassword(block, 1, "gazuser"));
}

TEST(Passwords, TheOtherSlotFixesTheOffsetOfAShortPassword) {
    // Shifting "gazadm" by (60, 30, 20, 15, 12, 10) fits its slot with K + 60 instead of K; the
    // seven-letter password of the other slot rules that offset out.
    const std::int64_t k = 3000;
    const PasswordBlock block = blockOf(diametrWith(scrambled("gazuser", k), scrambled("gazadm", k)));
    EXPECT_TRUE(checkPassword(block, 2, "gazadm"));
    EXPECT_FALSE(checkPassword(block, 2, "+CfRXc"));
    EXPECT_FALSE(checkPassword(blockOf(diametrWith(scrambled("gazuser", k), scrambled("ab", k))), 2, "cc"));
    // A damaged other slot, which no offset decodes, does not lock the password out.
    std::string damaged = scrambled("gazuser", k);
    damaged[4] ^= 1;
    EXPECT_TRUE(checkPassword(blockOf(diametrWith(damaged, scrambled("gazadm", k))), 2, "gazadm"));
    // A digest in the other slot says nothing about the offset.
    const auto digest = makeDigestSlot("gazuser");
    const std::string digestSlot(reinterpret_cast<const char*>(digest.data()), digest.size());
    EXPECT_TRUE(checkPassword(blockOf(diametrWith(digestSlot, scrambled("gazadm", k))), 2, "gazadm"));
}

TEST(Passwords, ScrambledSlotMustAgreeOnOneOffset) {
    const std::string p = "secret";
    std::string slot = scrambled(p, 5000);
    const std::string other = scrambled(p, 5001);
    slot.replace(12, 4, other.substr(12, 4)); // the fourth word with another offset
    EXPECT_FALSE(checkPassword(blockOf(diametrWith(slot, slot)), 1, p));
    // Offsets at or below 1271 are not the program's.
    for (const std::int64_t k : {1271, 1000, 200})
        EXPECT_FALSE(checkPassword(blockOf(diametrWith(scrambled(p, k), scrambled(p, k))), 1, p)) << k;
    // A stray word after the password's end.
    std::string tail = scrambled(p, 5000);
    tail[36] = 1;
    EXPECT_FALSE(checkPassword(blockOf(diametrWith(tail, tail)), 1, p));
}

TEST(Passwords, OnlyTenCharactersAreStoredAndALongerTextIsNotThePassword) {
    const PasswordBlock block = blockOf(diametrWith(scrambled("abcdefghij", 3000), scrambled("", 0)));
    EXPECT_TRUE(checkPassword(block, 1, "abcdefghij"));
    EXPECT_FALSE(checkPassword(block, 1, "abcdefghijk"));
}

TEST(Passwords, CharactersThatNoPasswordCanHoldMatchNothing) {
    const PasswordBlock block = blockOf(diametrWith(std::string(40, '\0'), std::string(40, '\0')));
    EXPECT_FALSE(checkPassword(block, 1, "\xe2\x82\xac\xe2\x98\x83")); // the snowman is not in Windows-1251
}

TEST(Passwords, SlotsCutOffByTheFileEndLetNoPasswordIn) {
    // Both slots hold the empty password (ten zero words) in the whole file.
    const std::string full = diametrWith(std::string(40, '\0'), std::string(40, '\0'));
    struct Case {
        std::size_t length;
        bool slot1, slot2; // whether the empty password opens the slot
    };
    const Case cases[] = {{0, false, false},  {3, false, false},        {4, false, false}, {20, false, false},
                          {43, false, false}, {44, true, false},        {45, true, false}, {83, true, false},
                          {84, true, true},   {full.size(), true, true}};
    for (const auto& c : cases) {
        const PasswordBlock block = parsePasswordBlock(std::string_view(full).substr(0, c.length));
        EXPECT_EQ(checkPassword(block, 1, ""), c.slot1) << c.length;
        EXPECT_EQ(checkPassword(block, 2, ""), c.slot2) << c.length;
    }
    // The same through the file.
    test::TempDir dir;
    putFile(dir / "Diametr.gaz", full.substr(0, 60));
    const PasswordBlock block = blockIn(dir);
    EXPECT_FALSE(block.slots[1].complete);
    EXPECT_FALSE(checkPassword(block, 2, ""));
}

TEST(Passwords, MissingFileHasNoBlock) {
    test::TempDir dir;
    EXPECT_FALSE(readPasswordBlock(stateIn(dir)).has_value());
}

TEST(Passwords, DamagedDigestSlotsMatchNothing) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadDiametr(s));
    const std::string file = fileBytes(dir / "Diametr.gaz");
    auto withWord0 = [&](std::int32_t w) {
        std::string f = file;
        std::memcpy(f.data() + 4, &w, 4);
        return blockOf(f);
    };
    EXPECT_FALSE(checkPassword(withWord0(-1), 1, kUser)); // too few iterations
    EXPECT_FALSE(checkPassword(withWord0(-99999), 1, kUser));
    EXPECT_FALSE(checkPassword(withWord0(INT32_MIN), 1, kUser)); // far too many
    std::string flipped = file;
    flipped[4 + 39] ^= 1; // last digest byte
    EXPECT_FALSE(checkPassword(blockOf(flipped), 1, kUser));
    flipped = file;
    flipped[4 + 5] ^= 1; // a salt byte
    EXPECT_FALSE(checkPassword(blockOf(flipped), 1, kUser));
    EXPECT_TRUE(checkPassword(blockOf(file), 1, kUser));
}

TEST(Passwords, WritePasswordChangesOnlyItsSlot) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadDiametr(s));
    const std::string before = fileBytes(dir / "Diametr.gaz");
    const std::string newAdmin = "Новый 1"; // Cyrillic, a blank, a digit
    ASSERT_TRUE(writePassword(s, 2, newAdmin));
    const std::string after = fileBytes(dir / "Diametr.gaz");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 44), before.substr(0, 44));
    EXPECT_EQ(after.substr(84), before.substr(84));
    EXPECT_NE(after.substr(44, 40), before.substr(44, 40));
    PasswordBlock block = blockIn(dir);
    EXPECT_TRUE(isDigestSlot(block.slots[1]));
    EXPECT_TRUE(checkPassword(block, 2, newAdmin));
    EXPECT_FALSE(checkPassword(block, 2, kAdmin));
    EXPECT_FALSE(checkPassword(block, 2, "новый 1")); // case-sensitive
    EXPECT_TRUE(checkPassword(block, 1, kUser));

    // Over a scrambled slot of an older file: the new password is written as a digest.
    putFile(dir / "Diametr.gaz", diametrWith(scrambled("oldpass", 9000), scrambled("root12", 9000)));
    ASSERT_TRUE(checkPassword(blockIn(dir), 1, "oldpass"));
    ASSERT_TRUE(writePassword(s, 1, "  newpw  "));
    block = blockIn(dir);
    EXPECT_TRUE(isDigestSlot(block.slots[0]));
    EXPECT_TRUE(checkPassword(block, 1, "  newpw  "));
    EXPECT_FALSE(checkPassword(block, 1, "newpw"));
    EXPECT_FALSE(checkPassword(block, 1, "oldpass"));
    EXPECT_TRUE(checkPassword(block, 2, "root12"));
}

TEST(Passwords, WritePasswordFailures) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    EXPECT_FALSE(writePassword(s, 1, "abcdef")); // no Diametr.gaz: nothing is created
    EXPECT_FALSE(fs::exists(dir / "Diametr.gaz"));
    ASSERT_TRUE(loadDiametr(s));
    const std::string before = fileBytes(dir / "Diametr.gaz");
    EXPECT_THROW(writePassword(s, 1, "snow\xe2\x98\x83"), VelkorError);
    EXPECT_FALSE(writePassword(s, 3, "abcdef"));
    EXPECT_EQ(fileBytes(dir / "Diametr.gaz"), before);
}

TEST(Passwords, WritePasswordOnAReadOnlyFileFails) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        AppState s = stateIn(dir);
        if (!loadDiametr(s))
            return 1;
        const std::string before = fileBytes(dir / "Diametr.gaz");
        fs::permissions(dir / "Diametr.gaz", fs::perms::owner_read);
        if (writePassword(s, 2, "abcdefg"))
            return 2;
        return fileBytes(dir / "Diametr.gaz") == before ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

// A file the user may write but not read cannot be opened for update either: the password is not
// changed, like every other operation on that file.
TEST(Passwords, WritePasswordOnAFileThatCannotBeReadFails) {
    const int status = test::runAsUser([] {
        test::TempDir dir;
        AppState s = stateIn(dir);
        if (!loadDiametr(s))
            return 1;
        const std::string before = fileBytes(dir / "Diametr.gaz");
        fs::permissions(dir / "Diametr.gaz", fs::perms::owner_write);
        const bool written = writePassword(s, 2, "abcdefg");
        fs::permissions(dir / "Diametr.gaz", fs::perms::owner_read | fs::perms::owner_write);
        if (written)
            return 2;
        return fileBytes(dir / "Diametr.gaz") == before ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

TEST(Passwords, WritingSlotTwoIntoAShortFileNeverLeavesAnEmptyUserPassword) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    putFile(dir / "Diametr.gaz", std::string("\x01\0\0\0\0\0", 6));
    ASSERT_TRUE(writePassword(s, 2, "admin2"));
    const PasswordBlock block = blockIn(dir);
    EXPECT_EQ(fs::file_size(dir / "Diametr.gaz"), 84u);
    EXPECT_FALSE(checkPassword(block, 1, ""));
    EXPECT_TRUE(checkPassword(block, 1, kUser));
    EXPECT_TRUE(checkPassword(block, 2, "admin2"));
}

TEST(Passwords, SavingThePipeSizesKeepsBothPasswords) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    ASSERT_TRUE(loadDiametr(s));
    ASSERT_TRUE(writePassword(s, 1, "userpw"));
    const std::string block = fileBytes(dir / "Diametr.gaz").substr(4, 80);
    s.diametrList.push_back({125});
    s.diametrList.erase(s.diametrList.begin());
    ASSERT_TRUE(saveDiametr(s));
    const std::string after = fileBytes(dir / "Diametr.gaz");
    EXPECT_EQ(after.substr(4, 80), block);
    EXPECT_EQ(after.size(), 196u);
    AppState again = stateIn(dir);
    ASSERT_TRUE(loadDiametr(again));
    EXPECT_EQ(again.diametrList.back().diameter, 125.0);
    const PasswordBlock b = blockIn(dir);
    EXPECT_TRUE(checkPassword(b, 1, "userpw"));
    EXPECT_TRUE(checkPassword(b, 2, kAdmin));

    // A scrambled block of an older file is kept byte for byte as well (by a copy of the program that
    // has not read the file since it was put there).
    const std::string old = diametrWith(scrambled("oldpass", 4321), scrambled("", 0));
    putFile(dir / "Diametr.gaz", old);
    s.seenBooks.clear();
    ASSERT_TRUE(saveDiametr(s));
    EXPECT_EQ(fileBytes(dir / "Diametr.gaz").substr(4, 80), old.substr(4, 80));
}

TEST(Passwords, SavingIntoAFileWithoutACompleteBlockFillsTheMissingSlotsWithTheFactoryPasswords) {
    test::TempDir dir;
    AppState s = stateIn(dir);
    s.diametrList = {{15}, {20}};
    const std::string full = diametrWith(scrambled("mine", 3333), std::string(40, '\0'));
    for (const std::size_t length : {0, 2, 30, 44, 70}) {
        putFile(dir / "Diametr.gaz", full.substr(0, length));
        s.seenBooks.clear(); // a copy that has not read the file since it was put there
        ASSERT_TRUE(saveDiametr(s));
        const std::string after = fileBytes(dir / "Diametr.gaz");
        ASSERT_EQ(after.size(), 4u + 80u + 16u);
        const PasswordBlock block = blockIn(dir);
        EXPECT_FALSE(checkPassword(block, 1, "")) << length;
        EXPECT_FALSE(checkPassword(block, 2, "")) << length;
        EXPECT_TRUE(checkPassword(block, 2, kAdmin)) << length;
        if (length >= 44) {
            EXPECT_EQ(after.substr(4, 40), full.substr(4, 40)) << length;
            EXPECT_TRUE(checkPassword(block, 1, "mine"));
        } else {
            EXPECT_TRUE(checkPassword(block, 1, kUser)) << length;
        }
    }
    // No file at all: the save creates one with the factory passwords.
    fs::remove(dir / "Diametr.gaz");
    ASSERT_TRUE(saveDiametr(s));
    EXPECT_TRUE(checkPassword(blockIn(dir), 1, kUser));
}

} // namespace
} // namespace velkor
