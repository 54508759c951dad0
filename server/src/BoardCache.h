#pragma once
// Board documents built once per change. A request finds the board of its key made after the
// last change it knows of, or waits for the one build of it in progress; only the first
// request after a change builds. A board is also rebuilt once it is older than the cache time,
// so that a change written by another process sharing the database is seen after that time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tessmoor::server {

class BoardCache {
public:
    using Value = std::shared_ptr<const void>;

    BoardCache(std::chrono::milliseconds cacheTime, std::size_t maxKeys) : cacheTime_(cacheTime), maxKeys_(maxKeys) {}

    // The value of `key`, made by `make` when nothing current is cached and no build runs.
    // When the build throws, every request waiting for it gets the error and the next request
    // builds again.
    Value Get(const std::string& key, const std::function<Value()>& make);
    // The value of `key` when a current one is cached; null otherwise. Never waits for a build.
    Value Peek(const std::string& key) const;
    // A write changed what `key` shows: requests from now on do not take what was made before.
    void Forget(const std::string& key);
    // How often a value was made; for tests and figures.
    uint64_t Builds() const;

private:
    struct Build {
        bool done = false;
        Value value;
        std::exception_ptr error;
    };
    struct Slot {
        uint64_t generation = 0;
        Value value;
        uint64_t valueGeneration = 0;
        std::chrono::steady_clock::time_point made;
        std::shared_ptr<Build> building;
        uint64_t buildingGeneration = 0;
    };
    // Called with the lock held: room for one more key, dropping keys with nothing current
    // and no build running, the oldest first.
    void MakeRoom(std::chrono::steady_clock::time_point now);

    const std::chrono::milliseconds cacheTime_;
    const std::size_t maxKeys_;
    mutable std::mutex mutex_;
    std::condition_variable built_;
    std::map<std::string, Slot> slots_;
    uint64_t builds_ = 0;
};

} // namespace tessmoor::server
