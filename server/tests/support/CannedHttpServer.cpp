/*
 * Answers HTTP requests on a loopback port from a fixed map of targets, one connection at a time
 * on a single background thread. The constructor fills the map before it starts the thread and
 * nothing changes it afterwards, so the thread reads it without a lock. Each connection gets one
 * answer and is closed.
 */
#include "CannedHttpServer.h"

#include <atomic>
#include <boost/asio.hpp>
#include <thread>
#include <utility>
#include <vector>

namespace tessmoor::server::test {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct CannedHttpServer::Impl {
    std::map<std::string, CannedAnswer> answers;
    asio::io_context ioc;
    // Port 0 lets the system pick a free port, which BaseUrl reads back. The acceptor is built
    // from ioc and so must be declared after it.
    tcp::acceptor acceptor{ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::thread thread;
    std::atomic<bool> stopping{false};

    void Serve() {
        while (true) {
            boost::system::error_code ec;
            tcp::socket socket(ioc);
            acceptor.accept(socket, ec);
            if (ec || stopping)
                return;
            asio::streambuf buffer;
            asio::read_until(socket, buffer, "\r\n\r\n", ec);
            if (ec)
                continue;
            std::istream head(&buffer);
            std::string method, target;
            head >> method >> target;
            std::string rest(std::istreambuf_iterator<char>(head), {});
            // Reads the rest of a form body so that the client sees a clean exchange.
            const auto length = rest.find("Content-Length: ");
            if (length != std::string::npos) {
                // 16 is the length of "Content-Length: ". The first read may already have brought
                // part of the body: with 10 bytes expected and 4 after the blank line, 6 are still
                // to be read.
                const std::size_t expected = std::stoul(rest.substr(length + 16));
                const std::size_t have = rest.size() - rest.find("\r\n\r\n") - 4;
                if (expected > have) {
                    std::vector<char> body(expected - have);
                    asio::read(socket, asio::buffer(body), ec);
                }
            }
            // The whole target is the key, a query string included.
            const auto it = answers.find(target);
            const CannedAnswer answer = it == answers.end() ? CannedAnswer{404, "not here", ""} : it->second;
            const std::string response = "HTTP/1.1 " + std::to_string(answer.status) +
                                         " Canned\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                         "\r\nConnection: close\r\n" + answer.headers + "\r\n" + answer.body;
            asio::write(socket, asio::buffer(response), ec);
            socket.shutdown(tcp::socket::shutdown_both, ec);
        }
    }
};

CannedHttpServer::CannedHttpServer(std::map<std::string, CannedAnswer> answers)
    : impl_(std::make_unique<Impl>()) {
    impl_->answers = std::move(answers);
    impl_->thread = std::thread([this] { impl_->Serve(); });
}

CannedHttpServer::~CannedHttpServer() {
    // Wakes the blocking accept with a last connection that it takes as the sign to end.
    impl_->stopping = true;
    boost::system::error_code ec;
    tcp::socket poke(impl_->ioc);
    poke.connect(impl_->acceptor.local_endpoint(), ec);
    impl_->thread.join();
    poke.close(ec);
}

std::string CannedHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port());
}

} // namespace tessmoor::server::test
