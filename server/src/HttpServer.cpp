/*
 * Serves HTTP with coroutines on a few network threads and hands slow work to separate thread
 * pools. Accept starts a Session for a connection, or a Refuse over the cap; a Session reads a
 * request, gets its answer through Answer, writes it and repeats while the connection is kept
 * alive. Atomic counters shared by the coroutines enforce the caps and tell a stop when requests
 * are finished. The constructor already listens, Run then blocks, and Stop or a signal ends it
 * through BeginStop and Drain.
 */
#include "HttpServer.h"

#include "protocol/AccountLimits.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace tessmoor::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A request header beyond this size is answered with status 431 and the connection is closed.
constexpr std::size_t maxHeaderBytes = 8 * 1024;
// How long a stop waits for requests in progress.
constexpr auto stopGrace = std::chrono::seconds(10);
// A client that does not take its answer within this time is dropped.
constexpr auto writeTimeout = std::chrono::seconds(30);
// Refusals of connections over the cap being written at once; past it a connection is closed
// without a word, so that a flood of connections cannot hold descriptors through refusals.
constexpr int maxRefusalsInFlight = 64;

// Control characters out of a request's target, so that one log line stays one line.
std::string Printable(std::string_view text) {
    // At most 512 bytes are kept, which bounds the log line. The double quote is replaced as well,
    // because LogLine puts the request between quotes.
    std::string out(text.substr(0, 512));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"') {
            c = '?';
        }
    }
    return out;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills a local struct; gmtime would share one buffer between the network threads
    // that log at the same time.
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Colons in the host mean IPv6, which needs brackets to set the port apart: "::1" and 8080 give
// "[::1]:8080".
std::string Endpoint(const std::string& host, uint16_t port) {
    return host.find(':') != std::string::npos ? "[" + host + "]:" + std::to_string(port)
                                               : host + ":" + std::to_string(port);
}

} // namespace

// Lifts the soft limit on open descriptors to the hard one, which a process may do without
// privileges. Returns the limit now in force: the old one if raising failed, UINT64_MAX for no
// limit, and 0 if it could not be read.
uint64_t RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limit.rlim_cur);
}

struct HttpServer::Impl {
    // Members are initialised in the order of their declaration, so `options` must stay declared
    // above the pools whose sizes are read from it, and `ioc` above the acceptor that uses it.
    Impl(Service& s, HttpOptions o)
        : service(s), options(std::move(o)), workers(static_cast<std::size_t>(options.workers)),
          healthWorkers(1), passwordWorkers(static_cast<std::size_t>(std::max(1, options.passwordThreads))),
          acceptor(ioc) {}

    Service& service;
    HttpOptions options;
    asio::io_context ioc;
    // The service's work, which may wait for the disk, runs here, so that the network
    // threads keep serving other connections meanwhile.
    asio::thread_pool workers;
    // The health check waits for the store too, but never behind the other work.
    asio::thread_pool healthWorkers;
    // Hashing a password takes a core and tens of MiB for a while: a few threads of their own,
    // so that sign-ins cannot take the workers from every other request.
    asio::thread_pool passwordWorkers;
    // Password requests queued or being hashed, compared with options.maxPasswordWaiting in
    // Answer.
    std::atomic<int> passwordWaiting{0};
    tcp::acceptor acceptor;
    // Requests read whole whose answer is not yet written. Drain waits for this to reach zero, so
    // idle connections do not hold up a stop.
    std::atomic<int> inFlight{0};
    // Sessions now open. Connections being refused are counted in `refusals` instead.
    std::atomic<int> connections{0};
    std::atomic<int> refusals{0};
    // Set once by BeginStop and not cleared; Accept and Session test it on each turn of their
    // loops.
    std::atomic<bool> stopping{false};
    // Guards `accessLog` while a line is written and while ReopenLog swaps the file, so that no
    // line goes to a closed file.
    std::mutex logMutex;
    // Null when logging is off. It may be stdout, which must not be closed with the others.
    std::FILE* accessLog = nullptr;

