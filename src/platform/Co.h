#pragma once
// Timed sequences as C++20 coroutines.
//
// A `Co` is a lazy, move-only task that owns its frame. It runs when it is awaited by
// another sequence or when a component starts it with `Start`, which runs it at once up
// to its first suspension. Control passes between a parent and its child by symmetric
// transfer through the sequence's own resume loop rather than by a tail call, which
// the compiler emits only in optimised builds without sanitizers: a million awaits in a
// row or a hundred thousand nested ones run in constant stack in every build, and so
// does the destruction of a deep chain.
// Every started sequence belongs to a component and ends when that component is
// destroyed or returned to the pool: its frames are destroyed and nothing resumes into a
// dead object. Inside a sequence:
//
//   co_await Wait(0.3f);            // seconds of engine time
//   co_await NextFrame();           // the next frame
//   co_await EndOfFrame();          // after this frame has been drawn
//   co_await WaitUntil([&] { return flag; });   // polled once a frame
//   co_await CoOther();             // run a child sequence and wait for it
//   SequenceRef r = Start(CoOther());   // run alongside ...
//   co_await r;                     // ... and wait for it later
//
// An exception that leaves a started sequence is logged and ends that sequence only; a
// parent that awaits a child gets the child's exception, and so does a sequence whose
// WaitUntil predicate throws.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace tessmoor {

class Component;
class SequenceRoot;

class [[nodiscard]] Co {
public:
    struct promise_type {
        SequenceRoot* root = nullptr;
        // The frame that awaits this one, and the task in that frame that owns this one.
        std::coroutine_handle<promise_type> parent;
        Co* owner = nullptr;
        std::exception_ptr exception;

        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            // Hands control back to the parent, if any, through the sequence's resume loop.
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(HandleType h) : handle_(h) {}
    Co(Co&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co() { Reset(); }

    bool Done() const { return !handle_ || handle_.done(); }

    // Awaiting a child: it joins the parent's sequence, runs at once and resumes the parent
    // when it ends.
    bool await_ready() const noexcept { return Done(); }
    void await_suspend(HandleType parent) noexcept;
    void await_resume() {
        if (handle_ && handle_.promise().exception)
            std::rethrow_exception(handle_.promise().exception);
    }

private:
    friend class SequenceRoot;
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    HandleType handle_;
};

// One started sequence: the top task, its owner, and the sequences waiting for it.
class SequenceRoot : public std::enable_shared_from_this<SequenceRoot> {
public:
    SequenceRoot(Component* owner, Co top);
    ~SequenceRoot();

    bool Finished() const { return finished_; }
    std::coroutine_handle<> TopFrame() const { return top_.handle_; }
    Component* Owner() const { return owner_.Get(); }

    // Resumes one suspended frame of this sequence and runs it, and the parents and
    // children it hands control to, until it suspends; completes or cancels it afterwards.
    void Resume(std::coroutine_handle<> frame);
    // Ends the sequence without running it further (its owner is gone) and resumes those
    // waiting for it. Asked while the sequence runs, it ends at its next suspension.
    void Cancel();
    // Cancel, but leaves the waiters for ReleaseWaiters: ending a group of sequences
    // first means that no waiter of the group resumes.
    void Stop();
    // Resumes the sequences waiting for this one, once it has ended.
    void ReleaseWaiters();
    void AddWaiter(std::weak_ptr<SequenceRoot> root, std::coroutine_handle<> frame);

    // Called by the awaiters of Co: `frame` becomes the innermost frame and runs next.
    void TransferTo(Co::HandleType frame) {
        leaf_ = frame;
        next_ = frame;
    }

private:
    void Complete();
    // Destroys the chain from the innermost frame out, so that no frame's destruction
    // has to destroy its child and the stack stays flat however deep the chain is.
    void DestroyFrames();

    Handle<Component> owner_;
    Co top_;
    Co::HandleType leaf_;
    std::coroutine_handle<> next_;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool finished_ = false;
    std::vector<std::pair<std::weak_ptr<SequenceRoot>, std::coroutine_handle<>>> waiters_;
};

// A non-owning reference to a started sequence; awaiting it waits until it has ended.
class SequenceRef {
public:
    SequenceRef() = default;
    explicit SequenceRef(std::weak_ptr<SequenceRoot> root) : root_(std::move(root)) {}

    bool Running() const {
        auto r = root_.lock();
        return r && !r->Finished();
    }

    bool await_ready() const noexcept { return !Running(); }
    void await_suspend(Co::HandleType waiter) noexcept;
    void await_resume() const noexcept {}

private:
    std::weak_ptr<SequenceRoot> root_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::HandleType h) const;
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::HandleType h) const;
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::HandleType h) const;
    void await_resume() const noexcept {}
};

struct WaitUntilTrue {
    std::function<bool()> predicate;
    // What the predicate threw while the scheduler polled it; rethrown in the sequence.
    mutable std::exception_ptr error;
    bool await_ready() const { return predicate(); }
    void await_suspend(Co::HandleType h) const;
    void await_resume() const {
        if (error)
            std::rethrow_exception(error);
    }
};

inline WaitSeconds Wait(float seconds) { return {seconds}; }
inline WaitNextFrame NextFrame() { return {}; }
inline WaitEndOfFrame EndOfFrame() { return {}; }
inline WaitUntilTrue WaitUntil(std::function<bool()> predicate) { return {std::move(predicate), {}}; }

} // namespace tessmoor
