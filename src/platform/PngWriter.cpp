/*
 * Builds a PNG in memory as one byte string: signature, header chunk, one data chunk and the end
 * chunk. EncodeRgb lays out the rows, StoredZlib wraps them without compressing, and Chunk frames
 * each part with its length and checksum.
 */
#include "platform/PngWriter.h"

#include <array>
#include <cassert>

namespace tessmoor::png {
namespace {

std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
    // Built once, on the first call: entry n is the result of pushing byte n through eight
    // single-bit steps, so the loop below handles a whole byte per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<std::uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// High byte first, as PNG and the zlib checksum want it: 258 becomes 00 00 01 02.
void Put32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24 & 0xFF);
    out += static_cast<char>(v >> 16 & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    const std::size_t start = out.size();
    out += type;
    out += data;
    Put32(out, Crc32(out, start));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each) with its Adler-32.
std::string StoredZlib(const std::string& raw) {
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    // Runs at least once, so empty input still gets a final block. For 70000 bytes it writes a
    // block of 65535 with flag 0, then one of 4465 with flag 1.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        // Block lengths go low byte first, unlike Put32, followed by their complement: 4465 is 71
        // 11, then 8E EE.
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8 & 0xFF);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>(~n >> 8 & 0xFF);
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (const char c : raw) {
        // The cast matters where char is signed: byte FF must add 255, not -1. Reducing at each
        // step keeps both sums below 65521, so they fit the two halves of 32 bits.
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    Put32(out, b << 16 | a);
    return out;
}

} // namespace

std::string EncodeRgb(int width, int height, const std::vector<std::uint8_t>& rgb) {
    assert(width > 0 && height > 0 && rgb.size() == static_cast<std::size_t>(width) * height * 3 &&
           "the picture's bytes must match its size");
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filter 0, no interlace
    Chunk(out, "IHDR", header);
    std::string raw;
    // One extra byte per row for the filter type: a 2 x 2 picture takes 2 * (6 + 1) = 14 bytes.
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<std::size_t>(y) * width * 3,
                   static_cast<std::size_t>(width) * 3);
    }
    Chunk(out, "IDAT", StoredZlib(raw));
    Chunk(out, "IEND", "");
    return out;
}

} // namespace tessmoor::png
