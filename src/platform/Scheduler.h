#pragma once
// Holds the suspended frames of all sequences and resumes them at the right moment of the
// frame loop. Entries refer to their sequence weakly, so a sequence that ended meanwhile
// is simply skipped. A wait begun during a phase never resumes in that same phase, so
// `Wait(0)` in a loop takes a frame a turn and a predicate is asked once a frame.
#include <coroutine>
#include <cstdint>
#include <exception>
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
    // `error`, when given, receives what the predicate throws; the sequence then resumes
    // to rethrow it. Without one, a throwing predicate ends its sequence with a log line.
    void AddPoll(std::function<bool()> predicate, Entry entry, std::exception_ptr* error = nullptr);

    // Resumes the frames due in the sequence phase of frame `frameNumber` at time `now`.
    void RunSequencePhase(double now, std::uint64_t frameNumber);
    // Frame whose phases are running; waits queued now count from it.
    void SetCurrentFrame(std::uint64_t frameNumber) { currentFrame_ = frameNumber; }
    void RunEndOfFramePhase(std::uint64_t frameNumber);

    // The earliest wake-up of a sequence that still runs.
    std::optional<double> NextWakeTime() const;
    bool NeedsNextFrame() const { return !nextFrame_.empty() || !endOfFrame_.empty(); }
    bool HasPolls() const { return !polls_.empty(); }
    // Waits queued, counting those of sequences that ended meanwhile and are not yet dropped.
    std::size_t PendingCount() const;
    // Waits of sequences that still run.
    std::size_t LiveCount() const;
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
        std::uint64_t frame;
        std::exception_ptr* error;
    };
    struct Queued {
        std::uint64_t frame;
        Entry entry;
    };
    static bool Ended(const Entry& entry);
    static void ResumeEntry(const Entry& entry);
    // Asks a poll and resumes its sequence when it holds; true while it must wait on.
    bool AskPoll(Poll& poll);

    // A binary heap on (wake, order). Mutable so that asking for the next wake-up can drop
    // the timers of ended sequences from its top, which would stop the virtual clock for
    // nothing.
    mutable std::vector<Timer> timers_;
    std::vector<Timer> deferredTimers_;
    std::vector<Queued> nextFrame_;
    std::vector<Queued> dueNextFrame_;
    std::vector<Queued> endOfFrame_;
    std::vector<Queued> dueEndOfFrame_;
    std::vector<Poll> polls_;
    std::vector<Poll> askedPolls_;
    std::vector<Poll> stillPolls_;
    std::uint64_t order_ = 0;
    std::uint64_t currentFrame_ = 0;
};

} // namespace tessmoor
