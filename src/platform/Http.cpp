/*
 * Builds requests and hands them to a replaceable backend that all callers share. The caller gets
 * a read-only pointer to the same object the backend fills in, so progress shows up there without
 * callbacks. Nothing moves until AdvanceFrame is called, which a waiting sequence can do on each
 * poll.
 */
#include "platform/Http.h"

#include "platform/Engine.h"

#include <cctype>
#include <cstdint>

namespace tessmoor {

namespace {

struct HttpState {
    std::unique_ptr<HttpBackend> backend;
    // Starts at a value no frame count reaches in practice, so the first AdvanceFrame goes
    // through.
    std::uint64_t advancedFrame = UINT64_MAX;
};

HttpState& State() {
    static HttpState state;
    return state;
}

// The backend is made on first use, which is also how a null passed to SetBackend brings libcurl
// back.
HttpBackend& Backend() {
    HttpState& state = State();
    if (!state.backend) {
        state.backend = MakeCurlHttpBackend();
    }
    return *state.backend;
}

std::string Encode(const std::string& text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, and unsigned, so that the shift yields an index from 0 to 15: a space
    // (0x20) becomes %20, and a two-byte UTF-8 letter becomes two escapes.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

} // namespace

std::string Http::EncodeForm(const HttpForm& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += Encode(name) + "=" + Encode(value);
    }
    return body;
}

std::shared_ptr<const HttpRequest> Http::Get(const std::string& url, std::vector<std::string> headers) {
    auto request = std::make_shared<HttpRequest>();
    request->method = "GET";
    request->url = url;
    request->headers = std::move(headers);
    Backend().Begin(request);
    return request;
}

std::shared_ptr<const HttpRequest> Http::PostForm(const std::string& url, const HttpForm& fields,
                                                  std::vector<std::string> headers) {
    auto request = std::make_shared<HttpRequest>();
    request->method = "POST";
    request->url = url;
    request->body = EncodeForm(fields);
    request->headers = std::move(headers);
    request->headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
    Backend().Begin(request);
    return request;
}

std::shared_ptr<const HttpRequest> Http::Send(const std::string& method, const std::string& url, std::string body,
                                              std::vector<std::string> headers) {
    auto request = std::make_shared<HttpRequest>();
    request->method = method;
    request->url = url;
    request->body = std::move(body);
    request->headers = std::move(headers);
    Backend().Begin(request);
    return request;
}

// For "Content-Type: text/html" with its line end, the colon is at 12 and the value runs from 14
// to 22, which stores "text/html" under "content-type". A value with nothing before the line end
// is stored as an empty string, and a repeated name keeps its last value.
void Http::ReadHeaderLine(std::string_view line, std::map<std::string, std::string>& headers) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    std::string name(line.substr(0, colon));
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto start = line.find_first_not_of(" \t", colon + 1);
    const auto end = line.find_last_not_of("\r\n");
    headers[name] = start == std::string_view::npos || end == std::string_view::npos || end < start
                        ? std::string()
                        : std::string(line.substr(start, end - start + 1));
}

// Several sequences may poll in one frame; the stored frame number lets only the first call
// through. Without an engine there are no frames to compare, so every call advances.
void Http::AdvanceFrame() {
    HttpState& state = State();
    if (Engine::Exists()) {
        const std::uint64_t frame = Engine::Get().time().frameCount;
        if (frame == state.advancedFrame) {
            return;
        }
        state.advancedFrame = frame;
    }
    Backend().Advance();
}

void Http::SetBackend(std::unique_ptr<HttpBackend> backend) {
    State().backend = std::move(backend);
    // Forgetting the frame lets the new backend advance even if the old one already did so in this
    // frame.
    State().advancedFrame = UINT64_MAX;
}

} // namespace tessmoor
