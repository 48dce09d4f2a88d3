#pragma once

#include "model/AppState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// One 40-byte password slot of Diametr.gaz as the file holds it.
struct PasswordSlot {
    std::array<std::uint8_t, 40> bytes{}; // missing bytes (past the file's end) are 0
    bool complete = false;                // all 40 bytes were in the file
};

// The two login passwords: slots[0] the user level (slot 1), slots[1] the administrator (slot 2).
struct PasswordBlock {
    PasswordSlot slots[2];
};

// Passwords are stored as at most this many characters.
inline constexpr std::size_t kPasswordMaxLength = 10;

// The block as the bytes of a Diametr.gaz hold it (bytes 4 to 83).
PasswordBlock parsePasswordBlock(std::string_view diametrFile);

// Reads the block from Diametr.gaz in the working folder; nothing when the file cannot be opened.
std::optional<PasswordBlock> readPasswordBlock(const AppState& state);

// Whether the typed text (UTF-8, as typed) is the password held in slot 1 or 2 of the block. A slot that
// the file's end cut off matches nothing.
bool checkPassword(const PasswordBlock& block, int slot, std::string_view typedText);

// Stores a new password (UTF-8) in slot 1 or 2 of the existing Diametr.gaz, overwriting that slot's 40
// bytes in place under the book's lock (so that a save of the pipe sizes by another copy never runs across
// it). When `read` is given, the block the file holds must still be that one (the block the old password
// was checked against): otherwise nothing is written, and errno is kFileChanged. Returns false (errno
// telling why) when the file cannot be opened for update, is held beyond the wait (kFileBusy) or changed.
// Throws VelkorError when the text holds a character that Windows-1251 cannot hold.
bool writePassword(const AppState& state, int slot, std::string_view newText,
                   const PasswordBlock* read = nullptr);

// True when the slot holds the salted digest form (its first word is negative).
bool isDigestSlot(const PasswordSlot& slot);

// A slot in the digest form for a password given in Windows-1251 bytes (at most ten are used).
std::array<std::uint8_t, 40> makeDigestSlot(std::string_view cp1251Password);

// The digest slots of the two factory passwords, in slot order.
std::array<std::uint8_t, 40> factoryPasswordSlot(int slot);

} // namespace velkor
