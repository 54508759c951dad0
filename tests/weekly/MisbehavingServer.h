#pragma once
// A loopback HTTP server that answers every request with one fixed body, in the ways a real
// service fails: at once, only after a delay, or cut off in the middle of the answer. The
// health check is answered at once, so that the client gets as far as the bad answer.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessmoor {

class MisbehavingServer {
public:
    enum class Way { Answer, Slow, CloseMidAnswer };

    MisbehavingServer(std::string body, Way way, std::chrono::milliseconds delay = std::chrono::milliseconds(0))
        : body_(std::move(body)), way_(way), delay_(delay) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~MisbehavingServer() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void Serve() {
        while (!stop_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // A form post's body follows its head; it is not needed.
            const bool health = request.rfind("GET /health", 0) == 0;
            if (!health && way_ == Way::Slow)
                std::this_thread::sleep_for(delay_);
            const std::string body = health ? std::string("OK") : body_;
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                 "Content-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n";
            if (!health && way_ == Way::CloseMidAnswer)
                answer += body.substr(0, body.size() / 2);
            else
                answer += body;
            for (std::size_t sent = 0; sent < answer.size();) {
                const ssize_t n = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
            close(client);
        }
    }

    std::string body_;
    Way way_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace tessmoor
