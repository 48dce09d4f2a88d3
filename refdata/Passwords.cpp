#include "refdata/Passwords.h"

#include "core/Cp1251.h"
#include "core/Errors.h"
#include "core/FileLocks.h"
#include "core/InstallSettings.h"
#include "core/SafeFile.h"
#include "refdata/RefBooks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {

namespace {

// Where the slots lie in Diametr.gaz.
constexpr std::size_t kSlotSize = 40;
constexpr std::size_t kSlotWords = 10;
std::size_t slotOffset(int slot) {
    return slot == 1 ? 4 : 44;
}

// Scrambled form (files written by earlier versions of the program; never written any more): ten int32
// words, word i = ch * (i + 1) + i + K for the i-th character (its Windows-1251 code as a signed byte),
// 0 past the password's end. K is one constant above 1271, so every encoded word is positive; it is
// not known here, and the check finds it from the typed text.
constexpr std::int64_t kMinScrambleOffset = 1272;

// Digest form, written whenever the program stores a password (40 bytes):
//   bytes  0..3   int32 little-endian: minus the PBKDF2 iteration count. Being negative, it tells the
//                 digest form from the scrambled one, whose words are never negative.
//   bytes  4..19  the salt: 16 random bytes from OpenSSL's RAND_bytes, new for every password written.
//   bytes 20..39  the first 20 bytes of PBKDF2-HMAC-SHA256(password, salt, iterations).
// The password is hashed as its Windows-1251 bytes, at most ten characters. New slots use
// kDigestIterations; a check accepts kMinDigestIterations..kMaxDigestIterations only, so that a damaged
// file can neither weaken the check nor make the login hash for minutes.
constexpr std::int32_t kDigestIterations = 200000;
constexpr std::int32_t kMinDigestIterations = 100000;
constexpr std::int32_t kMaxDigestIterations = 5000000;
constexpr std::size_t kSaltOffset = 4;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kDigestOffset = kSaltOffset + kSaltSize;
constexpr std::size_t kDigestSize = kSlotSize - kDigestOffset;
static_assert(kDigestSize == 20);

std::int32_t word(const PasswordSlot& slot, std::size_t i) {
    std::int32_t w;
    std::memcpy(&w, slot.bytes.data() + 4 * i, sizeof w);
    return w;
}

// The stored form of a typed or new password: its Windows-1251 bytes.
std::string storedText(std::string_view utf8) {
    std::string bytes = toCp1251(utf8);
    if (bytes.size() > kPasswordMaxLength)
        bytes.resize(kPasswordMaxLength);
    return bytes;
}

bool pbkdf2(std::string_view password, const std::uint8_t* salt, std::int32_t iterations,
            std::uint8_t (&out)[kDigestSize]) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltSize, iterations,
                             EVP_sha256(), kDigestSize, out) == 1;
}

bool checkDigest(const PasswordSlot& slot, std::string_view password) {
    const std::int64_t iterations = -std::int64_t{word(slot, 0)};
    if (iterations < kMinDigestIterations || iterations > kMaxDigestIterations)
        return false;
    std::uint8_t digest[kDigestSize];
    if (!pbkdf2(password, slot.bytes.data() + kSaltOffset, static_cast<std::int32_t>(iterations), digest))
        return false;
    const bool equal = CRYPTO_memcmp(digest, slot.bytes.data() + kDigestOffset, kDigestSize) == 0;
    OPENSSL_cleanse(digest, sizeof digest);
    return equal;
}

// Whether every word of a scrambled slot is the encoding of some character under the offset k, the
// characters filling the first positions and zero words the rest.
bool decodesWith(const PasswordSlot& slot, std::int64_t k) {
    bool ended = false;
    for (std::size_t i = 0; i < kSlotWords; ++i) {
        const std::int64_t w = word(slot, i);
        if (w == 0) {
            ended = true;
            continue;
        }
        const std::int64_t n = static_cast<std::int64_t>(i) + 1;
        const std::int64_t rest = w - static_cast<std::int64_t>(i) - k;
        if (ended || rest % n != 0 || rest / n < -128 || rest / n > 127)
            return false;
    }
    return true;
}

// Whether a complete slot in the scrambled form can be decoded with some offset above 1271 at all.
bool decodableScrambled(const PasswordSlot& slot) {
    if (!slot.complete || isDigestSlot(slot))
        return false;
    const std::int64_t w0 = word(slot, 0);
    if (w0 == 0)
        return decodesWith(slot, kMinScrambleOffset); // the empty password: ten zero words
    for (std::int64_t ch = -128; ch <= 127; ++ch)
        if (w0 - ch >= kMinScrambleOffset && decodesWith(slot, w0 - ch))
            return true;
    return false;
}

