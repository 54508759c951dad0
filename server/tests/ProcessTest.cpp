// The server program as an operator runs it: durable uploads across a SIGKILL, and a clean
// stop on SIGTERM.
#include "ServerFixture.h"
#include "WeeklyReplay.h"
#include "sim/WeeklyReplay.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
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
    // Starts the child and returns once its first line of output has been read, so a test can send
    // requests straight away. Port 0 lets the system choose a free port, which is then learned
    // from that line. When the child ends without printing an address, the port stays 0, which is
    // why the tests assert Port() > 0 before anything else.
    explicit ServerProcess(const std::string& db, std::vector<std::string> extra = {}) {
        // The uploads of these tests are older clients' ones, without a day ticket.
        std::vector<std::string> args = {TESSMOOR_SERVER_PATH, "--listen", "127.0.0.1:0", "--db", db, "--rate-limit",
                                         "0", "--access-log", "off", "--allow-unchecked-scores", "on"};
        // The extra flags follow the fixed ones, so a test can give a setting a second time. The
        // access log test does: its file path comes after the "off" above and has to win.
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers lead into the strings of args, which must not change or go away before
        // execv. The list is built before the fork so that the child has nothing left to do but
        // rearrange descriptors and start the program. execv needs the null pointer at the end to
        // know where the arguments stop.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            // Only standard output goes into the pipe; errors still go where the test's own errors
            // go. Once the copy is made both original pipe descriptors are closed, so the server
            // does not inherit them.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv(TESSMOOR_SERVER_PATH, argv.data());
            // Reached only when execv fails. _exit leaves out the exit handlers and buffered
            // output copied from the test process, which would otherwise run or appear twice.
            _exit(127);
        }
        // The parent must give up its own write end, or reading would never meet the end of the
        // output, even after the server is gone.
        close(out[1]);
        output_ = fdopen(out[0], "r");
        char line[256];
        // This blocks until the server has printed a line or closed its output.
        if (std::fgets(line, sizeof line, output_) != nullptr) {
            const std::string text = line;
            const auto colon = text.find("127.0.0.1:");
            if (colon != std::string::npos) {
                port_ = std::stoi(text.substr(colon + 10));
            }
        }
    }
    // A test may return early from a failed assertion, so a server that was not waited for is
    // killed and reaped here. Otherwise it would outlive the test and keep its store open.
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
    pid_t Pid() const { return pid_; }
    void Signal(int signal) const { kill(pid_, signal); }
    // Signal 0 only asks whether the process exists, and an ended child still exists until it is
    // waited for. So waitpid has to report 0 as well, meaning that the child has not changed
    // state.
    bool Running() const { return kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The wait status of the ended process.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Keeps the destructor from signalling a process number that the system may have given to
        // another process since.
        reaped_ = true;
        return status;
    }
    // Reads up to the end of the output, so it is meant for after Wait(); on a serving process it
    // would block. The line with the address was already taken by the constructor and is not part
    // of the result.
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
        // The process number keeps test programs that run side by side out of each other's
        // folders. Tests within one program use the same name in turn, which works because
        // TearDown removes the folder after each. By then the servers local to the test body have
        // been destroyed.
        folder = std::filesystem::temp_directory_path() / ("tessmoor-process-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        db = "sqlite:" + (folder / "store.sqlite3").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    std::string db;
};

// Six threads upload while the server is killed, and each score that was answered RESULT_OK must
// be on the board of a second server started on the same file. The scores serve as the identity of
// an upload, so the check also counts on the board listing each upload and not just a player's
// best.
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
                    // Each thread has its own range, so no two uploads share a score: thread 2
                    // sends 200000, 200001 and so on. A repeated score would collapse in the sets
                    // and could hide a lost upload.
                    const std::string score = std::to_string(t * 100000 + i);
                    const HttpAnswer answer =
                        HttpPost(server.Url(dailyUpload), FormBody({{"action", "update"},
                                                                    {"username", "Load" + std::to_string(t)},
                                                                    {"userid", userid},
                                                                    {"score", score},
                                                                    {"weekdayIndex", "4"},
                                                                    {"date", "2024-1-8"},
                                                                    {"usersecret", secret}}));
                    // Status 0 means that no answer came, as happens once the server is dead. Such
                    // an upload may or may not have been stored, so it is not noted as
                    // acknowledged.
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
            // The sleep comes before the lock is taken, so the uploaders are free to record their
            // answers between two looks.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            if (acknowledged.size() >= 200)
                break;
        }
        // The signal goes out before the flag is set. The other way round the uploaders could stop
        // first, and the kill would meet an idle server instead of one in the middle of writing.
        server.Signal(SIGKILL);
        killed = true;
        // The process must have died of the signal; an exit of its own would mean that it had a
        // chance to tidy up, and the test would prove less.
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
        // Counts the missing scores instead of stopping at the first, so that a failure shows how
        // many of the acknowledged uploads are gone.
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
    // The order matters: Wait() first, so that the exit status is final and the rest of the output
    // has an end. The store is opened only after that, and its one player is the id requested
    // above.
    const int status = server.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(server.RestOfOutput().find("tessmoor-server stopped"), std::string::npos);
    EXPECT_EQ(OpenStore(db)->Counts().players, 1);
}

