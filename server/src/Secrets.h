#pragma once
// Player ids and their secrets: random bytes from the operating system, written in hex.
// Only a SHA-256 digest of a secret is ever stored.
#include <string>
#include <string_view>

namespace tessmoor::server {

// `bytes` random bytes from the OS as lower-case hex; throws when the OS gives none.
std::string RandomHex(std::size_t bytes);
std::string Sha256Hex(std::string_view text);
// Compares two texts in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

} // namespace tessmoor::server
