#pragma once
// A headless engine on the virtual clock with a fixed step that is exact in binary, an
// event trail the scenario's components write to, and a component that records the
// engine's calls. Every engine test starts from a clean log and a seeded engine random.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tessmoor {

using Trail = std::vector<std::string>;

// Writes "<label>.<call>" to the trail for every engine call it gets, then runs the
// scenario's hook for that call, if any.
class Probe : public Component {
public:
    using Hook = std::function<void(Probe&)>;
    Probe(Trail& trail, std::string label) : trail_(trail), label_(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnStart() override {
        Note("OnStart");
        Run(onStart);
    }
    void Update(float) override {
        ++updates;
        Note("Update");
        Run(onUpdate);
    }
    void OnApplicationPause(bool paused) override {
        Note(paused ? "Pause" : "Resume");
        Run(onPause);
    }
    void OnReturnedToPool() override { Note("Returned"); }
    void OnDestroy() override {
        Note("OnDestroy");
        Run(onDestroy);
    }

    void Note(const std::string& what) {
        if (!quiet)
            trail_.push_back(label_ + "." + what);
    }
    Trail& trail() { return trail_; }

    int updates = 0;
    bool quiet = false; // writes nothing to the trail
    Hook onStart, onUpdate, onPause, onDestroy;

private:
    void Run(const Hook& hook) {
        if (hook)
            hook(*this);
    }
    Trail& trail_;
    std::string label_;
};

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.125f;

    EngineFixture() {
        Log::Clear();
        Log::SetEnabled(false);
        EngineRandom::SeedForTesting(20240601);
        engine.SetFixedStep(kStep);
    }
    ~EngineFixture() override {
        Log::Clear();
        Log::SetEnabled(false);
    }

    Node& Spawn(const std::string& name) { return engine.scenes().SceneRoot().CreateChild(name); }
    // A node in the scene with a probe on it.
    Probe& SpawnProbe(const std::string& label) { return Spawn(label).AddComponent<Probe>(trail, label); }
    // A probe past its first frame, with the trail cleared: its sequences start from frame 1.
    Probe& StartedProbe(const std::string& label) {
        Probe& probe = SpawnProbe(label);
        engine.RunFrame();
        trail.clear();
        probe.quiet = true;
        return probe;
    }
    std::size_t Count(const std::string& entry) const {
        return static_cast<std::size_t>(std::count(trail.begin(), trail.end(), entry));
    }

    // The trail outlives the engine: components write to it while the engine ends.
    Trail trail;
    Engine engine;
};

} // namespace tessmoor
