/*
 * Makes and checks Argon2id password strings at a cost chosen once per hasher. The constructor
 * starts libsodium before it hashes random bytes into the dummy, and VerifyNothing sends that
 * dummy through the same Verify as a real account's hash.
 */
#include "PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace tessmoor::server {

namespace {

void StartSodium() {
    // A repeated start returns 1, which is no failure, so several hashers can be made.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
}

} // namespace

std::optional<PasswordCost> ParsePasswordCost(const std::string& text) {
    if (text == "interactive") {
        return PasswordCost::Interactive;
    }
    if (text == "test") {
        return PasswordCost::Test;
    }
    return std::nullopt;
}

PasswordHasher::PasswordHasher(PasswordCost cost)
    : ops_(cost == PasswordCost::Interactive ? crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE
                                             : crypto_pwhash_argon2id_OPSLIMIT_MIN),
      memory_(cost == PasswordCost::Interactive ? crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE
                                                : crypto_pwhash_argon2id_MEMLIMIT_MIN) {
    StartSodium();
    unsigned char pick[16];
    randombytes_buf(pick, sizeof pick);
    // Hashed with this hasher's own cost, because the time of a verification follows the cost
    // written in the stored string.
    dummy_ = Hash(std::string(reinterpret_cast<const char*>(pick), sizeof pick));
}

std::string PasswordHasher::Hash(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops_, memory_, crypto_pwhash_ALG_ARGON2ID13) !=
        0) {
        throw std::runtime_error("cannot hash a password: out of memory");
    }
    return out;
}

bool PasswordHasher::Verify(const std::string& hash, const std::string& password) const {
    // The buffer must keep a terminating zero, so a text of crypto_pwhash_STRBYTES characters is
    // already too long.
    if (hash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    char stored[crypto_pwhash_STRBYTES] = {};
    hash.copy(stored, hash.size());
    return crypto_pwhash_str_verify(stored, password.data(), password.size()) == 0;
}

void PasswordHasher::VerifyNothing(const std::string& password) const { (void)Verify(dummy_, password); }

} // namespace tessmoor::server
