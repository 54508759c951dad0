#pragma once
// A main scene headless with what the card screens need: the shipped catalogue, the player's
// data on an empty preference store, and synthetic fingers at world points.
#include "core/GameDataManager.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "platform/Assets.h"
#include "platform/AudioEngine.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"

#include <gtest/gtest.h>

namespace tessmoor {

class MenuSceneFixture : public ::testing::Test {
protected:
    MenuSceneFixture() {
        Preferences::Use(nullptr);
        Log::Clear();
        Log::SetEnabled(true);
        AudioEngine::ClearFired();
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        engine.scenes().RegisterScene(kMainScene, [](Node&) {});
        engine.scenes().RegisterScene(kGameScene, [](Node&) {});
        engine.scenes().LoadSceneNow(kMainScene);
        data = &engine.scenes().PersistentRoot().CreateChild("GameData").AddComponent<GameDataManager>();
        persistent = &engine.scenes().PersistentRoot().CreateChild("Data").AddComponent<PersistentDataManager>();
        engine.RunUntil([&] { return persistent->isInit; }, 100);
    }
    ~MenuSceneFixture() override {
        Preferences::Use(nullptr);
        Log::SetEnabled(false);
        Log::Clear();
    }

    Node& Root() { return engine.scenes().SceneRoot(); }
    TouchDriver Finger() { return TouchDriver(engine); }
    // A finger resting on a point for that long.
    void Hold(Vec3 world, float seconds) {
        const int frames = static_cast<int>(seconds / engine.FixedStep());
        for (int i = 0; i < frames; ++i)
            Finger().Touch(world, static_cast<int>(TouchPhase::Stationary));
    }
    void Wait(float seconds) { engine.RunFor(seconds); }

    Engine engine{ClockMode::Virtual};
    GameDataManager* data = nullptr;
    PersistentDataManager* persistent = nullptr;
};

} // namespace tessmoor
