#pragma once
// Helpers for the stored JSON texts: a compact writer with full control of the number forms,
// and a bounded reader for text that comes from storage and may be damaged or hostile.
#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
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

// Writes one compact JSON text (no spaces, no line breaks) piece by piece; the caller keeps
// the nesting right. Members come out in the order they are written.
class JsonWriter {
public:
    JsonWriter() = default;
    // Writes into buffer, emptied first: a writer used again and again keeps its memory.
    explicit JsonWriter(std::string buffer) : text_(std::move(buffer)) { text_.clear(); }

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the object being written.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Float(float value);
    JsonWriter& Double(double value);
    JsonWriter& Null();
    // A value that is already JSON text, written as it stands.
    JsonWriter& RawValue(std::string_view json);

    // Room for a text of about this size, so that a writer of a known kind of text grows once.
    void Reserve(std::size_t bytes) { text_.reserve(bytes); }
    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    void BeforeValue();
    std::string text_;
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
