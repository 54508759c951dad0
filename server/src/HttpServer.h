#pragma once
// The HTTP side of the service on Boost.Beast: keep-alive connections served by coroutines on
// a few threads, a cap on open connections, limits on header and body size and on the time a
// request header may take, an access log line per request (reopened on SIGHUP), and a stop
// that lets requests in progress finish.
#include "ClientAddress.h"
#include "Service.h"

#include <atomic>
#include <cstdint>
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
    // The body limit of every request but a saved game's write, which takes its own.
    std::size_t maxBodyBytes = 8 * 1024;
    // Threads that hash and verify passwords, apart from the workers, and how many such
    // requests may be in hand at once (hashing or waiting); one more is answered 503 busy at once.
    int passwordThreads = 2;
    int maxPasswordWaiting = 256;
    // A client that has not sent a whole request header (or, once it has, the body) within
    // this time is dropped; so is a keep-alive connection idle this long.
    int headerTimeoutSeconds = 10;
    // Connections open at once; one more is answered 503 and closed.
    int maxConnections = 10000;
    // Peers whose X-Forwarded-For names the client.
    TrustedProxies trustedProxies;
    // A file path, "-" for standard output, or empty for none. SIGHUP opens the path again, so
    // that a rotated log goes on in a new file.
    std::string accessLog;
};

class HttpServer {
public:
    // Binds and listens at once; throws std::runtime_error naming the address when it cannot
    // be had, or naming the access log when that cannot be opened.
    HttpServer(Service& service, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const;
    // Serves until Stop; SIGTERM and SIGINT stop it and SIGHUP reopens the access log when
    // `handleSignals` is set.
    void Run(bool handleSignals);
    // Safe from any thread: no new connections; requests in progress finish, then Run returns.
    void Stop();
    // Opens the access log again (what SIGHUP does); false, with the old one kept, when it
    // cannot be opened.
    bool ReopenAccessLog();
    int OpenConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Raises the soft limit of open descriptors to the hard limit; returns the soft limit now.
uint64_t RaiseDescriptorLimit();

} // namespace tessmoor::server
