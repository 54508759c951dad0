#pragma once
// Passwords kept as Argon2id strings (libsodium), which carry their own salt and cost; the
// password itself is never kept. Verifying is slow on purpose, as slow as hashing.
#include <optional>
#include <string>

namespace tessmoor::server {

enum class PasswordCost {
    // libsodium's interactive cost: 2 passes over 64 MiB.
    Interactive,
    // The least cost libsodium takes (1 pass over 8 KiB), for tests only.
    Test,
};

// "interactive" or "test"; nothing for any other text.
std::optional<PasswordCost> ParsePasswordCost(const std::string& text);

class PasswordHasher {
public:
    explicit PasswordHasher(PasswordCost cost);
    // Throws std::runtime_error when libsodium cannot (out of memory).
    std::string Hash(const std::string& password) const;
    // False also for a stored text that is no hash.
    bool Verify(const std::string& hash, const std::string& password) const;
    // Spends the time of a real Verify for a name that has no account, so that the answer's
    // time does not tell whether the name exists.
    void VerifyNothing(const std::string& password) const;

private:
    unsigned long long ops_;
    std::size_t memory_;
    std::string dummy_;
};

} // namespace tessmoor::server
