#include "platform/JsonText.h"

#include "protocol/HexDigit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tessmoor {
namespace {

// Room for the plain form of any double: the largest needs 309 digits before the point.
constexpr std::size_t kPlainRoom = 400;

// Writes the shortest plain form of value into out (kPlainRoom bytes) and gives its length.
template <typename F> std::size_t WriteShortestPlain(char* out, F value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return 4;
    }
    // A whole number below 2^24 is exact in both types, and its shortest form is its digits: the
    // neighbours of such a value lie at most 1 apart, so no shorter text reads back as it. (Not
    // -0, which keeps its sign.)
    if (std::fabs(value) < F(16777216) && value == std::trunc(value) && !(value == 0 && std::signbit(value))) {
        const auto [end, ec] = std::to_chars(out, out + 12, static_cast<int32_t>(value));
        std::memcpy(end, ".0", 2);
        return static_cast<std::size_t>(end - out) + 2;
    }
    const auto [end, ec] = std::to_chars(out, out + kPlainRoom - 2, value, std::chars_format::fixed);
    std::size_t n = ec == std::errc{} ? static_cast<std::size_t>(end - out) : 0;
    if (std::memchr(out, '.', n) == nullptr) {
        std::memcpy(out + n, ".0", 2);
        n += 2;
    }
    return n;
}

template <typename F> std::string ShortestPlain(F value) {
    char text[kPlainRoom];
    return std::string(text, WriteShortestPlain(text, value));
}

// The length of the valid UTF-8 sequence that starts at text[at], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    uint32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, point = lead & 0x1Fu;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, point = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, point = lead & 0x07u;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    // Overlong forms, surrogates and points past U+10FFFF are not valid.
    if ((length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
        (length == 4 && (point < 0x10000 || point > 0x10FFFF)))
        return 0;
    return length;
}

// How each byte is written inside a JSON string: kPlain as itself, kShort as a backslash and
// the letter in kShortLetter, kOther as \u00XX (control characters) or, from 0x80 on, as part
// of a UTF-8 sequence or as U+FFFD.
constexpr std::uint8_t kPlain = 0, kShort = 1, kOther = 2;
constexpr std::array<std::uint8_t, 256> kEscapeClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = kOther;
    for (const char c : {'\b', '\t', '\n', '\f', '\r', '"', '\\'})
        table[static_cast<unsigned char>(c)] = kShort;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = kOther;
    return table;
}();
constexpr std::array<char, 256> kShortLetter = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x100; ++c)
        table[c] = static_cast<char>(c); // a plain byte, and the quote and backslash after their backslash
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    return table;
}();

// Whether all eight bytes of a word are plain: none is a control character, a quote, a
// backslash or from 0x80 on.
// The high bit of each byte of a word (read in memory order, lowest first) that is not plain;
// only the lowest marked byte is sure to be one: a mark can spill into the bytes above it.
constexpr std::uint64_t NotPlainMarks(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    // A byte is zero in word ^ (c * ones) just where it equals c; (x - ones) & ~x & highs marks
    // the zero bytes of x, and (word - 0x20 * ones) & ~word & highs the bytes below 0x20 (with
    // the bytes from 0x80 on marked by word & highs anyway).
    const auto zeroIn = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    const std::uint64_t low = (word - 0x20 * ones) & ~word & highs;
    return (word & highs) | low | zeroIn(word ^ ('"' * ones)) | zeroIn(word ^ ('\\' * ones));
}

constexpr bool AllPlain(std::uint64_t word) {
    return NotPlainMarks(word) == 0;
}

} // namespace

void AppendEscaped(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + text.size() / 4 + 2);
    out += '"';
    AppendEscapedContent(out, text);
    out += '"';
}

void AppendEscapedContent(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // The text goes through a buffer on the stack a piece at a time: a byte takes at most six.
    constexpr std::size_t kPiece = 2048;
    char buffer[6 * kPiece + 8];
    const std::size_t n = text.size();
    // A run that needs no escaping (most short texts, such as member names) goes in at once.
    std::size_t i = 0;
    while (i < n && kEscapeClass[static_cast<unsigned char>(text[i])] == kPlain)
        ++i;
    out.append(text.data(), i);
    while (i < n) {
        char* w = buffer;
        // A UTF-8 sequence may run past the piece's end by up to three bytes.
        const std::size_t pieceEnd = std::min(n, i + kPiece);
        while (i < pieceEnd) {
            // Eight plain bytes at a time, while they last: the runs between the quotes of a
            // JSON text written into a string are mostly longer than that.
            while (i + 8 <= pieceEnd) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + i, 8);
                if (!AllPlain(word))
                    break;
                std::memcpy(w, &word, 8);
                w += 8;
                i += 8;
            }
            if (i >= pieceEnd)
                break;
            const auto c = static_cast<unsigned char>(text[i]);
            const std::uint8_t kind = kEscapeClass[c];
            if (kind != kOther) [[likely]] {
                // Plain: the letter overwrites the backslash. Short: backslash and letter.
                w[0] = '\\';
                w[kind] = kShortLetter[c];
                w += kind + 1;
                ++i;
            } else if (c < 0x80) {
                const char code[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                std::memcpy(w, code, sizeof code);
                w += sizeof code;
                ++i;
            } else if (const std::size_t length = Utf8Length(text, i); length != 0) {
                // Valid UTF-8 is kept as it is.
                std::memcpy(w, text.data() + i, length);
                w += length;
                i += length;
            } else {
                // Text that is not valid UTF-8 is kept readable: each bad byte becomes U+FFFD.
                std::memcpy(w, "\\ufffd", 6);
                w += 6;
                ++i;
            }
        }
        out.append(buffer, static_cast<std::size_t>(w - buffer));
    }
}

