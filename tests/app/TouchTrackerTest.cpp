/*
 * Checks how TouchTracker turns raw finger events into one list of touches per frame. The tests
 * feed events with Add and read frames through Frame, where a call both returns the touches and
 * moves the tracker on, so the number of calls matters as much as the events between them. Raw
 * finger ids such as 900 come out as small ids counted from 0.
 */
#include "platform/sdl/TouchTracker.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

using E = TouchTracker::Event;
using P = TouchPhase;

struct Seen {
    int id;
    P phase;
    float x;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Frame(TouchTracker& tracker) {
    std::vector<Seen> seen;
    for (const Touch& t : tracker.TakeFrame())
        seen.push_back({t.fingerId, t.phase, t.position.x});
    return seen;
}

void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.id << ", phase " << static_cast<int>(s.phase) << ", x " << s.x << "}";
}

TEST(TouchTracker, OneFingerGoesThroughItsPhases) {
    TouchTracker t;
    EXPECT_TRUE(Frame(t).empty());
    t.Add(900, E::Down, {10, 0});
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Began, 10}}));
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Stationary, 10}}));
    t.Add(900, E::Motion, {20, 0});
    t.Add(900, E::Motion, {30, 0});
    // Two motions within one frame merge into a single Moved at the last position.
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Moved, 30}}));
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Stationary, 30}}));
    t.Add(900, E::Motion, {35, 0});
    t.Add(900, E::Up, {40, 0});
    // The lift outranks the motion before it, so the frame reports Ended at 40 and no Moved.
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Ended, 40}}));
    EXPECT_TRUE(Frame(t).empty());
    EXPECT_TRUE(t.Empty());
}

TEST(TouchTracker, ATapBetweenTwoFramesReportsBeganThenEnded) {
    TouchTracker t;
    t.Add(5, E::Down, {10, 0});
    t.Add(5, E::Motion, {12, 0});
    t.Add(5, E::Up, {14, 0});
    // Later events of the same finger id are a new finger, not the one that went up.
    t.Add(5, E::Motion, {99, 0});
    // Began already carries the lift position 14, and Ended waits for the next frame so that both
    // phases are seen.
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Began, 14}}));
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Ended, 14}}));
    EXPECT_TRUE(Frame(t).empty());
}

TEST(TouchTracker, FingersTakeTheLowestFreeIdAndKeepIt) {
    TouchTracker t;
    t.Add(100, E::Down, {1, 0});
    t.Add(200, E::Down, {2, 0});
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Began, 1}, {1, P::Began, 2}}));
    t.Add(100, E::Up, {1, 0});
    t.Add(200, E::Motion, {3, 0});
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Ended, 1}, {1, P::Moved, 3}}));
    t.Add(300, E::Down, {4, 0});
    // Id 0 is free again once its Ended was reported. The list keeps the order of arrival, so the
    // new finger comes last despite its lower id.
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{1, P::Stationary, 3}, {0, P::Began, 4}}));
    // Events of fingers never seen going down are ignored.
    t.Add(400, E::Motion, {5, 0});
    t.Add(400, E::Up, {5, 0});
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{1, P::Stationary, 3}, {0, P::Stationary, 4}}));
}

TEST(TouchTracker, CancelEndsEveryFingerOnce) {
    TouchTracker t;
    t.Add(1, E::Down, {1, 0});
    t.Add(2, E::Down, {2, 0});
    Frame(t);
    t.Add(2, E::Up, {2, 0});
    t.CancelAll();
    // A finger already lifted stays Ended; only the one still down becomes Canceled.
    EXPECT_EQ(Frame(t), (std::vector<Seen>{{0, P::Canceled, 1}, {1, P::Ended, 2}}));
    EXPECT_TRUE(t.Empty());
    t.Add(1, E::Up, {1, 0});
    EXPECT_TRUE(Frame(t).empty());
}

} // namespace
} // namespace tessmoor
