// The engine's frame under a heavy game load, and the ray cast of a touch.
//
// The frame benchmarks run one engine frame per iteration, with the virtual clock
// stepping 1/60 s: 10,000 nodes in a small hierarchy, each with a component that runs a
// sequence forever (half of them waiting on timers of 0.05 to 0.5 s, half on the next
// frame) and a tween that runs for the whole benchmark.
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Physics2D.h"

namespace tessmoor {
namespace {

constexpr int kNodes = 10000;
constexpr float kFrame = 1.0f / 60.0f;

class Looper : public Component {
public:
    Co CoOnTimers(float seconds, std::uint64_t& resumes) {
        for (;;) {
            co_await Wait(seconds);
            ++resumes;
        }
    }
    Co CoEveryFrame(std::uint64_t& resumes) {
        for (;;) {
            co_await NextFrame();
            ++resumes;
        }
    }
    void Update(float deltaTime) override { elapsed += deltaTime; }
    float elapsed = 0;
};

enum class Load { Sequences, Tweens, Both };

struct Scene {
    std::uint64_t resumes = 0; // outlives the engine, whose sequences count into it
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(ClockMode::Virtual);

    explicit Scene(Load load) {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> seconds(0.05f, 0.5f);
        Node& root = engine->scenes().SceneRoot();
        // Boards of a hundred rows of ten tiles, as a deep enough hierarchy.
        for (int board = 0; board < kNodes / 1000; ++board) {
            Node& b = root.CreateChild("board");
            for (int row = 0; row < 100; ++row) {
                Node& r = b.CreateChild("row");
                for (int tile = 0; tile < 10; ++tile) {
                    const int i = board * 1000 + row * 10 + tile;
                    Node& n = r.CreateChild("tile");
                    auto& looper = n.AddComponent<Looper>();
                    if (load != Load::Tweens) {
                        if (i % 2 == 0)
                            looper.Start(looper.CoOnTimers(seconds(random), resumes));
                        else
                            looper.Start(looper.CoEveryFrame(resumes));
                    }
                    if (load != Load::Sequences) {
                        if (i % 2 == 0)
                            (void)DoLocalMove(n, {100, 200, 0}, 1e6f).SetEase(Ease::InOutQuad);
                        else
                            (void)DoFade(n, 0, 1e6f).SetEase(Ease::Linear);
                    }
                }
            }
        }
        // Past the first frames: every component has started.
        engine->RunFrame(kFrame);
        engine->RunFrame(kFrame);
    }
};

void RunFrames(benchmark::State& state, Load load) {
    Scene scene(load);
    const std::uint64_t resumesBefore = scene.resumes;
    for (auto _ : state)
        scene.engine->RunFrame(kFrame);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["resumes_per_frame"] = static_cast<double>(scene.resumes - resumesBefore) / frames;
    state.counters["tweens"] = static_cast<double>(scene.engine->tweens().ActiveCount());
    state.counters["components"] = static_cast<double>(scene.engine->LiveComponentCount());
}

void BM_Frame_10kSequences(benchmark::State& state) {
    RunFrames(state, Load::Sequences);
}
void BM_Frame_10kTweens(benchmark::State& state) {
    RunFrames(state, Load::Tweens);
}
void BM_Frame_10kSequencesAnd10kTweens(benchmark::State& state) {
    RunFrames(state, Load::Both);
}

BENCHMARK(BM_Frame_10kSequences)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kSequencesAnd10kTweens)->Unit(benchmark::kMicrosecond);

// A board of 200 colliders, boxes and circles under rotated and scaled parents, some of
// them disabled or hidden, hit at points spread over the board.
void BM_Raycast_200Colliders(benchmark::State& state) {
    Engine engine;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-700, 700);
    std::uniform_int_distribution<int> order(0, 20);
    Node& board = engine.scenes().SceneRoot().CreateChild("board");
    board.localRotation = 15;
    board.localScale = {1.2f, 1.2f, 1};
    for (int group = 0; group < 10; ++group) {
        Node& g = board.CreateChild("group");
        g.localPosition = {coordinate(random) / 4, coordinate(random) / 4};
        g.localRotation = static_cast<float>(group * 7);
        for (int i = 0; i < 20; ++i) {
            Node& n = g.CreateChild("tile");
            n.localPosition = {coordinate(random), coordinate(random)};
            n.sortingOrder = order(random);
            n.SetTag(i % 2 == 0 ? "hextile" : "card");
            Collider2D collider;
            collider.shape = i % 3 == 0 ? ColliderShape::Circle : ColliderShape::Box;
            collider.size = {120, 140};
            collider.radius = 70;
            collider.enabled = i % 10 != 9;
            n.collider = collider;
            if (i == 13)
                n.SetActive(false);
        }
    }
    std::vector<Vec3> points;
    for (int i = 0; i < 1024; ++i)
        points.push_back({coordinate(random), coordinate(random), 0});
    std::size_t next = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        auto hit = Physics2D::Raycast(points[next++ & 1023]);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Raycast_200Colliders)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace tessmoor