    // Null means either that logging is off or that the file could not be opened; callers tell
    // them apart by options.accessLog. Mode "a" keeps the lines already in the file.
    std::FILE* OpenLog() const {
        if (options.accessLog.empty()) {
            return nullptr;
        }
        if (options.accessLog == "-") {
            return stdout;
        }
        return std::fopen(options.accessLog.c_str(), "a");
    }

    // Writes one line: time, client, quoted method and target, status, body bytes, and the
    // microseconds since `began`.
    void LogLine(const std::string& client, std::string_view method, std::string_view target, unsigned status,
                 std::size_t bytes, std::chrono::steady_clock::time_point began) {
        if (options.accessLog.empty()) {
            return;
        }
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
                .count();
        const std::string line = UtcStamp() + " " + client + " \"" + Printable(method) + " " +
                                 Printable(target) + "\" " + std::to_string(status) + " " +
                                 std::to_string(bytes) + " " + std::to_string(micros) + "us\n";
        // The line is built before the lock is taken, so threads wait for one another only during
        // the write itself. The flush makes the line visible at once.
        std::lock_guard lock(logMutex);
        if (accessLog != nullptr) {
            std::fputs(line.c_str(), accessLog);
            std::fflush(accessLog);
        }
    }

    // A plain-text answer for cases where no usable request exists, so the log shows "-" for
    // method and target and the version is fixed at 11, HTTP/1.1. The connection is not kept alive
    // afterwards.
    asio::awaitable<void> WriteRefusal(beast::tcp_stream& stream, http::status status, const std::string& text,
                                       const std::string& client, std::chrono::steady_clock::time_point began) {
        http::response<http::string_body> response{status, 11};
        response.set(http::field::server, "tessmoor-server");
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        if (status == http::status::service_unavailable) {
            response.set(http::field::retry_after, "5");
        }
        response.body() = "ERROR: " + text + "\n";
        response.keep_alive(false);
        response.prepare_payload();
        // A failed write lands in `ec` instead of throwing, and is not looked at because the
        // connection closes either way.
        boost::system::error_code ec;
        stream.expires_after(std::chrono::seconds(5));
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        LogLine(client, "-", "-", static_cast<unsigned>(status), response.body().size(), began);
    }

