#pragma once
// Writes a picture as PNG bytes: 8-bit RGB, no interlace, the image data in stored
// (uncompressed) deflate blocks. Meant for small pictures made by the game itself, such as
// the cloud save's cover, where a compressor is not worth a dependency.
#include <cstdint>
#include <string>
#include <vector>

namespace tessmoor::png {

// `rgb` holds width * height * 3 bytes, row by row from the top.
std::string EncodeRgb(int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace tessmoor::png
