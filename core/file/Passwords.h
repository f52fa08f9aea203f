#pragma once
// Passwords are stored as salted slow hashes, never as the typed text. The stored form fits the
// header's 60-unit password field and a user entry's password text:
//   unit 0       U+FFFF, a noncharacter that no typed password begins with
//   unit 1       the scheme, 1: Argon2id (libsodium crypto_pwhash, ALG_ARGON2ID13)
//   unit 2       the operations limit
//   unit 3       the memory limit in MiB
//   units 4-19   the 16-byte salt, units 20-51 the 32-byte hash: one byte per unit as U+0100 + byte
// The input of the hash is the password's UTF-16 code units, little-endian. Older files keep the
// password as clear text; such a text is still accepted and is hashed at the next save.
// The password guards the program's door, not the file: the body of the file is not encrypted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavix {

constexpr char16_t kHashedPasswordMarker = 0xFFFF;
constexpr uint16_t kPasswordSchemeArgon2id = 1;
constexpr size_t kPasswordSaltBytes = 16;
constexpr size_t kPasswordHashBytes = 32;
constexpr size_t kHashedPasswordUnits = 4 + kPasswordSaltBytes + kPasswordHashBytes;
// Fit for a desktop log-in: about a tenth of a second.
constexpr uint16_t kPasswordOpsLimit = 2;
constexpr uint16_t kPasswordMemoryMiB = 64;
// Parameters a stored hash may ask for; above them a crafted file could stall the log-in.
constexpr uint16_t kPasswordMaxOpsLimit = 8;
constexpr uint16_t kPasswordMaxMemoryMiB = 256;

// The stored form of a password with a fresh random salt; empty for an empty password and when
// hashing fails (the system gave no memory).
std::u16string HashPassword(std::u16string_view password);
bool IsHashedPassword(std::u16string_view stored);
// True when the typed text is the stored password; an empty stored password asks for nothing.
bool VerifyPassword(std::u16string_view stored, std::u16string_view typed);
// Whether a password given for another file opens it: typed text, or the stored form that this
// data base keeps (which then equals the other file's, or is the hash of its clear text).
bool PasswordOpens(std::u16string_view stored, std::u16string_view given);

} // namespace tavix
