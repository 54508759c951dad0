#include "platform/JsonText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tessmoor {
namespace {

template <typename F> std::string ShortestPlain(F value) {
    if (!std::isfinite(value))
        return "null";
    // Plain notation of the largest double needs 309 digits before the point.
    std::array<char, 400> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text(buffer.data(), ec == std::errc{} ? end : buffer.data());
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string FloatText(float value) {
    return ShortestPlain(value);
}
std::string DoubleText(double value) {
    return ShortestPlain(value);
}

void JsonWriter::BeforeValue() {
    if (needComma_)
        text_ += ',';
    needComma_ = true;
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    text_ += '}';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    text_ += ']';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    String(name);
    text_ += ':';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    // The library's escaping; invalid UTF-8 is replaced rather than failing the whole save.
    text_ += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Float(float value) {
    BeforeValue();
    text_ += FloatText(value);
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    BeforeValue();
    text_ += DoubleText(value);
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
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
