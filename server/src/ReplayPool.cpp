#include "ReplayPool.h"

#include "ReplayWorker.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessmoor::server {

ReplayPool::ReplayPool(std::string program, int workers, std::chrono::milliseconds answerTime)
    : program_(std::move(program)), answerTime_(answerTime) {
    try {
        for (int i = 0; i < workers; ++i)
            idle_.push_back(Start());
    } catch (...) {
        for (Worker& w : idle_)
            End(w);
        throw;
    }
}

ReplayPool::~ReplayPool() {
    std::lock_guard lock(mutex_);
    for (Worker& w : idle_)
        End(w);
}

ReplayPool::Worker ReplayPool::Start() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("cannot make a channel for a replay worker");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The worker's end becomes its channel (dup2 clears close-on-exec); the standard streams stay
    // the service's, so a worker's complaints reach the service's log.
    posix_spawn_file_actions_adddup2(&actions, ends[1], replayWorkerChannel);
    // Nothing else of the service's goes along: the sockets of its clients and its listening
    // socket are not close-on-exec, and a worker holding one would keep a closed connection open.
    posix_spawn_file_actions_addclosefrom_np(&actions, replayWorkerChannel + 1);
    std::string flag = replayWorkerFlag;
    char* argv[] = {program_.data(), flag.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        throw std::runtime_error("cannot start the replay worker \"" + program_ + "\"");
    }
    Worker worker;
    worker.pid = pid;
    worker.channel = ends[0];
    return worker;
}

void ReplayPool::End(Worker& worker, bool now) {
    // The channel's end is the worker's sign to stop (it ends at once); one that has not ended
    // after 0.2 s is killed.
    if (worker.channel >= 0)
        close(worker.channel);
    worker.channel = -1;
    worker.buffer.clear();
    if (worker.pid > 0) {
        int status = 0;
        for (int i = 0; i < 40 && !now; ++i) {
            if (waitpid(worker.pid, &status, WNOHANG) != 0) {
                worker.pid = -1;
                return;
            }
            usleep(5000);
        }
        kill(worker.pid, SIGKILL);
        waitpid(worker.pid, &status, 0);
    }
    worker.pid = -1;
}

std::optional<std::string> ReplayPool::Ask(Worker& worker, const std::string& request, bool& late) {
    late = false;
    if (worker.channel < 0 || !WriteAll(worker.channel, request))
        return std::nullopt;
    std::string line;
    const LineRead read = ReadLine(worker.channel, worker.buffer, line, static_cast<int>(answerTime_.count()));
    late = read == LineRead::late;
    if (read != LineRead::line)
        return std::nullopt;
    return line;
}

sim::WeeklyReplayOutcome ReplayPool::Replay(const sim::WeeklyReplayRequest& request) {
    Worker worker;
    {
        std::unique_lock lock(mutex_);
        idleReady_.wait(lock, [&] { return !idle_.empty(); });
        worker = std::move(idle_.front());
        idle_.pop_front();
    }
    const std::string text = WriteReplayRequest(request);
    bool late = false;
    std::optional<std::string> answer = Ask(worker, text, late);
    std::string failure = "the replay worker ended while it played the game";
    // A worker that ended (or never started) is started again, and the request tried once more:
    // a worker found ended between two requests costs nothing; a request that ends two workers
    // fails. A request that took too long is not tried again.
    for (int attempt = 0; attempt < 2 && !answer; ++attempt) {
        if (late)
            failure = "the replay took longer than " + std::to_string(answerTime_.count()) + " ms";
        End(worker, late);
        try {
            worker = Start();
        } catch (const std::runtime_error& error) {
            failure = error.what();
            break;
        }
        if (attempt == 0 && !late)
            answer = Ask(worker, text, late);
        else
            break;
    }
    {
        // The slot stays in the pool even when its worker could not be started: the next
        // request starts it.
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(worker));
    }
    idleReady_.notify_one();
    if (!answer)
        return sim::ReplayRefusal{sim::ReplayFault::gameFault, failure};
    return ReadReplayOutcome(*answer);
}

std::vector<pid_t> ReplayPool::IdleWorkers() {
    std::lock_guard lock(mutex_);
    std::vector<pid_t> pids;
    for (const Worker& w : idle_)
        pids.push_back(w.pid);
    return pids;
}

} // namespace tessmoor::server
