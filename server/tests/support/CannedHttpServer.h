#pragma once
// A loopback HTTP server that gives fixed answers by path, for the client's failure cases
// (an HTTP error, a malformed answer) that the real service never gives.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
// Asio, included after this header, uses std::exchange without including <utility>.
#include <utility>

namespace tessmoor::server::test {

struct CannedAnswer {
    int status = 200;
    std::string body;
    // Extra header lines, each "Name: value\r\n".
    std::string headers;
};

class CannedHttpServer {
public:
    // Paths without an answer get 404.
    explicit CannedHttpServer(std::map<std::string, CannedAnswer> answers);
    ~CannedHttpServer();
    std::string BaseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessmoor::server::test