namespace {

// A unit of text (one byte, or the replacement of a byte that is not valid UTF-8) at each
// level of escaping: its length and its bytes.
struct EscapedUnit {
    std::uint8_t length[kMaxEscapeLevels];
    char bytes[kMaxEscapeLevels][15];
};

EscapedUnit UnitAtLevels(std::string_view unit) {
    EscapedUnit forms{};
    std::string form(unit);
    for (std::size_t level = 0; level < kMaxEscapeLevels; ++level) {
        std::string next;
        AppendEscapedContent(next, form);
        form = std::move(next);
        forms.length[level] = static_cast<std::uint8_t>(form.size());
        std::memcpy(forms.bytes[level], form.data(), form.size());
    }
    return forms;
}

// Every byte below 0x80 at each level, and the replacement of a byte that is not valid UTF-8.
struct EscapedUnits {
    EscapedUnit ascii[0x80];
    EscapedUnit bad;
};

const EscapedUnits& Units() {
    static const EscapedUnits units = [] {
        EscapedUnits made{};
        for (int c = 0; c < 0x80; ++c)
            made.ascii[c] = UnitAtLevels(std::string(1, static_cast<char>(c)));
        made.bad = UnitAtLevels("\xff");
        return made;
    }();
    return units;
}

} // namespace

void AppendEscapedLevels(std::string_view text, std::span<std::string* const> levels) {
    const std::size_t count = std::min(levels.size(), kMaxEscapeLevels);
    if (count == 0)
        return;
    const EscapedUnits& units = Units();
    const std::size_t n = text.size();
    // The unit at text[i] and its length in text; none for valid UTF-8, kept as it is.
    const auto unitAt = [&](std::size_t i, std::size_t& length) -> const EscapedUnit* {
        const auto c = static_cast<unsigned char>(text[i]);
        length = 1;
        if (c < 0x80)
            return &units.ascii[c];
        if ((length = Utf8Length(text, i)) != 0)
            return nullptr;
        length = 1;
        return &units.bad;
    };
    // How many plain bytes stand from text[i] on within the next eight (8 when all are); past
    // the last full word, byte by byte.
    static_assert(std::endian::native == std::endian::little);
    const auto plainRun = [&](std::size_t i) -> std::size_t {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            const std::uint64_t marks = NotPlainMarks(word);
            return marks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
        std::size_t run = 0;
        while (i + run < n && kEscapeClass[static_cast<unsigned char>(text[i + run])] == kPlain)
            ++run;
        return run;
    };
    // The lengths first, so that each form is written into memory of its final size with a
    // little room behind, into which the fixed-size copies below may run.
    std::size_t added[kMaxEscapeLevels] = {};
    std::size_t plain = 0;
    for (std::size_t i = 0; i < n;) {
        if (const std::size_t run = plainRun(i)) {
            plain += run;
            i += run;
            continue;
        }
        std::size_t length = 0;
        const EscapedUnit* unit = unitAt(i, length);
        for (std::size_t level = 0; level < count; ++level)
            added[level] += unit ? unit->length[level] : length;
        i += length;
    }
    constexpr std::size_t kRoom = 16;
    char* w[kMaxEscapeLevels];
    std::size_t start[kMaxEscapeLevels];
    for (std::size_t level = 0; level < count; ++level) {
        added[level] += plain;
        start[level] = levels[level]->size();
        levels[level]->resize(start[level] + added[level] + kRoom);
        w[level] = levels[level]->data() + start[level];
    }
    for (std::size_t i = 0; i < n;) {
        // Plain bytes are the same at every level: a whole word goes in, and the part of it
        // past the plain ones is written over by what follows.
        if (const std::size_t run = plainRun(i)) {
            if (i + 8 <= n)
                for (std::size_t level = 0; level < count; ++level) {
                    std::memcpy(w[level], text.data() + i, 8);
                    w[level] += run;
                }
            else
                for (std::size_t level = 0; level < count; ++level) {
                    std::memcpy(w[level], text.data() + i, run);
                    w[level] += run;
                }
            i += run;
            continue;
        }
        std::size_t length = 0;
        const EscapedUnit* unit = unitAt(i, length);
        for (std::size_t level = 0; level < count; ++level) {
            if (unit) {
                std::memcpy(w[level], unit->bytes[level], sizeof unit->bytes[level]);
                w[level] += unit->length[level];
            } else {
                std::memcpy(w[level], text.data() + i, length);
                w[level] += length;
            }
        }
        i += length;
    }
    for (std::size_t level = 0; level < count; ++level)
        levels[level]->resize(start[level] + added[level]);
}

