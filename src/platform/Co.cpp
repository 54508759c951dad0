/*
 * Runs started sequences and takes their coroutine frames apart when they end. An awaiter never
 * resumes another frame itself: it names the next one through TransferTo, and the loop in Resume
 * picks it up once the current frame has suspended. Waits for time, frames or a predicate leave an
 * entry with the engine's scheduler, while a wait for another sequence is kept in that sequence's
 * own list. Whether it completes or is stopped, a sequence is marked finished before its frames
 * are destroyed, and its waiters resume only after that.
 */
#include "platform/Co.h"

#include <cassert>
#include <string>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tessmoor {
namespace {
// The entry refers to the root weakly, so a pending wait does not keep a sequence alive.
Scheduler::Entry EntryFor(Co::HandleType h) {
    SequenceRoot* root = h.promise().root;
    assert(root != nullptr && "a sequence waits outside a started sequence");
    return {root->weak_from_this(), h};
}
} // namespace

// The top frame has no parent, so nothing is named as next and the loop in Resume ends.
void Co::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent)
        p.root->TransferTo(p.parent);
}

void Co::await_suspend(HandleType parent) noexcept {
    promise_type& child = handle_.promise();
    child.root = parent.promise().root;
    assert(child.root != nullptr && "a sequence is awaited outside a started sequence");
    child.parent = parent;
    // Lets DestroyFrames clear this task's handle when it destroys the child first.
    child.owner = this;
    child.root->TransferTo(handle_);
}

SequenceRoot::SequenceRoot(Component* owner, Co top) : owner_(owner), top_(std::move(top)) {
    if (top_.handle_)
        top_.handle_.promise().root = this;
    leaf_ = top_.handle_;
}

SequenceRoot::~SequenceRoot() {
    DestroyFrames();
}

void SequenceRoot::Resume(std::coroutine_handle<> frame) {
    assert(!running_ && "a sequence is resumed while it runs");
    if (finished_ || running_)
        return;
    // Keeps this root alive while it runs, even if its owner drops it meanwhile.
    auto self = shared_from_this();
    running_ = true;
    next_ = frame;
    // Every transfer returns here, so the stack does not grow with the chain. Once the
    // owner is gone nothing more runs, not even a child the last step asked for.
    while (next_ && !cancelRequested_)
        std::exchange(next_, {}).resume();
    next_ = {};
    // Must come before Cancel, because Stop only records a request while the sequence is running.
    running_ = false;
    if (cancelRequested_) {
        Cancel();
        return;
    }
    if (top_.Done())
        Complete();
}

void SequenceRoot::Complete() {
    if (finished_)
        return;
    // Set first, so that a destructor in one of the frames that calls Stop returns at once.
    finished_ = true;
    auto self = shared_from_this();
    if (top_.handle_ && top_.handle_.promise().exception) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(top_.handle_.promise().exception);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Log::Error("A sequence ended by an exception: " + what);
    }
    DestroyFrames();
    if (Component* owner = owner_.Get())
        owner->ForgetSequence(this);
    ReleaseWaiters();
}

void SequenceRoot::Stop() {
    if (finished_)
        return;
    if (running_) {
        cancelRequested_ = true;
        return;
    }
    finished_ = true;
    // ForgetSequence may drop the last other reference to this root.
    auto self = shared_from_this();
    DestroyFrames();
    if (Component* owner = owner_.Get())
        owner->ForgetSequence(this);
}

void SequenceRoot::Cancel() {
    Stop();
    ReleaseWaiters();
}

void SequenceRoot::DestroyFrames() {
    Co::HandleType frame = leaf_;
    // If A awaits B and B awaits C, C goes first, then B, and Reset takes A. The parent is read
    // before its child's frame is gone, and the owner's handle is emptied so that the parent's
    // destruction does not destroy the child again.
    while (frame && frame != top_.handle_) {
        Co::HandleType parent = frame.promise().parent;
        frame.promise().owner->handle_ = {};
        frame.destroy();
        frame = parent;
    }
    leaf_ = {};
    top_.Reset();
}

void SequenceRoot::AddWaiter(std::weak_ptr<SequenceRoot> root, std::coroutine_handle<> frame) {
    waiters_.emplace_back(std::move(root), frame);
}

void SequenceRoot::ReleaseWaiters() {
    if (!finished_)
        return;
    // Taking the list out first means a nested call finds it empty and no waiter is resumed twice.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& [root, frame] : waiters)
        if (auto r = root.lock())
            r->Resume(frame);
}

void SequenceRef::await_suspend(Co::HandleType waiter) noexcept {
    if (auto r = root_.lock()) {
        Scheduler::Entry e = EntryFor(waiter);
        r->AddWaiter(e.root, e.frame);
    }
}

void WaitSeconds::await_suspend(Co::HandleType h) const {
    Engine& engine = Engine::Get();
    // The due time is absolute: a wait of 0.5 at time 10 ends at 10.5.
    engine.scheduler().AddTimer(engine.time().time + static_cast<double>(seconds), EntryFor(h));
}

void WaitNextFrame::await_suspend(Co::HandleType h) const { Engine::Get().scheduler().AddNextFrame(EntryFor(h)); }

void WaitEndOfFrame::await_suspend(Co::HandleType h) const { Engine::Get().scheduler().AddEndOfFrame(EntryFor(h)); }

void WaitUntilTrue::await_suspend(Co::HandleType h) const {
    // The awaiter lives in the suspended frame, so the address of its error stays valid until the
    // sequence resumes.
    Engine::Get().scheduler().AddPoll(predicate, EntryFor(h), &error);
}

} // namespace tessmoor
