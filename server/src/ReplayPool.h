#pragma once
// Weekly replays on a few worker processes (ReplayWorker.h), so that several checked uploads
// are played at once and a game that fails hard takes down a worker, not the service. A call
// waits for an idle worker. A worker that ends is started again; the request it had is tried
// once more on the new one, then fails as a game fault.
#include "sim/WeeklyReplay.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessmoor::server {

class ReplayPool {
public:
    // Starts `workers` processes of `program` (the service's own program); throws
    // std::runtime_error when one cannot be started. A worker that has not answered within
    // `answerTime` is killed and its request fails: a replay is bounded by its frames and takes
    // milliseconds, so one that takes this long is a fault of the game.
    ReplayPool(std::string program, int workers, std::chrono::milliseconds answerTime = std::chrono::seconds(10));
    // Ends every worker and waits for it.
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    sim::WeeklyReplayOutcome Replay(const sim::WeeklyReplayRequest& request);
    // The process ids of the idle workers; for tests.
    std::vector<pid_t> IdleWorkers();

private:
    struct Worker {
        pid_t pid = -1;
        int channel = -1;
        std::string buffer;
    };
    Worker Start();
    // Closes the channel and waits for the worker to end; `now` kills it at once.
    static void End(Worker& worker, bool now = false);
    // One request on `worker`: the outcome line, or nothing when the worker ended first or did
    // not answer in time (`late`).
    std::optional<std::string> Ask(Worker& worker, const std::string& request, bool& late);

    std::string program_;
    std::chrono::milliseconds answerTime_;
    std::mutex mutex_;
    std::condition_variable idleReady_;
    // Taken from the front and given back at the end, so that the workers take turns.
    std::deque<Worker> idle_;
};

} // namespace tessmoor::server
