#pragma once
// The HTTP client service: GET requests, URL-encoded form posts and requests of any method
// with a body of their own (JSON), each with extra headers.
// Requests run without threads: the backend advances every transfer once per engine frame,
// and a sequence polls its request's `done` flag. libcurl's multi interface is the backend;
// tests may install another.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessmoor {

struct HttpRequest {
    std::string method; // "GET", "POST", "PUT" or "DELETE"
    std::string url;
    std::string body;                 // what a POST or PUT sends
    std::vector<std::string> headers; // "Name: value"

    bool done = false;
    // The transfer reached the server and an answer came back.
    bool transferred = false;
    long status = 0;
    std::string response;
    std::map<std::string, std::string> responseHeaders; // names in lower case
    // Why the transfer failed, when it did.
    std::string error;

    // Ended with an answer whose status is not an HTTP error.
    bool Succeeded() const { return done && transferred && status >= 200 && status < 400; }
};

using HttpForm = std::vector<std::pair<std::string, std::string>>;

class HttpBackend {
public:
    virtual ~HttpBackend() = default;
    virtual void Begin(std::shared_ptr<HttpRequest> request) = 0;
    virtual void Advance() = 0;
};

class Http {
public:
    static std::shared_ptr<const HttpRequest> Get(const std::string& url,
                                                  std::vector<std::string> headers = {});
    static std::shared_ptr<const HttpRequest> PostForm(const std::string& url, const HttpForm& fields,
                                                       std::vector<std::string> headers = {});
    // A request of `method` with `body` sent as it stands (the caller names its
    // Content-Type among the headers).
    static std::shared_ptr<const HttpRequest> Send(const std::string& method, const std::string& url,
                                                   std::string body, std::vector<std::string> headers = {});
    // Advances every transfer; a second call within the same engine frame does nothing.
    static void AdvanceFrame();
    // Replaces the backend; null puts libcurl back.
    static void SetBackend(std::unique_ptr<HttpBackend> backend);
    // "a=1&b=x%20y": names and values percent-encoded in the given order.
    static std::string EncodeForm(const HttpForm& fields);
    // Adds one "Name: value" line of an answer's head, the name in lower case; other lines
    // (the status line, the empty end) add nothing.
    static void ReadHeaderLine(std::string_view line, std::map<std::string, std::string>& headers);
};

// A transfer that has not connected after kConnectSeconds, or not ended after kTransferSeconds,
// fails with a time-out, so that a service that never answers cannot hold a sequence forever.
inline constexpr long kHttpConnectSeconds = 10;
inline constexpr long kHttpTransferSeconds = 60;

std::unique_ptr<HttpBackend> MakeCurlHttpBackend();

} // namespace tessmoor
