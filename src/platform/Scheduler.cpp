#include "platform/Scheduler.h"

#include "platform/Co.h"
#include "platform/Log.h"

#include <algorithm>
#include <string>

#include "platform/Co.h"

namespace tessmoor {
namespace {
// The heap's order: the earliest wake-up first, then the wait that began first. A closure
// rather than a function, so that the heap operations inline it.
constexpr auto Later = [](const auto& a, const auto& b) {
    return a.wake > b.wake || (a.wake == b.wake && a.order > b.order);
};
} // namespace

void Scheduler::AddTimer(double wakeTime, Entry entry) {
    timers_.push_back({wakeTime, order_++, std::move(entry)});
    std::push_heap(timers_.begin(), timers_.end(), Later);
}

void Scheduler::AddNextFrame(Entry entry) { nextFrame_.push_back({currentFrame_, std::move(entry)}); }

void Scheduler::AddEndOfFrame(Entry entry) { endOfFrame_.push_back({currentFrame_, std::move(entry)}); }

void Scheduler::AddPoll(std::function<bool()> predicate, Entry entry, std::exception_ptr* error) {
    polls_.push_back({std::move(predicate), std::move(entry), currentFrame_, error});
}

bool Scheduler::Ended(const Entry& entry) {
    auto root = entry.root.lock();
    return !root || root->Finished();
}

void Scheduler::ResumeEntry(const Entry& entry) {
    if (auto root = entry.root.lock())
        root->Resume(entry.frame);
}

bool Scheduler::AskPoll(Poll& poll) {
    auto root = poll.entry.root.lock();
    // The predicate may capture what died with an ended sequence: never ask it then.
    if (!root || root->Finished())
        return false;
    bool holds = false;
    try {
        holds = poll.predicate();
    } catch (...) {
        if (!poll.error) {
            std::string what = "unknown exception";
            try {
                throw;
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Log::Error("A sequence ended by an exception in its wait: " + what);
            root->Cancel();
            return false;
        }
        *poll.error = std::current_exception();
        holds = true;
    }
    if (!holds)
        return true;
    root->Resume(poll.entry.frame);
    return false;
}

void Scheduler::RunSequencePhase(double now, std::uint64_t frameNumber) {
    currentFrame_ = frameNumber;

    // Timers due now, in wake order; timers begun while this phase runs wait for a later frame.
    const std::uint64_t phaseOrder = order_;
    while (!timers_.empty() && timers_.front().wake <= now) {
        std::pop_heap(timers_.begin(), timers_.end(), Later);
        Timer timer = std::move(timers_.back());
        timers_.pop_back();
        if (timer.order >= phaseOrder)
            deferredTimers_.push_back(std::move(timer));
        else
            ResumeEntry(timer.entry);
    }
    for (Timer& t : deferredTimers_) {
        timers_.push_back(std::move(t));
        std::push_heap(timers_.begin(), timers_.end(), Later);
    }
    deferredTimers_.clear();

    // Next-frame waits begun in an earlier frame, in the order they began. Those begun in
    // this frame's earlier phases keep their place ahead of those begun from now on.
    std::swap(dueNextFrame_, nextFrame_);
    for (Queued& q : dueNextFrame_)
        if (q.frame >= frameNumber)
            nextFrame_.push_back(std::move(q));
    for (const Queued& q : dueNextFrame_)
        if (q.frame < frameNumber)
            ResumeEntry(q.entry);
    dueNextFrame_.clear();

    // Polls begun in an earlier frame, in the order they began; a poll begun in this frame
    // has had its first answer when it began.
    std::swap(askedPolls_, polls_);
    for (Poll& p : askedPolls_)
        if (p.frame >= frameNumber || AskPoll(p))
            stillPolls_.push_back(std::move(p));
    for (Poll& p : polls_)
        stillPolls_.push_back(std::move(p));
    std::swap(polls_, stillPolls_);
    stillPolls_.clear();
    askedPolls_.clear();
}

void Scheduler::RunEndOfFramePhase(std::uint64_t frameNumber) {
    currentFrame_ = frameNumber;
    // Waits begun while this phase runs belong to the end of the next frame.
    std::swap(dueEndOfFrame_, endOfFrame_);
    for (const Queued& q : dueEndOfFrame_)
        ResumeEntry(q.entry);
    dueEndOfFrame_.clear();
}

std::optional<double> Scheduler::NextWakeTime() const {
    while (!timers_.empty() && Ended(timers_.front().entry)) {
        std::pop_heap(timers_.begin(), timers_.end(), Later);
        timers_.pop_back();
    }
    if (timers_.empty())
        return std::nullopt;
    return timers_.front().wake;
}

std::size_t Scheduler::PendingCount() const {
    return timers_.size() + nextFrame_.size() + endOfFrame_.size() + polls_.size();
}

std::size_t Scheduler::LiveCount() const {
    const auto live = [](const auto& list) {
        return static_cast<std::size_t>(
            std::count_if(list.begin(), list.end(), [](const auto& item) { return !Ended(item.entry); }));
    };
    return live(timers_) + live(nextFrame_) + live(endOfFrame_) + live(polls_);
}

void Scheduler::Clear() {
    timers_.clear();
    nextFrame_.clear();
    endOfFrame_.clear();
    polls_.clear();
}

} // namespace tessmoor
