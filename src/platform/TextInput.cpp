/*
 * Collects typed text, backspaces and submits as one ordered list of edits, handed over in
 * batches, and offers helpers for UTF-8 text. The Feed methods add to pending_ only between Begin
 * and End; BeginFrame moves that batch to edits_, replacing the one before. Text goes through
 * ValidUtf8 first, and the code point helpers expect such valid text, since they only tell
 * continuation bytes from others.
 */
#include "platform/TextInput.h"

namespace tessmoor {

namespace {

// The length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF, so
    // neither is accepted.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid sequence at `at`, or 0.
std::size_t ValidSequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(lead);
    // Checked before any further byte is read, so a sequence cut off by the end of the text is
    // invalid.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[at + k])))
            return 0;
    if (length >= 3) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        // Overlong forms, surrogates and points beyond the last plane.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return 0;
    }
    return length;
}

} // namespace

TextInput& TextInput::Get() {
    static TextInput input;
    return input;
}

void TextInput::Begin() {
    if (listening_)
        return;
    listening_ = true;
    if (onListeningChanged)
        onListeningChanged(true);
}

void TextInput::End() {
    if (!listening_)
        return;
    listening_ = false;
    // Edits not yet taken by BeginFrame are dropped; those already in edits_ stay.
    pending_.clear();
    if (onListeningChanged)
        onListeningChanged(false);
}

void TextInput::FeedText(std::string_view utf8) {
    std::string text = ValidUtf8(utf8);
    if (listening_ && !text.empty())
        pending_.push_back({TextEdit::Kind::Insert, std::move(text)});
}

void TextInput::FeedBackspace() {
    if (listening_)
        pending_.push_back({TextEdit::Kind::Backspace, {}});
}

void TextInput::FeedSubmit() {
    if (listening_)
        pending_.push_back({TextEdit::Kind::Submit, {}});
}

void TextInput::BeginFrame() {
    edits_ = std::move(pending_);
    pending_.clear();
}

std::size_t CodePointCount(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        count += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}

std::string FirstCodePoints(std::string_view utf8, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < utf8.size(); ++at) {
        // Stops at the first byte of the code point after the wanted ones, so no sequence is
        // split: "éa" with a count of 1 stops at byte 2.
        if (!IsContinuation(static_cast<unsigned char>(utf8[at])) && seen++ == count)
            break;
    }
    return std::string(utf8.substr(0, at));
}

std::string WithoutLastCodePoint(std::string_view utf8) {
    std::size_t end = utf8.size();
    // Steps back over continuation bytes until end - 1 is the lead byte, which the cut below
    // removes too; empty text stays empty.
    while (end > 0 && IsContinuation(static_cast<unsigned char>(utf8[end - 1])))
        --end;
    return std::string(utf8.substr(0, end > 0 ? end - 1 : 0));
}

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = ValidSequenceAt(bytes, at);
        // Control characters (line breaks, tabs, escapes) are no text of a field either.
        if (length == 1 && static_cast<unsigned char>(bytes[at]) < 0x20) {
            ++at;
        } else if (length == 0) {
            // Skips a single byte, so that valid text right after a broken lead survives: C3 41
            // gives "A".
            ++at;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

} // namespace tessmoor
