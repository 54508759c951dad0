// The HTTP layer against clients that misbehave: HEAD answers without a body, a cap on open
// connections with a clear refusal, and a time limit on a request header however slowly it
// trickles in. Raw sockets, so that exactly the bytes on the wire are seen.
#include "ServerFixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessmoor::server::test {
namespace {

class RawConnection {
public:
    explicit RawConnection(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval wait{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) const {
        EXPECT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Everything until the server closes (or 5 s pass without a byte).
    std::string ReadToClose() const {
        std::string all;
        char chunk[4096];
        while (true) {
            const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            all.append(chunk, static_cast<std::size_t>(got));
        }
        return all;
    }
    // True when the server closed the connection within `limit`.
    bool ClosedWithin(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char chunk[256];
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class HttpLimitsTest : public ::testing::Test {
protected:
    void Start(HttpOptions http) {
        ServiceOptions options;
        options.rateLimitPerMinute = 0;
        server = std::make_unique<RunningServer>(*storage.store, options, http);
    }
    TestStore storage{StoreKind::Sqlite};
    std::unique_ptr<RunningServer> server;
};

TEST_F(HttpLimitsTest, HeadAnswersCarryTheLengthButNoBodySoTheNextAnswerStaysInStep) {
    Start({});
    RawConnection connection(server->Port());
    ASSERT_TRUE(connection.Connected());
    connection.Send("HEAD /time.php HTTP/1.1\r\nHost: x\r\n\r\n"
                    "HEAD /Tessmoor/WeeklyChallenge/ HTTP/1.1\r\nHost: x\r\n\r\n"
                    "GET /time.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string wire = connection.ReadToClose();
    const auto firstEnd = wire.find("\r\n\r\n");
    ASSERT_NE(firstEnd, std::string::npos) << wire;
    EXPECT_NE(wire.substr(0, firstEnd).find("Content-Length: 14"), std::string::npos) << wire;
    const std::string rest = wire.substr(firstEnd + 4);
    ASSERT_EQ(rest.rfind("HTTP/1.1 200", 0), 0u) << "bytes after the HEAD answer's header: " << rest;
    const auto secondEnd = rest.find("\r\n\r\n");
    ASSERT_NE(secondEnd, std::string::npos);
    const std::string last = rest.substr(secondEnd + 4);
    ASSERT_EQ(last.rfind("HTTP/1.1 200", 0), 0u) << "bytes after the second HEAD answer's header: " << last;
    // Only the GET has a body: the 14 digits of the time.
    const auto lastEnd = last.find("\r\n\r\n");
    ASSERT_NE(lastEnd, std::string::npos);
    EXPECT_EQ(last.size() - lastEnd - 4, 14u) << last;
}

TEST_F(HttpLimitsTest, ConnectionsOverTheCapAreToldSoAndClosedAndServedAgainWhenThereIsRoom) {
    HttpOptions http;
    http.maxConnections = 2;
    Start(http);
    auto idle1 = std::make_unique<RawConnection>(server->Port());
    RawConnection idle2(server->Port());
    ASSERT_TRUE(idle1->Connected() && idle2.Connected());
    // Both are counted once the server has taken them.
    for (int i = 0; i < 200 && server->OpenConnections() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server->OpenConnections(), 2);
    RawConnection third(server->Port());
    third.Send("GET /time.php HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string refusal = third.ReadToClose();
    EXPECT_EQ(refusal.rfind("HTTP/1.1 503", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("too many open connections"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Retry-After"), std::string::npos) << refusal;

    idle1.reset();
    HttpAnswer answer;
    for (int i = 0; i < 200 && answer.status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        answer = HttpGet(server->Url("/time.php"));
    }
    EXPECT_EQ(answer.status, 200);
}

TEST_F(HttpLimitsTest, AHeaderThatTricklesInIsCutOffAtTheHeaderTimeout) {
    HttpOptions http;
    http.headerTimeoutSeconds = 1;
    Start(http);
    RawConnection slow(server->Port());
    ASSERT_TRUE(slow.Connected());
    const auto began = std::chrono::steady_clock::now();
    slow.Send("GET /time.php HTTP/1.1\r\nHost: x\r\n");
    bool closed = false;
    // A line every 200 ms keeps the connection busy but never ends the header.
    for (int i = 0; i < 15 && !closed; ++i) {
        closed = slow.ClosedWithin(std::chrono::milliseconds(200));
        if (!closed) {
            slow.Send("X-Slow: " + std::to_string(i) + "\r\n");
        }
    }
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_TRUE(closed) << "the trickling header was not cut off within 3 s";
    EXPECT_GE(took, std::chrono::milliseconds(900));
    // An idle connection is closed after the same time, and a prompt client is served.
    RawConnection idle(server->Port());
    EXPECT_TRUE(idle.ClosedWithin(std::chrono::milliseconds(3000)));
    EXPECT_EQ(HttpGet(server->Url("/time.php")).status, 200);
}

TEST_F(HttpLimitsTest, ABodyRefusedAsTooLargeIsAnsweredWhileItStillArrives) {
    Start({});
    RawConnection raw(server->Port());
    ASSERT_TRUE(raw.Connected());
    // The header announces a body over every limit, and the client goes on sending it without
    // reading, as a client does that does not wait to be told to go on. The server refuses at
    // the header; the refusal must still reach the client, not a reset of the connection.
    raw.Send("POST /api/accounts HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "Content-Length: 4000000\r\n\r\n");
    raw.Send(std::string(256 * 1024, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    raw.Send(std::string(64 * 1024, 'x'));
    const std::string answer = raw.ReadToClose();
    EXPECT_EQ(answer.rfind("HTTP/1.1 413 ", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("too_large"), std::string::npos) << answer.substr(0, 400);
}

} // namespace
} // namespace tessmoor::server::test
