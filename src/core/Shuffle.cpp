/*
 * Keeps the attached step counter and the scene check in one shared static state, and the app-wide
 * generator in another. The counter is borrowed, so its owner must detach it before it goes away.
 */
#include "core/Shuffle.h"

namespace tessmoor {

namespace {

struct CounterState {
    int32_t* attached = nullptr;
    std::function<bool()> inGameScene;
};

CounterState& State() {
    static CounterState state;
    return state;
}

} // namespace

void SeededDrawCounter::Attach(int32_t* counter) {
    State().attached = counter;
}

void SeededDrawCounter::Detach(int32_t* counter) {
    if (State().attached == counter) {
        State().attached = nullptr;
    }
}

void SeededDrawCounter::CountStep() {
    CounterState& state = State();
    // The function is tested before it is called, since calling an empty std::function throws.
    if (state.attached != nullptr && state.inGameScene && state.inGameScene()) {
        *state.attached += 1;
    }
}

void SeededDrawCounter::SetInGameScene(std::function<bool()> sceneCheck) {
    State().inGameScene = std::move(sceneCheck);
}

SeededRandom& AppShuffleRandom() {
    static SeededRandom random;
    return random;
}

} // namespace tessmoor