bool ReadAsciiString(std::string_view text, std::size_t& at, std::string& out) {
    const std::size_t n = text.size();
    std::size_t i = at;
    if (i >= n || text[i] != '"')
        return false;
    ++i;
    // The string is never longer than its escaped form: out gets room for the rest of the text
    // and is cut to what was written.
    out.resize(n - i);
    char* const begin = out.data();
    char* w = begin;
    for (;;) {
        // The plain bytes up to the next one that is not, eight at a time while they last.
        std::size_t run = i;
        for (;;) {
            if (run + 8 <= n) {
                std::uint64_t word;
                std::memcpy(&word, text.data() + run, 8);
                if (const std::uint64_t marks = NotPlainMarks(word)) {
                    run += static_cast<std::size_t>(std::countr_zero(marks)) / 8;
                    break;
                }
                run += 8;
                continue;
            }
            while (run < n && kEscapeClass[static_cast<unsigned char>(text[run])] == kPlain)
                ++run;
            break;
        }
        std::memcpy(w, text.data() + i, run - i);
        w += run - i;
        i = run;
        if (i >= n)
            return false;
        if (text[i] == '"')
            break;
        // A control byte or one from 0x80 on, or a backslash at the text's end.
        if (text[i] != '\\' || i + 1 >= n)
            return false;
        char decoded = 0;
        switch (text[i + 1]) {
        case '"':
        case '\\':
        case '/':
            decoded = text[i + 1];
            break;
        case 'b':
            decoded = '\b';
            break;
        case 'f':
            decoded = '\f';
            break;
        case 'n':
            decoded = '\n';
            break;
        case 'r':
            decoded = '\r';
            break;
        case 't':
            decoded = '\t';
            break;
        case 'u': {
            if (i + 6 > n)
                return false;
            int point = 0;
            for (std::size_t k = 2; k < 6; ++k) {
                const int digit = protocol::HexDigit(text[i + k]);
                if (digit < 0)
                    return false;
                point = point * 16 + digit;
            }
            if (point >= 0x80)
                return false;
            *w++ = static_cast<char>(point);
            i += 6;
            continue;
        }
        default:
            return false;
        }
        *w++ = decoded;
        i += 2;
    }
    out.resize(static_cast<std::size_t>(w - begin));
    at = i + 1;
    return true;
}

std::string FloatText(float value) {
    return ShortestPlain(value);
}
std::string DoubleText(double value) {
    return ShortestPlain(value);
}

void JsonWriter::Grow(std::size_t n) {
    // The memory the buffer already has first, then twice as much.
    const std::size_t room = text_.capacity() > text_.size() ? text_.capacity() : 2 * text_.size();
    text_.resize(std::max({size_ + n, room, std::size_t{256}}));
}

JsonWriter& JsonWriter::EscapedKey(std::string_view name) {
    WriteThrough([&](std::string& out) {
        AppendEscaped(out, name);
        out += ':';
    });
    needComma_ = false;
    return *this;
}

template <typename Write> void JsonWriter::WriteThrough(Write write) {
    if (needComma_) {
        *Room(1) = ',';
        ++size_;
    }
    text_.resize(size_);
    write(text_);
    size_ = text_.size();
    text_.resize(text_.capacity());
    needComma_ = true;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    if (IsPlainName(text)) {
        PutQuoted(text, "");
        needComma_ = true;
        return *this;
    }
    WriteThrough([&](std::string& out) { AppendEscaped(out, text); });
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return RawValue(std::string_view(digits, ec == std::errc{} ? static_cast<std::size_t>(end - digits) : 0));
}

JsonWriter& JsonWriter::Float(float value) {
    char text[kPlainRoom];
    return RawValue(std::string_view(text, WriteShortestPlain(text, value)));
}

JsonWriter& JsonWriter::Double(double value) {
    char text[kPlainRoom];
    return RawValue(std::string_view(text, WriteShortestPlain(text, value)));
}

Result<nlohmann::json> ParseJson(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return Error{"the text is " + std::to_string(text.size()) + " bytes long, more than the " +
                     std::to_string(limits.maxBytes) + " allowed"};
    bool tooDeep = false;
    const auto watchDepth = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > limits.maxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), watchDepth, false);
    if (tooDeep)
        return Error{"the text nests deeper than " + std::to_string(limits.maxDepth) + " levels"};
    if (value.is_discarded())
        return Error{"the text is not valid JSON"};
    return value;
}

} // namespace tessmoor