// Two tickets are stored before the server starts, one for a day whose uploads are over and one
// for the current day. The sweep may remove only the first.
TEST_F(ProcessTest, TheStartSweepsTheDayTicketsOfClosedDaysOnTheServicesClock) {
    DayTicket monday, wednesday;
    {
        const std::unique_ptr<Store> store = OpenStore(db);
        store->AddPlayer("p1", "hash");
        // The last argument is the weekday within the week that starts on 2024-1-8: 1 is Monday
        // the 8th and 3 is Wednesday the 10th.
        monday = NewDayTicket("p1", {2024, 1, 8}, 1);
        wednesday = NewDayTicket("p1", {2024, 1, 8}, 3);
        ASSERT_TRUE(store->AddPlayersDayTicket(monday, "hash"));
        ASSERT_TRUE(store->AddPlayersDayTicket(wednesday, "hash"));
    }
    // Wednesday 2024-1-10 on the service's clock: Monday's uploads are over, Tuesday's are not.
    ServerProcess server(db, {"--clock", "2024-01-10T08:00:00"});
    ASSERT_GT(server.Port(), 0);
    const std::unique_ptr<Store> store = OpenStore(db);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The sweep need not be finished when the server announces its port, so the test looks again
    // every 5 ms for up to 20 s. Waiting for Monday's ticket to go also makes the check of
    // Wednesday's meaningful, since the sweep has then been at work.
    while (store->FindDayTicket(monday.ticket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(store->FindDayTicket(monday.ticket));
    EXPECT_TRUE(store->FindDayTicket(wednesday.ticket));
}

// Each round asks for a day ticket, plays a game from the ticket's seed and uploads the score with
// its moves, so that the server can play it again on a worker. Killing both workers between rounds
// shows that an upload meeting a dead worker still succeeds and that the pool is back at two
// afterwards.
TEST_F(ProcessTest, CheckedUploadsArePlayedOnWorkersAndAKilledWorkerIsReplaced) {
    ServerProcess server(db, {"--clock", "2024-01-10T12:00:00", "--replay-workers", "2"});
    ASSERT_GT(server.Port(), 0);
    HttpAnswer id = HttpGet(server.Url("/id/getID.php"));
    ASSERT_EQ(id.status, 200);
    const std::string userid = id.body, secret = id.headers["x-player-secret"];
    // The server's children, whichever of its threads started them.
    auto workers = [&] {
        std::vector<pid_t> pids;
        // Linux lists children per thread, so the file of the main thread alone would miss workers
        // started by another one.
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(server.Pid()) + "/task")) {
            std::ifstream children(task.path() / "children");
            for (pid_t pid = 0; children >> pid;)
                pids.push_back(pid);
        }
        return pids;
    };
    const std::vector<pid_t> first = workers();
    ASSERT_EQ(first.size(), 2u);
    // Both workers killed after the first upload: the next two find them ended, one each.
    for (int round = 0; round < 3; ++round) {
        // Round 0 runs on the original workers. The kill comes before round 1, and three rounds
        // are needed because rounds 1 and 2 each use up one of the two dead workers.
        if (round == 1)
            for (const pid_t pid : first)
                kill(pid, SIGKILL);
        const HttpAnswer ticket =
            HttpPost(server.Url("/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDayTicket.php"),
                     FormBody({{"userid", userid}, {"usersecret", secret}, {"date", "2024-1-8"}, {"weekdayIndex", "3"}}));
        ASSERT_EQ(ticket.status, 200) << ticket.body;
        const nlohmann::json answer = nlohmann::json::parse(ticket.body);
        sim::WeeklyReplayRequest day;
        day.year = 2024;
        day.month = 1;
        day.day = 8;
        day.weekdayIndex = 3;
        // The ticket and its seed come from the server. The game has to be played with exactly
        // these, because the server repeats it from the ticket and the uploaded moves.
        day.ticket = answer.at("ticket");
        day.ticketSeed = std::stoi(answer.at("seed").get<std::string>());
        const auto played = sim::PlayWeeklyOnTicket(day, 5 + round);
        ASSERT_TRUE(played.ok()) << played.error();
        const HttpAnswer upload = HttpPost(
            server.Url(dailyUpload),
            FormBody({{"action", "update"}, {"username", "Worked"}, {"userid", userid},
                      {"score", std::to_string(played.value().score)}, {"weekdayIndex", "3"}, {"date", "2024-1-8"},
                      {"usersecret", secret}, {"ticket", day.ticket}, {"moves", played.value().moves}}));
        EXPECT_EQ(upload.status, 200) << "round " << round << ": " << upload.body;
    }
    // Two workers again, and neither of them an original: both dead ones were replaced, not just
    // one of them used twice.
    const std::vector<pid_t> now = workers();
    EXPECT_EQ(now.size(), 2u);
    for (const pid_t pid : now) {
        EXPECT_TRUE(pid != first[0] && pid != first[1]) << pid;
        // Started while clients were connected, a worker holds none of the server's sockets:
        // the standard streams and its channel only.
        std::set<std::string> descriptors;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            descriptors.insert(fd.path().filename().string());
        EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2", "3"})) << pid;
    }
    // This server also accepts unchecked scores, so status 200 alone would not show that a game
    // was replayed. The checked mark on all three entries does.
    const auto entries = OpenStore(db)->DailyEntries("2024-1-8");
    ASSERT_EQ(entries.size(), 3u);
    for (const DailyEntry& e : entries)
        EXPECT_TRUE(e.checked);
}

