/*
 * Tells PNG from JPEG and reads the size out of the header bytes alone, without decoding any
 * pixels. Inspect tries the PNG reader first and falls back to the JPEG one. Both pass the size
 * they find through one shared range check, so a picture comes back with usable sides or not at
 * all.
 */
#include "platform/ImageFiles.h"

#include <cstdint>

namespace tessmoor {
namespace {
// Big-endian; the caller must already know that at + 3 lies inside b. Each byte passes through
// uint8_t because a negative char would spread its sign bits over the higher bytes.
std::uint32_t Big32(std::string_view b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
int Big16(std::string_view b, std::size_t at) {
    return (int(std::uint8_t(b[at])) << 8) | int(std::uint8_t(b[at + 1]));
}

// The sides stay unsigned until they are checked, so a PNG width of 0x80000000 is refused as too
// large instead of turning negative in the cast to int.
std::optional<ImageInfo> Sized(ImageInfo::Kind kind, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > ImageFiles::kMaxSide || height > ImageFiles::kMaxSide)
        return std::nullopt;
    return ImageInfo{kind, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageInfo> Png(std::string_view b) {
    // The signature, then the first chunk, which must be the header: length 13, "IHDR".
    if (b.size() < 33 || b.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8))
        return std::nullopt;
    if (Big32(b, 8) != 13 || b.substr(12, 4) != "IHDR")
        return std::nullopt;
    return Sized(ImageInfo::Kind::Png, Big32(b, 16), Big32(b, 20));
}

std::optional<ImageInfo> Jpeg(std::string_view b) {
    if (b.size() < 4 || std::uint8_t(b[0]) != 0xFF || std::uint8_t(b[1]) != 0xD8)
        return std::nullopt;
    // Walks the segments up to the first frame header, which holds the size.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF)
            return std::nullopt;
        const int marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const int length = Big16(b, at + 2);
        if (length < 2)
            return std::nullopt;
        // C4, C8 and CC lie in the range of the frame markers but carry no picture size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // From the marker on: marker 2 bytes, length 2, precision 1, height 2 at offset 5,
            // width 2 at offset 7, so 9 in all.
            if (at + 9 > b.size())
                return std::nullopt;
            return Sized(ImageInfo::Kind::Jpeg, static_cast<std::uint32_t>(Big16(b, at + 7)),
                         static_cast<std::uint32_t>(Big16(b, at + 5)));
        }
        if (marker == 0xD9 || marker == 0xDA) // the end, or the picture data before any frame
            return std::nullopt;
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20. Lengths below 2 were refused above.
        at += 2 + static_cast<std::size_t>(length);
    }
    return std::nullopt;
}
} // namespace

std::optional<ImageInfo> ImageFiles::Inspect(std::string_view bytes) {
    if (auto png = Png(bytes))
        return png;
    return Jpeg(bytes);
}

} // namespace tessmoor