    // An answer made before the request was read whole; the connection closes after it.
    asio::awaitable<void> WriteClosing(beast::tcp_stream& stream, const ServiceResponse& answer,
                                       const std::string& client, std::string_view method, std::string_view target,
                                       std::chrono::steady_clock::time_point began) {
        http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
        response.set(http::field::server, "tessmoor-server");
        response.set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers) {
            response.set(name, value);
        }
        response.body() = answer.Body();
        response.keep_alive(false);
        response.prepare_payload();
        boost::system::error_code ec;
        // Five seconds rather than writeTimeout: the client gets only this short answer before the
        // connection ends.
        stream.expires_after(std::chrono::seconds(5));
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        LogLine(client, method, target, answer.status, response.body().size(), began);
    }

    // A connection over the cap: told why, and closed.
    asio::awaitable<void> Refuse(tcp::socket socket) {
        boost::system::error_code ec;
        // The address is read before the socket is moved into the stream, as the moved-from socket
        // can no longer tell it. The error code covers a client that has already gone.
        const auto endpoint = socket.remote_endpoint(ec);
        const std::string peer = ec ? std::string("unknown") : endpoint.address().to_string();
        beast::tcp_stream stream(std::move(socket));
        co_await WriteRefusal(stream, http::status::service_unavailable,
                              "the service has too many open connections, try again in a few seconds", peer,
                              std::chrono::steady_clock::now());
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        // Gives back the place Accept took before starting this coroutine; without it refusals
        // would stop after maxRefusalsInFlight of them.
        --refusals;
    }

    // Whether the client has closed its side of the connection (a request it gave up on).
    static bool PeerClosed(tcp::socket& socket) {
        char byte = 0;
        // recv returns 0 only when the peer has ended its side; an open but silent connection
        // gives -1 at once because of MSG_DONTWAIT. MSG_PEEK leaves a waiting byte in place, since
        // it may start the next request.
        return ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    // Chooses the thread that runs the service by the cost of the route. The lambdas hold
    // `request` and `socket` by reference, which works because the calling Session is suspended,
    // with both alive, until the pool is done.
    asio::awaitable<ServiceResponse> Answer(const ServiceRequest& request, tcp::socket& socket) {
        switch (CostOf(request.method, request.target)) {
        case RouteCost::Immediate:
            // Runs directly on the network thread, so a route of this cost must not block: other
            // connections on that thread would wait with it.
            co_return service.Handle(request);
        case RouteCost::Health:
            co_return co_await asio::co_spawn(
                healthWorkers, [&]() -> asio::awaitable<ServiceResponse> { co_return service.Handle(request); },
                asio::use_awaitable);
        case RouteCost::Work:
            // An answer that is ready at once saves the trip through the pool. Otherwise the break
            // leads to the hand-over to `workers` below the switch.
            if (auto ready = service.HandleIfReady(request)) {
                co_return std::move(*ready);
            }
            break;
        case RouteCost::Password: {
            // Counting first and testing afterwards keeps two sessions from both taking the last
            // place. With a maximum of 2, the third request sees 3, steps back to 2 and is told
            // the service is busy.
            if (++passwordWaiting > options.maxPasswordWaiting) {
                --passwordWaiting;
                co_return AccountBusy();
            }
            // A client that left while its request waited costs no hash.
            ServiceResponse answer = co_await asio::co_spawn(
                passwordWorkers,
                [&]() -> asio::awaitable<ServiceResponse> {
                    co_return PeerClosed(socket) ? AccountBusy() : service.Handle(request);
                },
                asio::use_awaitable);
            --passwordWaiting;
            co_return answer;
        }
        }
        // The pool does the blocking work, and the coroutine then goes on under the session's own
        // executor.
        co_return co_await asio::co_spawn(
            workers, [&]() -> asio::awaitable<ServiceResponse> { co_return service.Handle(request); },
            asio::use_awaitable);
    }

    // Handles one connection from start to end, one request for each turn of the loop. A break
    // leaves for the shared ending below, where the sending side is shut down and the connection
    // is counted off.
    asio::awaitable<void> Session(tcp::socket socket) {
        boost::system::error_code ec;
        const auto endpoint = socket.remote_endpoint(ec);
        const asio::ip::address peerAddress = ec ? asio::ip::address() : endpoint.address();
        const std::string peer = ec ? std::string("unknown") : peerAddress.to_string();
        beast::tcp_stream stream(std::move(socket));
        // Lives outside the loop because a read may take in the start of the next request, which
        // the following turn then finds here.
        beast::flat_buffer buffer;
        const auto readTimeout = std::chrono::seconds(options.headerTimeoutSeconds);
        bool bodyLeftUnread = false;
        while (!stopping) {
            // A parser reads a single message, so each turn needs a new one.
            http::request_parser<http::string_body> parser;
            parser.header_limit(maxHeaderBytes);
            // The largest body any route takes, until the header tells the route.
            const std::size_t largestBody = std::max(options.maxBodyBytes, protocol::maxSavedGameRequestBytes);
            parser.body_limit(largestBody);
            std::size_t bodyLimit = largestBody;
            // The header first, within its time; then the body, within the same time again.
            stream.expires_after(readTimeout);
            co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            // body_limit can come up while only the header is read, when the announced length
            // exceeds even the largest limit. The header is known by then, so the route's own
            // limit is still worked out for the answer.
            if (!ec || ec == http::error::body_limit) {
                const auto& header = parser.get();
                bodyLimit = AccountBodyLimit(std::string(header.method_string()), std::string(header.target()),
                                             options.maxBodyBytes);
                // A body announced as too large is refused before any of it is read: with a limit
                // of 8192, a Content-Length of 9000 ends here.
                if (parser.is_header_done() && parser.content_length() && *parser.content_length() > bodyLimit) {
                    ec = http::error::body_limit;
                }
            }
            if (!ec && !parser.is_done()) {
                // A chunked body announces no length, so the route's limit is handed to the parser
                // and checked as the chunks arrive.
                parser.body_limit(bodyLimit);
                // A client that waits to be told the body is wanted (curl does for large ones)
                // is told at once rather than after its own wait.
                if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                    http::response<http::empty_body> goOn{http::status::continue_, 11};
                    stream.expires_after(writeTimeout);
                    co_await http::async_write(stream, goOn, asio::redirect_error(asio::use_awaitable, ec));
                }
            }
            if (!ec && !parser.is_done()) {
                stream.expires_after(readTimeout);
                co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            }
            // Taken after the reading, so the time in the log covers the work and the writing but
            // not a slow upload.
            const auto began = std::chrono::steady_clock::now();
            const std::string readTarget(parser.get().target());
            // rfind with position 0 tests for a prefix. Account paths get their refusal from
            // AccountBodyTooLarge instead of the plain text used for the others.
            if (ec == http::error::body_limit && readTarget.rfind(accountApiPath, 0) == 0) {
                co_await WriteClosing(stream, AccountBodyTooLarge(bodyLimit), peer,
                                      std::string(parser.get().method_string()), readTarget, began);
                bodyLeftUnread = true;
                break;
            }
            if (ec == http::error::body_limit) {
                co_await WriteRefusal(stream, http::status::payload_too_large,
                                      "the request body is larger than " + std::to_string(bodyLimit) +
                                          " bytes, nothing was stored",
                                      peer, began);
                // Makes the end of the session drain the socket before it is closed.
                bodyLeftUnread = true;
                break;
            }
            if (ec == http::error::header_limit) {
                co_await WriteRefusal(stream, http::status::request_header_fields_too_large,
                                      "the request header is too large", peer, began);
                break;
            }
            // Comparing categories picks out the parser's own errors; timeouts and socket errors
            // belong to others and fall through to the silent break. The two exceptions are the
            // parser's words for a client that closed, between requests or in the middle of one.
            if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
                ec != http::error::end_of_stream && ec != http::error::partial_message) {
                co_await WriteRefusal(stream, http::status::bad_request, "the request is not valid HTTP", peer,
                                      began);
                break;
            }
            if (ec) {
                // Closed, reset, or too slow (a timeout): nothing to answer.
                break;
            }
            // Raised only after the request is complete, and lowered after the answer is written
            // or has failed, so that Drain covers both the work and the writing.
            ++inFlight;
            http::request<http::string_body>& request = parser.get();
            const std::string method(request.method_string());
            const std::string target(request.target());
            const bool head = request.method() == http::verb::head;
            std::string client = peer;
            // With no trusted proxy the forwarded header is not read at all, and the client is the
            // address of the connection. Otherwise ClientOf decides from both.
            if (!options.trustedProxies.Empty()) {
                const auto forwarded = request.find("X-Forwarded-For");
                client = options.trustedProxies.ClientOf(
                    peerAddress, forwarded == request.end() ? std::string_view() : std::string_view(forwarded->value().data(), forwarded->value().size()));
            }
            const auto authorization = request.find(http::field::authorization);
            // The body is moved out of the parsed request, which is used afterwards only for its
            // version and keep-alive flag.
            const ServiceRequest serviceRequest{
                method, target, std::move(request.body()), client,
                authorization == request.end() ? std::string() : std::string(authorization->value())};
            ServiceResponse answer = co_await Answer(serviceRequest, stream.socket());
            // A shared document (a cached board) is written from where it lies, without a copy.
            http::response<http::span_body<const char>> response{static_cast<http::status>(answer.status),
                                                                 request.version()};
            response.set(http::field::server, "tessmoor-server");
            response.set(http::field::content_type, answer.contentType);
            response.set("X-Content-Type-Options", "nosniff");
            // set replaces a field of the same name, so a header from the service wins over the
            // fixed ones above.
            for (const auto& [name, value] : answer.headers) {
                response.set(name, value);
            }
            const std::string& body = answer.Body();
            // The span only points into the answer's text, so `answer` must outlive the write; it
            // lives until the end of this turn.
            response.body() = boost::beast::span<const char>(body.data(), body.size());
            // A stop that began while the request was worked on closes the connection after this
            // answer.
            response.keep_alive(request.keep_alive() && !stopping);
            response.prepare_payload();
            stream.expires_after(writeTimeout);
            if (head) {
                // The length a GET would have, and no body: the next response on the
                // connection must start where this header ends.
                http::response_serializer<http::span_body<const char>> serializer(response);
                co_await http::async_write_header(stream, serializer, asio::redirect_error(asio::use_awaitable, ec));
            } else {
                co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
            }
            --inFlight;
            // A HEAD answer is logged with 0 bytes, as its body is not sent.
            LogLine(client, method, target, answer.status, head ? 0 : body.size(), began);
            if (ec || !response.keep_alive()) {
                break;
            }
        }
        // Ends the sending side first, so the client sees the end of the answer while its
        // remaining bytes can still be read.
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (bodyLeftUnread) {
            co_await DrainBeforeClose(stream);
        }
        // Must be reached on each way out of the loop, or the cap in Accept would fill up with
        // sessions that are gone.
        --connections;
    }

    // A body refused as too large is still on its way in. Closing a socket with unread data
    // resets the connection, and the reset can reach the client before it has read the refusal,
    // so that it sees a broken connection instead of the answer. The rest is read and thrown
    // away first, for at most two seconds and a few megabytes, until the client closes.
    asio::awaitable<void> DrainBeforeClose(beast::tcp_stream& stream) {
        constexpr std::size_t kMostDrained = 8 * 1024 * 1024;
        std::array<char, 16 * 1024> scrap{};
        std::size_t drained = 0;
        boost::system::error_code ec;
        // Set once before the loop, so the two seconds hold for the whole drain and not for each
        // read. A timeout arrives as an error in `ec` and ends it.
        stream.expires_after(std::chrono::seconds(2));
        while (!ec && drained < kMostDrained) {
            drained += co_await stream.async_read_some(asio::buffer(scrap), asio::redirect_error(asio::use_awaitable, ec));
        }
    }

    asio::awaitable<void> Accept() {
        while (!stopping) {
            boost::system::error_code ec;
            // Each connection gets a strand of its own: its reads, writes and timers then do not
            // run at the same time on two network threads.
            tcp::socket socket = co_await acceptor.async_accept(
                asio::make_strand(ioc), asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                if (stopping || ec == asio::error::operation_aborted) {
                    co_return;
                }
                // Out of descriptors and the like: wait a little rather than spin.
                asio::steady_timer pause(ioc, std::chrono::milliseconds(50));
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            auto executor = socket.get_executor();
            // Only this coroutine raises the two counters, so nothing can slip in between a test
            // and its increase.
            if (connections.load() >= options.maxConnections) {
                if (refusals.load() < maxRefusalsInFlight) {
                    ++refusals;
                    asio::co_spawn(executor, Refuse(std::move(socket)), asio::detached);
                }
                // Past both limits the socket was not moved anywhere, and leaving this scope
                // closes it.
                continue;
            }
            // Counted before the session starts running, so the next accept already sees it.
            ++connections;
            asio::co_spawn(executor, Session(std::move(socket)), asio::detached);
        }
    }

    // Polls every 10 milliseconds until the requests in progress are done or the grace time is
    // over, then stops the io_context. That is what lets the run calls in HttpServer::Run return;
    // sessions still open do not resume.
    asio::awaitable<void> Drain() {
        const auto deadline = std::chrono::steady_clock::now() + stopGrace;
        asio::steady_timer timer(ioc);
        while (inFlight > 0 && std::chrono::steady_clock::now() < deadline) {
            timer.expires_after(std::chrono::milliseconds(10));
            boost::system::error_code ec;
            co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        }
        ioc.stop();
    }

    void BeginStop() {
        // exchange lets only the first caller through, so a second signal or a later Stop starts
        // no second drain.
        if (stopping.exchange(true)) {
            return;
        }
        boost::system::error_code ec;
        // Ends the accept that is waiting; Accept then sees `stopping` and returns.
        acceptor.close(ec);
        asio::co_spawn(ioc, Drain(), asio::detached);
    }

    // One wait answers one signal, so the handler arms the next itself. An error means the wait
    // was cancelled, and the chain ends there. `hangUp` is held by reference and must outlive the
    // wait.
    void WaitForHangUp(asio::signal_set& hangUp) {
        hangUp.async_wait([this, &hangUp](const boost::system::error_code& ec, int) {
            if (ec) {
                return;
            }
            if (!ReopenLog()) {
                std::fprintf(stderr, "tessmoor-server: cannot open the access log \"%s\" again; it goes on in the "
                                     "old file\n",
                             options.accessLog.c_str());
            }
            WaitForHangUp(hangUp);
        });
    }

    bool ReopenLog() {
        if (options.accessLog.empty() || options.accessLog == "-") {
            return true;
        }
        // The new file is opened before the old one is closed, so a failure leaves logging as it
        // was. After a log rotation has renamed the old file, this creates one under the
        // configured name.
        std::FILE* reopened = OpenLog();
        if (reopened == nullptr) {
            return false;
        }
        std::lock_guard lock(logMutex);
        if (accessLog != nullptr) {
            std::fclose(accessLog);
        }
        accessLog = reopened;
        return true;
    }
};

