#pragma once
// Turns the finger events of a windowing system into the touches of each frame, with the
// phases the game reads: a finger that went down is Began, one that moved is Moved, one
// that did nothing since the last frame is Stationary, one that went up is Ended. A
// finger that goes down and up between two frames still reports Began first and Ended a
// frame later, so a quick tap is never lost. Finger ids are small numbers, the lowest
// free one for each new finger.
#include "platform/Input.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessmoor {

class TouchTracker {
public:
    enum class Event { Down, Motion, Up };

    // `position` is in the camera's screen pixels.
    void Add(std::int64_t systemFinger, Event event, Vec2 position) {
        if (event == Event::Down) {
            fingers_.push_back({systemFinger, LowestFreeId(), position, TouchPhase::Began, false});
            return;
        }
        Finger* finger = Find(systemFinger);
        if (!finger)
            return;
        finger->position = position;
        if (event == Event::Motion) {
            if (finger->phase != TouchPhase::Began)
                finger->phase = TouchPhase::Moved;
        } else if (finger->phase == TouchPhase::Began) {
            finger->endAfterReport = true;
        } else {
            finger->phase = TouchPhase::Ended;
        }
    }

    // Every held finger ends as Canceled (the window lost the fingers, e.g. on focus loss).
    void CancelAll() {
        for (Finger& f : fingers_) {
            if (f.phase != TouchPhase::Ended)
                f.phase = TouchPhase::Canceled;
            f.endAfterReport = false;
        }
    }

    // The touches of the next frame; afterwards ended fingers are gone and the others
    // are Stationary until they move.
    std::vector<Touch> TakeFrame() {
        std::vector<Touch> touches;
        touches.reserve(fingers_.size());
        for (const Finger& f : fingers_)
            touches.push_back({f.id, f.position, f.phase});
        std::erase_if(fingers_, [](const Finger& f) {
            return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
        });
        for (Finger& f : fingers_) {
            f.phase = f.endAfterReport ? TouchPhase::Ended : TouchPhase::Stationary;
            f.endAfterReport = false;
        }
        return touches;
    }

    bool Empty() const { return fingers_.empty(); }

private:
    struct Finger {
        std::int64_t systemFinger;
        int id;
        Vec2 position;
        TouchPhase phase;
        bool endAfterReport; // went up before its Began was reported
    };

    // The newest finger of that id that is still down.
    Finger* Find(std::int64_t systemFinger) {
        for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it)
            if (it->systemFinger == systemFinger && it->phase != TouchPhase::Ended &&
                it->phase != TouchPhase::Canceled && !it->endAfterReport)
                return &*it;
        return nullptr;
    }

    int LowestFreeId() const {
        int id = 0;
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
            ++id;
        return id;
    }

    std::vector<Finger> fingers_;
};

} // namespace tessmoor
