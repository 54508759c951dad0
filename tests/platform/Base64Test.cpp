// Base64 against the test vectors of RFC 4648, and the texts it refuses.
#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

TEST(Base64Test, TheStandardVectorsBothWays) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64::Encode(plain), encoded);
        EXPECT_EQ(base64::Decode(encoded), std::optional<std::string>(plain));
    }
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once and leave it empty.
    const std::string binary("\x00\xFF\x80\x7F\x89PNG", 8);
    EXPECT_EQ(base64::Decode(base64::Encode(binary)), binary);
}

TEST(Base64Test, TextThatIsNotBase64IsRefused) {
    // In turn: a length of three, padding before the end, three padding signs, a sign outside the
    // alphabet, a space, and padding in front.
    for (const char* text : {"Zg=", "Zg==Zg==", "Z===", "Zm9v!A==", "Zm 9", "=Zm9"})
        EXPECT_FALSE(base64::Decode(text).has_value()) << text;
}

} // namespace
} // namespace tessmoor