// An account, a leaderboard score and a saved game are written, and the server is killed right
// after the last answer. The restarted server must know the old token, accept the password and
// return both the score and the save.
TEST_F(ProcessTest, AccountsAndSavedGamesOutliveAKill) {
    std::string token;
    {
        // The cheap cost applies to this first process only; the restarted one runs with the
        // default.
        ServerProcess server(db, {"--password-cost", "test"});
        ASSERT_GT(server.Port(), 0);
        const std::string created = R"({"name": "Keeper", "password": "kept password"})";
        HttpAnswer answer = HttpPost(server.Url("/api/accounts"), created);
        ASSERT_EQ(answer.status, 201) << answer.body;
        token = nlohmann::json::parse(answer.body).at("token");
        const std::vector<std::string> auth = {"Authorization: Bearer " + token};
        ASSERT_EQ(HttpPost(server.Url("/api/leaderboards/highscoreBestScore/scores"), R"({"score": 4321})", auth).status,
                  200);
        const std::string save =
            R"({"baseVersion": 0, "description": "d", "progress": 5, "playedTimeMs": 9, "data": "c2F2ZWQ="})";
        ASSERT_EQ(HttpRequest("PUT", server.Url("/api/savedgames/TessmoorCloudSave"), &save, auth).status, 200);
        server.Signal(SIGKILL);
        server.Wait();
    }
    // The hash keeps the cost it was made with, so the real cost still checks it.
    ServerProcess restarted(db);
    ASSERT_GT(restarted.Port(), 0);
    const std::vector<std::string> auth = {"Authorization: Bearer " + token};
    EXPECT_EQ(HttpGet(restarted.Url("/api/account"), auth).status, 200);
    // The account was created as "Keeper", so this login also shows that the case of a name does
    // not matter.
    EXPECT_EQ(HttpPost(restarted.Url("/api/sessions"), R"({"name": "keeper", "password": "kept password"})").status, 200);
    const HttpAnswer saved = HttpGet(restarted.Url("/api/savedgames/TessmoorCloudSave"), auth);
    ASSERT_EQ(saved.status, 200);
    EXPECT_EQ(nlohmann::json::parse(saved.body).at("data"), "c2F2ZWQ=");
    const HttpAnswer board = HttpGet(restarted.Url("/api/leaderboards/highscoreBestScore"));
    EXPECT_EQ(nlohmann::json::parse(board.body).at("entries").at(0).at("score"), 4321);
}

