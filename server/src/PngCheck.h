#pragma once
// Whether bytes begin as a PNG file does: the signature, then a sound IHDR chunk (its length,
// a size that is not zero, a bit depth that fits the colour type, the only compression and
// filter methods there are, and a CRC that matches).
#include <string_view>

namespace tessmoor::server {

bool LooksLikePng(std::string_view bytes);

} // namespace tessmoor::server
