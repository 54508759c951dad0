#pragma once
// The HTTP side of the service on Boost.Beast: keep-alive connections served by coroutines on
// a few threads, a limit on header and body size, an access log line per request, and a stop
// that lets requests in progress finish.
#include "Service.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tessmoor::server {

struct HttpOptions {
    std::string host = "127.0.0.1";
    // 0 picks a free port; Port() tells which.
    uint16_t port = 8080;
    int threads = 4;
    // Threads for the service's work (storage calls block them).
    int workers = 32;
    std::size_t maxBodyBytes = 8 * 1024;
    // One line per request; null writes none.
    std::FILE* accessLog = nullptr;
};

class HttpServer {
public:
    // Binds and listens at once; throws std::system_error when the address cannot be had.
    HttpServer(Service& service, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const;
    // Serves until Stop; SIGTERM and SIGINT stop it when `handleSignals` is set.
    void Run(bool handleSignals);
    // Safe from any thread: no new connections; requests in progress finish, then Run returns.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessmoor::server
