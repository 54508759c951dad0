#include "HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace tessmoor::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t maxHeaderBytes = 8 * 1024;
constexpr auto idleTimeout = std::chrono::seconds(30);
// How long a stop waits for requests in progress.
constexpr auto stopGrace = std::chrono::seconds(10);

// Control characters out of a request's target, so that one log line stays one line.
std::string Printable(std::string_view text) {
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
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace

struct HttpServer::Impl {
    Impl(Service& s, HttpOptions o)
        : service(s), options(std::move(o)), workers(static_cast<std::size_t>(options.workers)),
          acceptor(ioc) {}

    Service& service;
    HttpOptions options;
    asio::io_context ioc;
    // The service's work, which may wait for the disk, runs here, so that the network
    // threads keep serving other connections meanwhile.
    asio::thread_pool workers;
    tcp::acceptor acceptor;
    std::atomic<int> inFlight{0};
    std::atomic<bool> stopping{false};
    std::mutex logMutex;

    void LogLine(const std::string& peer, std::string_view method, std::string_view target, unsigned status,
                 std::size_t bytes, std::chrono::steady_clock::time_point began) {
        if (options.accessLog == nullptr) {
            return;
        }
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
                .count();
        const std::string line = UtcStamp() + " " + peer + " \"" + Printable(method) + " " +
                                 Printable(target) + "\" " + std::to_string(status) + " " +
                                 std::to_string(bytes) + " " + std::to_string(micros) + "us\n";
        std::lock_guard lock(logMutex);
        std::fputs(line.c_str(), options.accessLog);
        std::fflush(options.accessLog);
    }

    asio::awaitable<void> WriteRefusal(beast::tcp_stream& stream, http::status status,
                                       const std::string& text, const std::string& peer,
                                       std::chrono::steady_clock::time_point began) {
        http::response<http::string_body> response{status, 11};
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = "ERROR: " + text + "\n";
        response.keep_alive(false);
        response.prepare_payload();
        boost::system::error_code ec;
        co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
        LogLine(peer, "-", "-", static_cast<unsigned>(status), response.body().size(), began);
    }

    asio::awaitable<void> Session(tcp::socket socket) {
        boost::system::error_code ec;
        const auto endpoint = socket.remote_endpoint(ec);
        const std::string peer = ec ? std::string("unknown") : endpoint.address().to_string();
        beast::tcp_stream stream(std::move(socket));
        beast::flat_buffer buffer;
        while (!stopping) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(maxHeaderBytes);
            parser.body_limit(options.maxBodyBytes);
            stream.expires_after(idleTimeout);
            co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            const auto began = std::chrono::steady_clock::now();
            if (ec == http::error::body_limit) {
                co_await WriteRefusal(stream, http::status::payload_too_large,
                                      "the request body is larger than " +
                                          std::to_string(options.maxBodyBytes) + " bytes, nothing was stored",
                                      peer, began);
                break;
            }
            if (ec == http::error::header_limit) {
                co_await WriteRefusal(stream, http::status::request_header_fields_too_large,
                                      "the request header is too large", peer, began);
                break;
            }
            if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
                ec != http::error::end_of_stream && ec != http::error::partial_message) {
                co_await WriteRefusal(stream, http::status::bad_request, "the request is not valid HTTP",
                                      peer, began);
                break;
            }
            if (ec) {
                break;
            }
            ++inFlight;
            http::request<http::string_body>& request = parser.get();
            const std::string method(request.method_string());
            const std::string target(request.target());
            ServiceRequest serviceRequest{method, target, std::move(request.body()), peer};
            ServiceResponse answer = co_await asio::co_spawn(
                workers,
                [&]() -> asio::awaitable<ServiceResponse> { co_return service.Handle(serviceRequest); },
                asio::use_awaitable);
            // A shared document (a cached board) is written from where it lies, without a copy.
            http::response<http::span_body<const char>> response{static_cast<http::status>(answer.status),
                                                                 request.version()};
            response.set(http::field::server, "tessmoor-server");
            response.set(http::field::content_type, answer.contentType);
            response.set("X-Content-Type-Options", "nosniff");
            for (const auto& [name, value] : answer.headers) {
                response.set(name, value);
            }
            const std::string& body = answer.Body();
            response.body() = boost::beast::span<const char>(body.data(), body.size());
            response.keep_alive(request.keep_alive() && !stopping);
            response.prepare_payload();
            co_await http::async_write(stream, response, asio::redirect_error(asio::use_awaitable, ec));
            --inFlight;
            LogLine(peer, method, target, answer.status, body.size(), began);
            if (ec || !response.keep_alive()) {
                break;
            }
        }
        stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    asio::awaitable<void> Accept() {
        while (!stopping) {
            boost::system::error_code ec;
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
            asio::co_spawn(executor, Session(std::move(socket)), asio::detached);
        }
    }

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
        if (stopping.exchange(true)) {
            return;
        }
        boost::system::error_code ec;
        acceptor.close(ec);
        asio::co_spawn(ioc, Drain(), asio::detached);
    }
};

HttpServer::HttpServer(Service& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {
    const tcp::endpoint endpoint(asio::ip::make_address(impl_->options.host), impl_->options.port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen(asio::socket_base::max_listen_connections);
}

HttpServer::~HttpServer() = default;

uint16_t HttpServer::Port() const {
    return impl_->acceptor.local_endpoint().port();
}

void HttpServer::Run(bool handleSignals) {
    asio::signal_set signals(impl_->ioc);
    if (handleSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([this](const boost::system::error_code& ec, int) {
            if (!ec) {
                impl_->BeginStop();
            }
        });
    }
    asio::co_spawn(impl_->ioc, impl_->Accept(), asio::detached);
    std::vector<std::thread> threads;
    for (int i = 1; i < impl_->options.threads; ++i) {
        threads.emplace_back([this] { impl_->ioc.run(); });
    }
    impl_->ioc.run();
    for (std::thread& t : threads) {
        t.join();
    }
    impl_->workers.join();
}

void HttpServer::Stop() {
    asio::post(impl_->ioc, [this] { impl_->BeginStop(); });
}

} // namespace tessmoor::server
