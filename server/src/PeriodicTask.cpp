/*
 * Runs a function in a loop on one thread and sleeps on a condition variable between runs, so that
 * the destructor can cut the sleep short and join.
 */
#include "PeriodicTask.h"

#include <exception>

namespace tessmoor::server {

PeriodicTask::PeriodicTask(std::chrono::milliseconds interval, std::function<void()> run,
                           std::function<void(const std::string&)> onError)
    : interval_(interval), run_(std::move(run)), onError_(std::move(onError)), thread_([this] { Loop(); }) {}

PeriodicTask::~PeriodicTask() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PeriodicTask::Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The run goes unlocked, so the destructor can set stopping_ meanwhile; wait_for then
        // finds it set and returns at once.
        lock.unlock();
        try {
            run_();
        } catch (const std::exception& error) {
            onError_(error.what());
        }
        lock.lock();
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
    }
}

} // namespace tessmoor::server
