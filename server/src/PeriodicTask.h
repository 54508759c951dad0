#pragma once
// Work that runs on a thread of its own: once at the start, then every `interval`, until the
// task is destroyed. Housekeeping (the sweep of old day tickets) runs here, so that no request
// waits for it. A run that throws is told to `onError` and the next run comes as planned.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tessmoor::server {

class PeriodicTask {
public:
    PeriodicTask(std::chrono::milliseconds interval, std::function<void()> run,
                 std::function<void(const std::string&)> onError);
    // Waits for a run under way to end; no run starts after.
    ~PeriodicTask();
    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;

private:
    void Loop();

    std::chrono::milliseconds interval_;
    std::function<void()> run_;
    std::function<void(const std::string&)> onError_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tessmoor::server