// The slot holds the scrambled form of exactly this password, for one single K above 1271: the first
// word fixes K, every other word must agree with it, and the words past the password's end are 0.
// Both slots of a file were scrambled with the same K, so when the other slot holds a scrambled password
// too, K must decode it as well. Without that, a short password would also be matched by texts that
// fit the slot with another K (for two characters "ab", the text "cc" with K - 2, say).
bool checkScrambled(const PasswordSlot& slot, const PasswordSlot& other, std::string_view password) {
    if (password.empty()) {
        for (std::size_t i = 0; i < kSlotWords; ++i)
            if (word(slot, i) != 0)
                return false;
        return true;
    }
    const auto code = [&](std::size_t i) { return std::int64_t{static_cast<signed char>(password[i])}; };
    const std::int64_t k = word(slot, 0) - code(0);
    if (k < kMinScrambleOffset)
        return false;
    bool equal = true;
    for (std::size_t i = 0; i < kSlotWords; ++i) {
        const std::int64_t expected = i < password.size() ? code(i) * static_cast<std::int64_t>(i + 1) +
                                                                static_cast<std::int64_t>(i) + k
                                                          : 0;
        equal &= word(slot, i) == expected;
    }
    if (equal && decodableScrambled(other))
        equal = decodesWith(other, k);
    return equal;
}

bool writeAllAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

} // namespace

PasswordBlock parsePasswordBlock(std::string_view diametrFile) {
    PasswordBlock block;
    for (int slot = 1; slot <= 2; ++slot) {
        PasswordSlot& s = block.slots[slot - 1];
        const std::size_t offset = slotOffset(slot);
        const std::size_t have =
            diametrFile.size() > offset ? std::min(kSlotSize, diametrFile.size() - offset) : 0;
        if (have > 0)
            std::memcpy(s.bytes.data(), diametrFile.data() + offset, have);
        s.complete = have == kSlotSize;
    }
    return block;
}

std::optional<PasswordBlock> readPasswordBlock(const AppState& state) {
    const auto bytes = readWholeFile(state.workDir / kDiametrFile);
    if (!bytes)
        return std::nullopt;
    return parsePasswordBlock(*bytes);
}

bool isDigestSlot(const PasswordSlot& slot) {
    return word(slot, 0) < 0;
}

bool checkPassword(const PasswordBlock& block, int slot, std::string_view typedText) {
    if (slot != 1 && slot != 2)
        return false;
    const PasswordSlot& s = block.slots[slot - 1];
    // A slot cut off by the file's end holds no password at all, not even the empty one.
    if (!s.complete)
        return false;
    std::string typed;
    try {
        typed = toCp1251(typedText);
    } catch (const VelkorError&) {
        return false; // a character no stored password can hold
    }
    // A stored password has at most ten characters; a longer text is not it.
    const bool fits = typed.size() <= kPasswordMaxLength;
    const bool ok =
        fits && (isDigestSlot(s) ? checkDigest(s, typed) : checkScrambled(s, block.slots[2 - slot], typed));
    OPENSSL_cleanse(typed.data(), typed.size());
    return ok;
}

std::array<std::uint8_t, 40> makeDigestSlot(std::string_view cp1251Password) {
    std::array<std::uint8_t, 40> slot{};
    const std::string_view password = cp1251Password.substr(0, kPasswordMaxLength);
    const std::int32_t mark = -kDigestIterations;
    std::memcpy(slot.data(), &mark, sizeof mark);
    std::uint8_t digest[kDigestSize];
    if (RAND_bytes(slot.data() + kSaltOffset, static_cast<int>(kSaltSize)) != 1 ||
        !pbkdf2(password, slot.data() + kSaltOffset, kDigestIterations, digest))
        throw VelkorError("Не удалось зашифровать пароль");
    std::memcpy(slot.data() + kDigestOffset, digest, kDigestSize);
    OPENSSL_cleanse(digest, sizeof digest);
    return slot;
}

std::array<std::uint8_t, 40> factoryPasswordSlot(int slot) {
    return makeDigestSlot(slot == 1 ? settings::kFactoryUserPassword : settings::kFactoryAdminPassword);
}

bool writePassword(const AppState& state, int slot, std::string_view newText, const PasswordBlock* read) {
    if (slot != 1 && slot != 2)
        return false;
    std::string password = storedText(newText);
    const auto bytes = makeDigestSlot(password);
    OPENSSL_cleanse(password.data(), password.size());

    // In place, under the book's lock, which the pipe-size list's save also takes: the two never cross.
    return updateFileInPlace(state.workDir / kDiametrFile, [&](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return false;
        // The block as the file holds it now, against the one the old password was checked with: another
        // copy's password change meanwhile is not written over.
        if (read != nullptr) {
            std::string now(slotOffset(2) + kSlotSize, '\0');
            const ssize_t got = ::pread(fd, now.data(), now.size(), 0);
            if (got < 0)
                return false;
            now.resize(static_cast<std::size_t>(got));
            const PasswordBlock current = parsePasswordBlock(now);
            for (int s = 0; s < 2; ++s)
                if (current.slots[s].bytes != read->slots[s].bytes ||
                    current.slots[s].complete != read->slots[s].complete) {
                    errno = kFileChanged;
                    return false;
                }
        }
        // Writing slot 2 into a file that ends before it would leave zero bytes in slot 1, and ten zero
        // words are the empty password: a user slot the file lacked gets the factory password instead.
        if (slot == 2 && st.st_size < static_cast<off_t>(slotOffset(2))) {
            const auto user = factoryPasswordSlot(1);
            if (!writeAllAt(fd, user.data(), user.size(), static_cast<off_t>(slotOffset(1))))
                return false;
        }
        return writeAllAt(fd, bytes.data(), bytes.size(), static_cast<off_t>(slotOffset(slot)));
    });
}

} // namespace velkor
