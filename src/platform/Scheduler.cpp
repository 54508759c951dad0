#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Co.h"

namespace tessmoor {
namespace {
bool Later(double wakeA, std::uint64_t orderA, double wakeB, std::uint64_t orderB) {
    return wakeA > wakeB || (wakeA == wakeB && orderA > orderB);
}
} // namespace

void Scheduler::AddTimer(double wakeTime, Entry entry) {
    timers_.push_back({wakeTime, order_++, std::move(entry)});
    std::push_heap(timers_.begin(), timers_.end(),
                   [](const Timer& a, const Timer& b) { return Later(a.wake, a.order, b.wake, b.order); });
}

void Scheduler::AddNextFrame(Entry entry) { nextFrame_.push_back({currentFrame_, std::move(entry)}); }

void Scheduler::AddEndOfFrame(Entry entry) { endOfFrame_.push_back({currentFrame_, std::move(entry)}); }

void Scheduler::AddPoll(std::function<bool()> predicate, Entry entry) {
    polls_.push_back({std::move(predicate), std::move(entry)});
}

void Scheduler::ResumeEntry(const Entry& entry) {
    if (auto root = entry.root.lock())
        root->Resume(entry.frame);
}

void Scheduler::RunSequencePhase(double now, std::uint64_t frameNumber) {
    currentFrame_ = frameNumber;
    const auto later = [](const Timer& a, const Timer& b) { return Later(a.wake, a.order, b.wake, b.order); };

    // Timers due now, in wake order; timers added while this phase runs wait for a later frame.
    const std::uint64_t phaseOrder = order_;
    std::vector<Timer> deferred;
    while (!timers_.empty() && timers_.front().wake <= now) {
        std::pop_heap(timers_.begin(), timers_.end(), later);
        Timer timer = std::move(timers_.back());
        timers_.pop_back();
        if (timer.order >= phaseOrder) {
            deferred.push_back(std::move(timer));
            continue;
        }
        ResumeEntry(timer.entry);
    }
    for (Timer& t : deferred) {
        timers_.push_back(std::move(t));
        std::push_heap(timers_.begin(), timers_.end(), later);
    }

    // Next-frame waits queued in an earlier frame.
    std::vector<Queued> due;
    std::vector<Queued> keep;
    for (Queued& q : nextFrame_)
        (q.frame < frameNumber ? due : keep).push_back(std::move(q));
    nextFrame_ = std::move(keep);
    for (const Queued& q : due)
        ResumeEntry(q.entry);

    // Polls present at the start of the phase, in the order they began; polls that begin
    // while this phase runs are first asked in the next frame.
    std::vector<Poll> current = std::move(polls_);
    polls_.clear();
    std::vector<Poll> still;
    for (Poll& p : current) {
        if (p.entry.root.expired())
            continue;
        if (p.predicate())
            ResumeEntry(p.entry);
        else
            still.push_back(std::move(p));
    }
    for (Poll& p : polls_)
        still.push_back(std::move(p));
    polls_ = std::move(still);
}

void Scheduler::RunEndOfFramePhase(std::uint64_t frameNumber) {
    currentFrame_ = frameNumber;
    // Waits queued while this phase runs belong to the end of the next frame.
    std::vector<Queued> due = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (const Queued& q : due)
        ResumeEntry(q.entry);
}

std::optional<double> Scheduler::NextWakeTime() const {
    if (timers_.empty())
        return std::nullopt;
    return timers_.front().wake;
}

std::size_t Scheduler::PendingCount() const {
    return timers_.size() + nextFrame_.size() + endOfFrame_.size() + polls_.size();
}

void Scheduler::Clear() {
    timers_.clear();
    nextFrame_.clear();
    endOfFrame_.clear();
    polls_.clear();
}

} // namespace tessmoor
