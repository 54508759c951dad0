/*
 * Runs nested coroutines in a bare engine and checks their order and the time that passes.
 * Awaiting a child holds its caller back, while a started one runs alongside until it is awaited.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Node.h"

using namespace tessmoor;

namespace {
struct Runner : Component {
    std::vector<std::string>* log = nullptr;
    // The name is taken by value, so the coroutine keeps its own copy across the wait.
    Co Child(std::string name, float s) {
        log->push_back(name + " begin");
        co_await Wait(s);
        log->push_back(name + " end");
    }
    Co Main() {
        log->push_back("main");
        co_await Child("a", 0.5f);
        auto r = Start(Child("b", 1.0f));
        co_await NextFrame();
        log->push_back("frame");
        co_await r;
        log->push_back("done");
    }
};
} // namespace

TEST(Smoke, SequencesRun) {
    Engine e;
    std::vector<std::string> log;
    Node& n = e.scenes().SceneRoot().CreateChild("n");
    auto& r = n.AddComponent<Runner>();
    r.log = &log;
    r.Start(r.Main());
    e.RunUntil([&] { return log.size() >= 7; }, 1000);
    std::vector<std::string> want{"main", "a begin", "a end", "b begin", "frame", "b end", "done"};
    EXPECT_EQ(log, want);
    // The waits of 0.5 and 1.0 run one after the other.
    EXPECT_NEAR(e.time().time, 1.5, 1e-6);
    // At 60 frames a second this would take about 90, so waiting time is skipped in large steps.
    EXPECT_LT(e.time().frameCount, 10u);
}
