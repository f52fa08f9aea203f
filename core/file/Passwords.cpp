/*
 * Turns passwords into self-describing hash texts and checks typed ones against them. HashPassword
 * draws a salt, derives the hash and packs both with the limits used; VerifyPassword unpacks these
 * and derives again with the same values, so both must go through DeriveHash. PasswordOpens builds
 * on it for a password that may itself come in stored form.
 */
#include "Passwords.h"

#include <array>
#include <sodium.h>
#include <vector>

namespace tavix {

namespace {

// With this offset a zero byte becomes U+0100, so no salt or hash unit is ever a null character.
constexpr char16_t kByteUnitBase = 0x0100;
constexpr size_t kSaltUnit = 4;
constexpr size_t kHashUnit = kSaltUnit + kPasswordSaltBytes;
constexpr unsigned long long kMiB = 1ull << 20;

bool SodiumReady() {
    // sodium_init returns 1 when the library was initialised earlier, so only a negative result is
    // a failure. The static keeps that first answer for the whole run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::vector<unsigned char> PasswordBytes(std::u16string_view password) {
    std::vector<unsigned char> bytes;
    bytes.reserve(password.size() * 2);
    for (char16_t unit : password) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

// The result depends on every argument: another salt or limit gives another hash for the same
// password. The limit of 64 MiB reaches libsodium as 67108864 bytes.
bool DeriveHash(std::u16string_view password, const unsigned char* salt, uint16_t opsLimit,
                uint16_t memoryMiB, std::array<unsigned char, kPasswordHashBytes>& hash) {
    if (!SodiumReady()) return false;
    std::vector<unsigned char> bytes = PasswordBytes(password);
    // An empty text still needs a valid pointer: libsodium declares it never null.
    const unsigned char none = 0;
    const auto* input = reinterpret_cast<const char*>(bytes.empty() ? &none : bytes.data());
    const bool done = crypto_pwhash(hash.data(), hash.size(), input, bytes.size(), salt, opsLimit,
                                    static_cast<size_t>(memoryMiB * kMiB), crypto_pwhash_ALG_ARGON2ID13) == 0;
    sodium_memzero(bytes.data(), bytes.size());
    return done;
}

// Constant time for texts of one length; the length itself is no secret worth hiding.
bool SameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

bool DecodeBytes(std::u16string_view units, unsigned char* out) {
    // U+0141 gives the byte 0x41, while U+0041 and U+0200 are refused. `out` needs room for one
    // byte per unit and may be partly written on failure.
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit < kByteUnitBase || unit > kByteUnitBase + 0xFF) return false;
        out[i] = static_cast<unsigned char>(unit - kByteUnitBase);
    }
    return true;
}

} // namespace

std::u16string HashPassword(std::u16string_view password) {
    if (password.empty() || !SodiumReady()) return {};
    std::array<unsigned char, kPasswordSaltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    std::array<unsigned char, kPasswordHashBytes> hash{};
    if (!DeriveHash(password, salt.data(), kPasswordOpsLimit, kPasswordMemoryMiB, hash)) return {};

    std::u16string stored;
    stored.reserve(kHashedPasswordUnits);
    stored += kHashedPasswordMarker;
    stored += static_cast<char16_t>(kPasswordSchemeArgon2id);
    stored += static_cast<char16_t>(kPasswordOpsLimit);
    stored += static_cast<char16_t>(kPasswordMemoryMiB);
    for (unsigned char byte : salt)
        stored += static_cast<char16_t>(kByteUnitBase + byte);
    for (unsigned char byte : hash)
        stored += static_cast<char16_t>(kByteUnitBase + byte);
    sodium_memzero(hash.data(), hash.size());
    return stored;
}

bool IsHashedPassword(std::u16string_view stored) {
    return !stored.empty() && stored[0] == kHashedPasswordMarker;
}

bool VerifyPassword(std::u16string_view stored, std::u16string_view typed) {
    if (stored.empty()) return true;
    if (!IsHashedPassword(stored)) return SameText(stored, typed);
    // A text with the marker but another length or scheme is refused, not compared as clear text.
    if (stored.size() != kHashedPasswordUnits || stored[1] != kPasswordSchemeArgon2id) return false;
    // The limits come from the stored text, not from the current constants, so hashes made under
    // other limits within the accepted range still verify.
    const uint16_t opsLimit = stored[2];
    const uint16_t memoryMiB = stored[3];
    if (opsLimit < crypto_pwhash_OPSLIMIT_MIN || opsLimit > kPasswordMaxOpsLimit || memoryMiB == 0 ||
        memoryMiB > kPasswordMaxMemoryMiB)
        return false;
    std::array<unsigned char, kPasswordSaltBytes> salt{};
    std::array<unsigned char, kPasswordHashBytes> expected{};
    if (!DecodeBytes(stored.substr(kSaltUnit, kPasswordSaltBytes), salt.data()) ||
        !DecodeBytes(stored.substr(kHashUnit, kPasswordHashBytes), expected.data()))
        return false;
    std::array<unsigned char, kPasswordHashBytes> actual{};
    if (!DeriveHash(typed, salt.data(), opsLimit, memoryMiB, actual)) return false;
    const bool same = sodium_memcmp(actual.data(), expected.data(), actual.size()) == 0;
    sodium_memzero(actual.data(), actual.size());
    return same;
}

bool PasswordOpens(std::u16string_view stored, std::u16string_view given) {
    // This comparison comes first because VerifyPassword would hash a given stored form as if it
    // were typed. Two hashed forms thus match only when equal unit for unit, salt included.
    if (stored.empty() || SameText(stored, given)) return true;
    if (VerifyPassword(stored, given)) return true;
    // This data base hashed a password that the other copy still keeps in clear text.
    return IsHashedPassword(given) && !IsHashedPassword(stored) && VerifyPassword(given, stored);
}

} // namespace tavix
