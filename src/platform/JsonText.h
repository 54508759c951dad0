#pragma once
// Helpers for the stored JSON texts: a compact writer with full control of the number forms,
// and a bounded reader for text that comes from storage and may be damaged or hostile.
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace tessmoor {

// The shortest decimal text that reads back as exactly value, in plain (never exponent) form
// and with at least one digit after the point: 12 is "12.0", 0.1f is "0.1". Not-a-number and
// the infinities have no JSON form and give "null".
std::string FloatText(float value);
std::string DoubleText(double value);

// Appends text as a JSON string: quoted, with quotes, backslashes and control characters
// escaped; UTF-8 is kept as it is, and bytes that are not valid UTF-8 become U+FFFD.
void AppendEscaped(std::string& out, std::string_view text);
// The same without the quotes around it: the escaped form of a piece of a longer string.
void AppendEscapedContent(std::string& out, std::string_view text);

// The escaped forms of a text inside JSON strings nested levels deep, as many times
// AppendEscapedContent gives them, all made in one pass over the text: levels[0] gets the text's
// escaped content, levels[1] that content escaped again, and so on (at most kMaxEscapeLevels).
// A long text stored inside a string that is itself stored inside strings is escaped once so.
inline constexpr std::size_t kMaxEscapeLevels = 3;
void AppendEscapedLevels(std::string_view text, std::span<std::string* const> levels);

// Reads the JSON string whose opening quote is at text[at] into out, and moves at past its
// closing quote, when the string holds only text below 0x80: plain bytes, the short escapes,
// \/ and \u escapes of points below 0x80, as AppendEscaped writes such text. False for anything
// else (a byte from 0x80 on, a control byte, another escape, no closing quote), with at as it
// was and out holding nothing of use: such a text is for ParseJson, which reads every string
// the same way this does and also the ones this leaves to it.
bool ReadAsciiString(std::string_view text, std::size_t& at, std::string& out);

// Writes one compact JSON text (no spaces, no line breaks) piece by piece; the caller keeps
// the nesting right. Members come out in the order they are written.
//
// The text is written into a buffer longer than the text, grown by doubling, so that a piece
// goes in with a copy and no check of its own; Take gives the text at its length.
class JsonWriter {
public:
    JsonWriter() = default;
    // Writes into buffer, whose text is not kept: a writer used again and again keeps its memory,
    // and the old text's bytes are room for the new one.
    explicit JsonWriter(std::string buffer) : text_(std::move(buffer)) {}

    JsonWriter& BeginObject() { return Open('{'); }
    JsonWriter& EndObject() { return Close('}'); }
    JsonWriter& BeginArray() { return Open('['); }
    JsonWriter& EndArray() { return Close(']'); }
    // The name of the next member of the object being written.
    JsonWriter& Key(std::string_view name) {
        // A plain name goes in with its comma, quotes and colon in one piece.
        if (IsPlainName(name)) {
            PutQuoted(name, ":");
            needComma_ = false;
            return *this;
        }
        return EscapedKey(name);
    }
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value) { return RawValue(value ? std::string_view("true") : std::string_view("false")); }
    JsonWriter& Float(float value);
    JsonWriter& Double(double value);
    JsonWriter& Null() { return RawValue("null"); }
    // A value that is already JSON text, written as it stands.
    JsonWriter& RawValue(std::string_view json) {
        char* w = Room(json.size() + 1);
        if (needComma_)
            *w++ = ',';
        std::memcpy(w, json.data(), json.size());
        size_ = static_cast<std::size_t>(w - text_.data()) + json.size();
        needComma_ = true;
        return *this;
    }

    // Room for a text of about this size, so that a writer of a known kind of text grows once.
    void Reserve(std::size_t bytes) {
        if (text_.size() < bytes)
            text_.resize(bytes);
    }
    std::string_view Text() const { return {text_.data(), size_}; }
    std::string Take() {
        text_.resize(size_);
        size_ = 0;
        return std::move(text_);
    }

private:
    // Whether text goes inside a JSON string as it stands: member names and most values do.
    static constexpr bool IsPlainName(std::string_view text) {
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\')
                return false;
        }
        return true;
    }
    // Writes the comma a value needs, if any, then text between quotes and after it end, in
    // one piece; text must be plain.
    void PutQuoted(std::string_view text, std::string_view end) {
        char* w = Room(text.size() + end.size() + 3);
        if (needComma_)
            *w++ = ',';
        *w++ = '"';
        std::memcpy(w, text.data(), text.size());
        w += text.size();
        *w++ = '"';
        std::memcpy(w, end.data(), end.size());
        size_ = static_cast<std::size_t>(w - text_.data()) + end.size();
    }
    // Where the next n bytes go; the caller sets size_ past what it wrote.
    char* Room(std::size_t n) {
        if (size_ + n > text_.size())
            Grow(n);
        return text_.data() + size_;
    }
    void Grow(std::size_t n);
    JsonWriter& Open(char bracket) {
        char* w = Room(2);
        if (needComma_)
            *w++ = ',';
        *w++ = bracket;
        size_ = static_cast<std::size_t>(w - text_.data());
        needComma_ = false;
        return *this;
    }
    JsonWriter& Close(char bracket) {
        *Room(1) = bracket;
        ++size_;
        needComma_ = true;
        return *this;
    }
    JsonWriter& EscapedKey(std::string_view name);
    // Lets write append to the text as a string (an escaped text of any length).
    template <typename Write> void WriteThrough(Write write);

    // text_ holds the text in its first size_ bytes; the rest is room.
    std::string text_;
    std::size_t size_ = 0;
    bool needComma_ = false;
};

struct JsonLimits {
    std::size_t maxBytes = 4u * 1024u * 1024u;
    int maxDepth = 32;
};

// Parses text as one JSON value; an error (never an exception) when it is not JSON, is longer
// than the limit, or nests deeper than the limit.
Result<nlohmann::json> ParseJson(std::string_view text, const JsonLimits& limits = {});

} // namespace tessmoor
