#pragma once
// Holds the suspended frames of all sequences and resumes them at the right moment of the
// frame loop. Entries refer to their sequence weakly, so a sequence that ended meanwhile
// is simply skipped.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessmoor {

class SequenceRoot;

class Scheduler {
public:
    struct Entry {
        std::weak_ptr<SequenceRoot> root;
        std::coroutine_handle<> frame;
    };

    void AddTimer(double wakeTime, Entry entry);
    void AddNextFrame(Entry entry);
    void AddEndOfFrame(Entry entry);
    void AddPoll(std::function<bool()> predicate, Entry entry);

    // Resumes the frames due in the sequence phase of frame `frameNumber` at time `now`.
    void RunSequencePhase(double now, std::uint64_t frameNumber);
    // Frame whose phases are running; waits queued now count from it.
    void SetCurrentFrame(std::uint64_t frameNumber) { currentFrame_ = frameNumber; }
    void RunEndOfFramePhase(std::uint64_t frameNumber);

    std::optional<double> NextWakeTime() const;
    bool NeedsNextFrame() const { return !nextFrame_.empty() || !endOfFrame_.empty(); }
    bool HasPolls() const { return !polls_.empty(); }
    std::size_t PendingCount() const;
    void Clear();

private:
    struct Timer {
        double wake;
        std::uint64_t order;
        Entry entry;
    };
    struct Poll {
        std::function<bool()> predicate;
        Entry entry;
    };
    struct Queued {
        std::uint64_t frame;
        Entry entry;
    };
    static void ResumeEntry(const Entry& entry);

    std::vector<Timer> timers_; // a binary heap on (wake, order)
    std::vector<Queued> nextFrame_;
    std::vector<Queued> endOfFrame_;
    std::vector<Poll> polls_;
    std::uint64_t order_ = 0;
    std::uint64_t currentFrame_ = 0;
};

} // namespace tessmoor
