#pragma once
// Base64 of RFC 4648 (the standard alphabet, with padding), for binary data inside JSON.
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor::base64 {

std::string Encode(std::string_view bytes);
// Nothing for text that is not Base64 (a character outside the alphabet, a length that is
// not a multiple of four, padding in the middle).
std::optional<std::string> Decode(std::string_view text);

} // namespace tessmoor::base64
