// The cover check: PNG headers made outside this code base (with their real CRCs), sound
// ones and ones with one field wrong.
#include "PngCheck.h"

#include <gtest/gtest.h>
#include <string>

namespace tessmoor::server {
namespace {

// Signature and IHDR of a 1x1 RGB picture.
const std::string goodHeader("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
                             "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xde",
                             33);

// Each refused header differs from a valid one in a field that PNG restricts, and carries a
// checksum that matches its own bytes. The refusal must therefore come from the check of that
// field, not from a CRC mismatch.
TEST(PngCheckTest, HeaderFields) {
    struct Case {
        const char* what;
        // Built with an explicit length of 33, since the header holds zero bytes and a plain C
        // string would end at the first of them. The 33 are 8 for the signature, 4 for the chunk
        // length, 4 for its type, 13 for its data and 4 for the CRC.
        std::string bytes;
        bool png;
    };
    // PNG allows palette pictures up to 8 bits and RGBA only at 8 or 16, so depth and colour type
    // have to be checked as a pair. The height 0x80000000 is one above the largest size allowed,
    // 2^31 - 1.
    const Case cases[] = {
        {"RGB 8 bit", goodHeader, true},
        {"grey 16 bit, interlaced",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x03"
                     "\x10\x00\x00\x00\x01\x54\xd4\x06\xb6",
                     33),
         true},
        {"palette 4 bit",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x04\x03\x00\x00\x00\xed\x3b\xd9\xba",
                     33),
         true},
        {"width 0",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x00\x00\x00\x00\x05"
                     "\x08\x02\x00\x00\x00\xe4\x24\x7a\xf6",
                     33),
         false},
        {"height over 2^31",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x80\x00\x00\x00"
                     "\x08\x02\x00\x00\x00\x3d\x7e\x80\x34",
                     33),
         false},
        {"RGBA at 4 bit",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x04\x06\x00\x00\x00\xda\xe5\x29\x88",
                     33),
         false},
        {"palette at 16 bit",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x10\x03\x00\x00\x00\x78\x5b\xe8\xf8",
                     33),
         false},
        {"colour type 5",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x08\x05\x00\x00\x00\x0d\xa0\x6b\x67",
                     33),
         false},
        {"compression 1",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x08\x02\x01\x00\x00\x91\xb5\x39\xe9",
                     33),
         false},
        {"filter 1",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x08\x02\x00\x01\x00\x89\x6c\x62\x9f",
                     33),
         false},
        {"interlace 2",
         std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
                     "\x08\x02\x00\x00\x02\x7e\x79\x32\xf2",
                     33),
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikePng(c.bytes), c.png) << c.what;
    }
}

TEST(PngCheckTest, EveryChangedByteOfTheHeaderIsSeen) {
    // Bytes after the header do not matter, even when they are no valid chunk.
    ASSERT_TRUE(LooksLikePng(goodHeader + "more chunks follow"));
    for (std::size_t i = 0; i < goodHeader.size(); ++i) {
        // A fresh copy each round, so that exactly one byte differs from the good header.
        std::string changed = goodHeader;
        // Flipping one bit always changes the byte. The CRC covers only the chunk's type and data,
        // so changes in the signature and the length field have to be caught by comparing those
        // directly.
        changed[i] = static_cast<char>(changed[i] ^ 0x40);
        EXPECT_FALSE(LooksLikePng(changed)) << "byte " << i;
    }
    // One byte short: the last byte of the CRC is missing.
    EXPECT_FALSE(LooksLikePng(goodHeader.substr(0, goodHeader.size() - 1)));
    EXPECT_FALSE(LooksLikePng(""));
    EXPECT_FALSE(LooksLikePng("GIF89a"));
}

} // namespace
} // namespace tessmoor::server
