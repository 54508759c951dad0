// The server program as an operator runs it: durable uploads across a SIGKILL, and a clean
// stop on SIGTERM.
#include "ServerFixture.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace tessmoor::server::test {
namespace {

// A tessmoor-server child process on a free loopback port.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& db) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(TESSMOOR_SERVER_PATH, TESSMOOR_SERVER_PATH, "--listen", "127.0.0.1:0", "--db", db.c_str(),
                  "--rate-limit", "0", "--access-log", "off", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output_ = fdopen(out[0], "r");
        char line[256];
        if (std::fgets(line, sizeof line, output_) != nullptr) {
            const std::string text = line;
            const auto colon = text.find("127.0.0.1:");
            if (colon != std::string::npos) {
                port_ = std::stoi(text.substr(colon + 10));
            }
        }
    }
    ~ServerProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (output_ != nullptr)
            std::fclose(output_);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Port() const { return port_; }
    void Signal(int signal) const { kill(pid_, signal); }
    // The wait status of the ended process.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }
    std::string RestOfOutput() {
        std::string text;
        char line[256];
        while (std::fgets(line, sizeof line, output_) != nullptr)
            text += line;
        return text;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool reaped_ = false;
    std::FILE* output_ = nullptr;
};

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("tessmoor-process-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        db = "sqlite:" + (folder / "store.sqlite3").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    std::string db;
};

TEST_F(ProcessTest, NoUploadAnsweredResultOkIsLostWhenTheServerIsKilled) {
    std::set<std::string> acknowledged;
    {
        ServerProcess server(db);
        ASSERT_GT(server.Port(), 0);
        HttpAnswer id = HttpGet(server.Url("/id/getID.php"));
        ASSERT_EQ(id.status, 200);
        const std::string userid = id.body;
        const std::string secret = id.headers["x-player-secret"];

        std::mutex mutex;
        std::atomic<bool> killed{false};
        std::vector<std::thread> uploaders;
        for (int t = 0; t < 6; ++t) {
            uploaders.emplace_back([&, t] {
                for (int i = 0; !killed || i == 0; ++i) {
                    const std::string score = std::to_string(t * 100000 + i);
                    const HttpAnswer answer =
                        HttpPost(server.Url(dailyUpload), FormBody({{"action", "update"},
                                                                    {"username", "Load" + std::to_string(t)},
                                                                    {"userid", userid},
                                                                    {"score", score},
                                                                    {"weekdayIndex", "4"},
                                                                    {"date", "2024-1-8"},
                                                                    {"usersecret", secret}}));
                    if (answer.status == 0)
                        return;
                    if (answer.body.find("RESULT_OK") != std::string::npos) {
                        std::lock_guard lock(mutex);
                        acknowledged.insert(score);
                    }
                }
            });
        }
        // Kill in the middle of the load, once a fair number of uploads went through.
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 200)
                break;
        }
        server.Signal(SIGKILL);
        killed = true;
        EXPECT_TRUE(WIFSIGNALED(server.Wait()));
        for (auto& t : uploaders)
            t.join();
    }
    ASSERT_GE(acknowledged.size(), 200u);

    ServerProcess restarted(db);
    ASSERT_GT(restarted.Port(), 0);
    const HttpAnswer board = HttpPost(restarted.Url(dailyDownload), "action=get&date=2024-1-8");
    ASSERT_EQ(board.status, 200);
    std::set<std::string> stored;
    const nlohmann::json document = nlohmann::json::parse(board.body);
    for (const auto& entry : document.at("weeklyChallengeHighscoreData")) {
        stored.insert(entry.at("score").get<std::string>());
    }
    std::size_t lost = 0;
    for (const std::string& score : acknowledged) {
        lost += stored.count(score) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged uploads";
    // What was stored but not acknowledged is allowed (the answer was lost with the process).
    EXPECT_GE(stored.size(), acknowledged.size());
}

TEST_F(ProcessTest, SigtermStopsCleanlyAndKeepsTheData) {
    ServerProcess server(db);
    ASSERT_GT(server.Port(), 0);
    ASSERT_EQ(HttpGet(server.Url("/health")).status, 200);
    ASSERT_EQ(HttpGet(server.Url("/id/getID.php")).status, 200);
    server.Signal(SIGTERM);
    const int status = server.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(server.RestOfOutput().find("tessmoor-server stopped"), std::string::npos);
    EXPECT_EQ(OpenStore(db)->Counts().players, 1);
}

TEST_F(ProcessTest, BadSettingsEndWithAClearMessage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--listen", "nowhere"},
                                                 {"--db", "mysql://x"},
                                                 {"--rate-limit", "-3"},
                                                 {"--bogus", "1"}}) {
        std::string command = std::string(TESSMOOR_SERVER_PATH);
        for (const std::string& a : args)
            command += " '" + a + "'";
        command += " 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        const int status = pclose(pipe);
        EXPECT_NE(WEXITSTATUS(status), 0) << command;
        EXPECT_NE(output.find("tessmoor-server: "), std::string::npos) << output;
    }
}

} // namespace
} // namespace tessmoor::server::test