// Runs the server with `args` until it ends (a server that starts serving is ended after
// 20 s); its exit status and everything it printed.
std::pair<int, std::string> RunToEnd(const std::vector<std::string>& args) {
    // The limit keeps a server that wrongly starts from hanging the test. The arguments are put in
    // single quotes for the shell, so they must not contain one themselves. Both output streams
    // are joined, so an error message is caught whichever of them it goes to.
    std::string command = "timeout 20 " + std::string(TESSMOOR_SERVER_PATH);
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    // pclose gives a wait status, not an exit code, so callers take it apart with WIFEXITED and
    // WEXITSTATUS. It comes after the output was read to its end, as closing early could break off
    // a program still writing.
    return {pclose(pipe), output};
}

TEST_F(ProcessTest, BadSettingsEndWithAClearMessage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--listen", "nowhere"},
                                                 {"--db", "mysql://x"},
                                                 {"--rate-limit", "-3"},
                                                 {"--bogus", "1"}}) {
        const auto [status, output] = RunToEnd(args);
        EXPECT_NE(WEXITSTATUS(status), 0) << args[0];
        EXPECT_NE(output.find("tessmoor-server: "), std::string::npos) << output;
    }
}

TEST_F(ProcessTest, AnUnusableStoreOrABusyPortStopsTheStartAndIsNamed) {
    const std::string good = (folder / "good.sqlite3").string();
    {
        auto store = OpenStore("sqlite:" + good);
        // The long names fill enough pages for the damage below to have room. The weekday runs
        // from 1 to 6 and starts over: i = 5 gives 6, and i = 6 gives 1 again. The store is closed
        // at the end of the block, before its file is copied.
        for (int i = 0; i < 100; ++i)
            store->AddDailyEntry({"u" + std::to_string(i), std::string(300, 'N'), i, "2024-1-8", 1 + i % 6});
    }
    auto copy = [&](const std::string& name) {
        const std::string path = (folder / name).string();
        std::filesystem::copy_file(good, path);
        return path;
    };
    // Pages of garbage: all behind an intact first page, or only the last three (rows the
    // start itself never reads or writes).
    auto damage = [&](const std::string& name, bool lastOnly) {
        const std::string path = copy(name);
        const auto size = static_cast<std::streamoff>(std::filesystem::file_size(path));
        // At 4096 bytes a page this asks for more than 20 pages, 81920 bytes, so that the last
        // three lie far from the first.
        EXPECT_GT(size, 20 * 4096);
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 4096 skips the first page with the file's header, so the file still looks like a
        // database. With lastOnly the writing starts 12288 bytes before the end instead.
        file.seekp(lastOnly ? size - 3 * 4096 : 4096);
        uint32_t x = 12345;
        for (std::streamoff i = lastOnly ? size - 3 * 4096 : 4096; i < size; ++i) {
            // A simple generator with a fixed start, wrapping at 32 bits, writes the same garbage
            // on each run, so a failure can be repeated. Its top byte is used.
            x = x * 1103515245u + 12345u;
            file.put(static_cast<char>(x >> 24));
        }
        return path;
    };
    const std::string garbage = damage("garbage.sqlite3", false);
    const std::string damagedRows = damage("damaged-rows.sqlite3", true);
    // A file whose header says it may only be read (write version 3).
    const std::string readOnly = copy("readonly.sqlite3");
    {
        std::fstream file(readOnly, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(18);
        file.put(3);
    }
    const std::string folderPath = (folder / "a-folder").string();
    std::filesystem::create_directories(folderPath);
    for (const std::string& path : {garbage, damagedRows, readOnly, folderPath}) {
        const auto [status, output] = RunToEnd({"--listen", "127.0.0.1:0", "--db", "sqlite:" + path});
        // Exactly 1 is asked for because the time limit ends with a different status, 124. A
        // server that started serving despite the bad store would therefore fail here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
        EXPECT_NE(output.find("\"" + path + "\""), std::string::npos) << output;
        // The store has to be found unusable before the server announces that it is listening, so
        // that nobody takes it for ready.
        EXPECT_EQ(output.find("listening"), std::string::npos) << output;
    }
    ServerProcess first(db);
    ASSERT_GT(first.Port(), 0);
    const std::string address = "127.0.0.1:" + std::to_string(first.Port());
    // The second server gets the same good store as the first, so the taken port is what must stop
    // it. The first has to stay alive until then to hold the port.
    const auto [status, output] = RunToEnd({"--listen", address, "--db", db});
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("cannot listen on " + address), std::string::npos) << output;
}

