/*
 * Decides from the first 33 bytes whether data opens as a PNG file does, without decoding the
 * image or looking at later chunks. LooksLikePng tests the length and signature, then IHDR's
 * length and type, its fields, and last the CRC. BigEndian reads at fixed offsets with no bounds
 * test of its own, so the length test has to come first.
 */
#include "PngCheck.h"

#include <array>
#include <cstdint>

namespace tessmoor::server {

namespace {

constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";

uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Where char is signed, a byte such as 0x89 would otherwise widen with its upper bits set
        // and spoil the bytes already shifted in.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// CRC-32 as PNG computes it (polynomial 0xEDB88320, reflected).
uint32_t Crc32(std::string_view bytes) {
    // Built on the first call; C++ runs this initialisation once even when several threads arrive
    // together.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

bool DepthFits(unsigned colourType, unsigned depth) {
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

} // namespace

bool LooksLikePng(std::string_view bytes) {
    // Signature, IHDR's length and type, its 13 bytes of data, its CRC.
    constexpr std::size_t headerEnd = 8 + 8 + 13 + 4;
    if (bytes.size() < headerEnd || bytes.substr(0, 8) != signature) {
        return false;
    }
    if (BigEndian(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") {
        return false;
    }
    const uint32_t width = BigEndian(bytes, 16);
    const uint32_t height = BigEndian(bytes, 20);
    const auto depth = static_cast<unsigned char>(bytes[24]);
    const auto colourType = static_cast<unsigned char>(bytes[25]);
    const auto compression = static_cast<unsigned char>(bytes[26]);
    const auto filter = static_cast<unsigned char>(bytes[27]);
    const auto interlace = static_cast<unsigned char>(bytes[28]);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || !DepthFits(colourType, depth) ||
        compression != 0 || filter != 0 || interlace > 1) {
        return false;
    }
    // The CRC covers the chunk's type and data but not its length: bytes 12 to 28, with the stored
    // value at 29.
    return Crc32(bytes.substr(12, 4 + 13)) == BigEndian(bytes, 29);
}

} // namespace tessmoor::server
