/*
 * Decodes URL-encoded form bodies into a map of fields and checks single values such as names, ids
 * and scores. ParseForm cuts the body into pairs, decodes both halves and then checks them for
 * UTF-8, stopping at the first error. The value checks are separate calls that take one decoded
 * text and share no state.
 */
#include "Form.h"

#include "protocol/HexDigit.h"

#include <charconv>

namespace tessmoor::server {

namespace {

// Gives nothing at all for a broken escape, not even the part before it. The result may hold any
// byte, zero included, so UTF-8 has to be checked afterwards.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "%4", i is 0 and 0 + 2 reaches the size 2,
            // so it is refused.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = protocol::HexDigit(text[i + 1]);
            const int low = protocol::HexDigit(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // For "%41" this is 4 * 16 + 1 = 65, an "A". The two digits are then skipped here, and
            // the loop's own step passes the "%".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// The lead byte tells the length and gives the first bits; each byte after it must look like
// 10xxxxxx and adds six more. E2 82 AC builds up as 0x2, 0x82, 0x20AC.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            point = c & 0x07;
        } else {
            return false;
        }
        // The text ends in the middle of a character.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points beyond the last plane are not UTF-8.
        static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // `smallest` is indexed by length, so C0 80, two bytes for point 0, fails against 0x80.
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

FormParse ParseForm(std::string_view body) {
    FormParse result;
    std::size_t start = 0;
    // After the last pair `start` lies one past the size, which ends the loop: for "a=1" it
    // becomes 4. Empty pairs, as in "a=1&&b=2", are passed over.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        const auto equals = pair.find('=');
        // The pair is split before decoding, so an escaped "=" or "&" stays part of its name or
        // value. Without a "=" the whole pair is the name and the value is empty.
        const auto name = Decode(pair.substr(0, equals));
        const auto value =
            Decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) {
            result.error = "the form has a broken %-escape";
            return result;
        }
        if (!IsValidUtf8(*name) || !IsValidUtf8(*value)) {
            // A name that is itself broken is shown as "?", which keeps the message valid UTF-8.
            result.error = "the form field \"" + (IsValidUtf8(*name) ? *name : std::string("?")) +
                           "\" is not valid UTF-8";
            return result;
        }
        // emplace leaves the first value in place and reports false for a name already present.
        if (!result.fields.emplace(*name, *value).second) {
            result.error = "the form field \"" + *name + "\" is given twice";
            return result;
        }
    }
    return result;
}

std::string CheckUserName(std::string_view value) {
    if (value.empty() || value.size() > maxUserNameLength) {
        return "username must have 1 to " + std::to_string(maxUserNameLength) + " characters";
    }
    // Names are letters and digits; "_" stands in the default name "Player_" + id.
    for (const char c : value) {
        if (!IsAlphanumeric(c) && c != '_') {
            return "username may hold only the letters a-z, A-Z, the digits 0-9 and \"_\"";
        }
    }
    return {};
}

std::string CheckUserId(std::string_view value) {
    if (value.empty() || value.size() > maxUserIdLength) {
        return "userid is missing or too long";
    }
    for (const char c : value) {
        if (!IsAlphanumeric(c)) {
            return "userid may hold only letters and digits";
        }
    }
    return {};
}

std::optional<int64_t> ParseScore(std::string_view value) {
    // At most seven characters, leading zeros included, so the number cannot overflow.
    if (value.empty() || value.size() > 7) {
        return std::nullopt;
    }
    int64_t score = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), score);
    if (ec != std::errc() || end != value.data() + value.size() || score < 0 || score > maxScore) {
        return std::nullopt;
    }
    return score;
}

// An empty piece fails ParseScore, so empty text, "1,,2" and a trailing comma are all refused.
bool IsWeeklyScoresText(std::string_view value) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const auto comma = value.find(',', start);
        const auto part =
            value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!ParseScore(part)) {
            return false;
        }
        // Counting inside the loop ends the work at the first piece too many.
        if (++parts > weeklyScoresMaxParts) {
            return false;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts >= weeklyScoresMinParts && parts <= weeklyScoresMaxParts;
}

} // namespace tessmoor::server