TEST_F(ProcessTest, SighupReopensTheAccessLogAndTheServiceGoesOn) {
    const std::string log = (folder / "access.log").string();
    ServerProcess server(db, {"--access-log", log});
    ASSERT_GT(server.Port(), 0);
    ASSERT_EQ(HttpGet(server.Url("/time.php")).status, 200);
    // The line is written just after the answer.
    for (int i = 0; i < 100 && (!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An open file keeps its identity when renamed, so the server goes on writing to the .1 file
    // until the signal makes it open the old path anew.
    std::filesystem::rename(log, log + ".1");
    server.Signal(SIGHUP);
    // The reopening runs on the server's own threads; requests until one lands in the new file.
    bool reopened = false;
    for (int i = 0; i < 100 && !reopened; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A different address than before the rename, so that the two files can be told apart by
        // their contents. Some of these requests may still be logged in the old file.
        ASSERT_EQ(HttpGet(server.Url("/newsletter/")).status, 200) << "the server did not survive SIGHUP";
        reopened = std::filesystem::exists(log) && std::filesystem::file_size(log) > 0;
    }
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(server.Running());
    std::ifstream old(log + ".1");
    const std::string oldText((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    EXPECT_NE(oldText.find("\"GET /time.php\" 200"), std::string::npos) << oldText;
    std::ifstream fresh(log);
    const std::string freshText((std::istreambuf_iterator<char>(fresh)), std::istreambuf_iterator<char>());
    EXPECT_NE(freshText.find("\"GET /newsletter/\" 200"), std::string::npos) << freshText;
    EXPECT_EQ(freshText.find("time.php"), std::string::npos);
}

TEST_F(ProcessTest, TwoProcessesOnOnePostgresServeTheSameBoards) {
    std::string why;
    const auto postgres = FreshPostgresAddress(why);
    if (!postgres) {
        GTEST_SKIP() << "PostgreSQL tests skipped: " << why;
    }
    // Half a second of board caching is long enough to matter and well below the 3 s that the test
    // waits at the end.
    ServerProcess a(*postgres, {"--board-cache-ms", "500"});
    ServerProcess b(*postgres, {"--board-cache-ms", "500"});
    ASSERT_GT(a.Port(), 0);
    ASSERT_GT(b.Port(), 0);
    auto upload = [](const ServerProcess& server, const HttpAnswer& id, int score, int weekday) {
        return HttpPost(server.Url(dailyUpload), FormBody({{"action", "update"},
                                                             {"username", "P"},
                                                             {"userid", id.body},
                                                             {"score", std::to_string(score)},
                                                             {"weekdayIndex", std::to_string(weekday)},
                                                             {"date", "2024-1-8"},
                                                             {"usersecret", id.headers.at("x-player-secret")}}))
            .body;
    };
    // An id made by one process uploads through the other.
    const HttpAnswer idA = HttpGet(a.Url("/id/getID.php"));
    const HttpAnswer idB = HttpGet(b.Url("/id/getID.php"));
    // The three uploads are two players on weekday 1 and the first player again on weekday 2,
    // which makes three entries.
    EXPECT_EQ(upload(b, idA, 70, 1), "RESULT_OK");
    EXPECT_EQ(upload(a, idB, 90, 1), "RESULT_OK");
    EXPECT_EQ(upload(a, idA, 80, 2), "RESULT_OK");
    auto board = [](const ServerProcess& server) {
        return HttpPost(server.Url(dailyDownload), "action=get&date=2024-1-8").body;
    };
    const std::string fromA = board(a);
    // The texts are compared byte for byte, so order and format must agree too. This request also
    // lets the second process cache the board before the next upload.
    EXPECT_EQ(fromA, board(b));
    EXPECT_EQ(nlohmann::json::parse(fromA).at("weeklyChallengeHighscoreData").size(), 3u);
    // A write through one process reaches the other's cached board within its cache time.
    EXPECT_EQ(upload(a, idB, 95, 3), "RESULT_OK");
    // The process that took the upload must show it at once: this board is read without waiting,
    // and the last check wants four entries in it.
    const std::string changed = board(a);
    bool same = false;
    const auto began = std::chrono::steady_clock::now();
    while (!same && std::chrono::steady_clock::now() - began < std::chrono::seconds(3)) {
        same = board(b) == changed;
        if (!same)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(same);
    EXPECT_EQ(nlohmann::json::parse(changed).at("weeklyChallengeHighscoreData").size(), 4u);
}

} // namespace
} // namespace tessmoor::server::test