// Binds and listens at once, so a port in use is reported here as an exception, and clients can
// already queue before Run accepts them.
HttpServer::HttpServer(Service& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {
    const std::string where = Endpoint(impl_->options.host, impl_->options.port);
    boost::system::error_code ec;
    // make_address takes numeric addresses only and looks up no names, so "localhost" is refused.
    const auto address = asio::ip::make_address(impl_->options.host, ec);
    if (ec) {
        throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
    }
    const tcp::endpoint endpoint(address, impl_->options.port);
    // Holds `ec` by reference and so sees the result of the step just made; it must be called
    // before the next step overwrites it.
    auto check = [&](const char* step) {
        if (ec) {
            throw std::runtime_error("cannot listen on " + where + " (" + step + "): " + ec.message());
        }
    };
    impl_->acceptor.open(endpoint.protocol(), ec);
    check("socket");
    // Must come before bind. It allows a restart to take the port while old connections on it are
    // still in TIME_WAIT.
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    check("socket option");
    impl_->acceptor.bind(endpoint, ec);
    check("bind");
    impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    check("listen");
    impl_->accessLog = impl_->OpenLog();
    // Null is right when logging is off, so only a configured log that failed to open is an error.
    if (!impl_->options.accessLog.empty() && impl_->accessLog == nullptr) {
        throw std::runtime_error("cannot open the access log \"" + impl_->options.accessLog + "\"");
    }
}

HttpServer::~HttpServer() {
    if (impl_->accessLog != nullptr && impl_->accessLog != stdout) {
        std::fclose(impl_->accessLog);
    }
}

uint16_t HttpServer::Port() const {
    // Asks the socket rather than the options: with port 0 the system chose the number. After a
    // stop has closed the acceptor, this call throws.
    return impl_->acceptor.local_endpoint().port();
}

int HttpServer::OpenConnections() const {
    return impl_->connections.load();
}

bool HttpServer::ReopenAccessLog() {
    return impl_->ReopenLog();
}

// Blocks until a stop, by signal or through Stop, has drained the requests. The signal sets are
// locals, so the handlers registered on them depend on this call still running.
void HttpServer::Run(bool handleSignals) {
    asio::signal_set signals(impl_->ioc);
    asio::signal_set hangUp(impl_->ioc);
    if (handleSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([this](const boost::system::error_code& ec, int) {
            if (!ec) {
                impl_->BeginStop();
            }
        });
        hangUp.add(SIGHUP);
        impl_->WaitForHangUp(hangUp);
    }
    // Started before any thread calls run, which would return immediately if the io_context had no
    // work.
    asio::co_spawn(impl_->ioc, impl_->Accept(), asio::detached);
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread serves as well: with 4 threads, 3 are started here.
    for (int i = 1; i < impl_->options.threads; ++i) {
        threads.emplace_back([this] { impl_->ioc.run(); });
    }
    impl_->ioc.run();
    for (std::thread& t : threads) {
        t.join();
    }
    // Work still in the pools uses the service and the suspended sessions, so it is finished
    // before Run returns and the caller may destroy either.
    impl_->workers.join();
    impl_->healthWorkers.join();
    impl_->passwordWorkers.join();
}

void HttpServer::Stop() {
    // Posted rather than called, so that it can come from another thread and the stop itself
    // starts on a network thread. It returns without waiting; Run returning marks the end.
    asio::post(impl_->ioc, [this] { impl_->BeginStop(); });
}

} // namespace tessmoor::server
