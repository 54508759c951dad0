#pragma once
// The whole app booted headless on a virtual clock: splash, load overlay, main menu and game
// scene, driven with synthetic touches and the back key as a player would.
#include "core/GameController.h"
#include "core/SceneNames.h"
#include "core/view/UIController.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Application.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"
#include "shell/LoadManager.h"
#include "shell/Scenes.h"
#include "tutorial/TutorialSeen.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tessmoor {

class ShellFixture : public ::testing::Test {
protected:
    // Starts the app on the store set before. `serviceAt` makes it the window app's run on
    // the web service at that address.
    void Boot(const std::string& systemLocale = "en_US.UTF-8", const std::string& serviceAt = "") {
        engine_.reset();
        engine_ = std::make_unique<Engine>(ClockMode::Virtual);
        Assets::SetRootFromEnvironment(TESSMOOR_ASSET_DIR);
        Log::SetEnabled(true);
        Log::Clear();
        ASSERT_TRUE(Localization::Load().ok());
        NextGameSettings next;
        next.openMainMenu = true;
        next.systemLocale = systemLocale;
        if (!serviceAt.empty()) {
            InternetUtility::SetBaseAddress(serviceAt);
            next.useWebService = true;
        }
        SetNextGame(next);
        RegisterGameScenes(engine_->scenes());
        engine_->scenes().LoadSceneNow(kSplashScene);
        ASSERT_TRUE(RunUntilScene(kMainScene)) << "no main menu; log ends " << LogTail();
    }

    void TearDown() override {
        engine_.reset();
        Preferences::Use(nullptr);
        if (NextGame().useWebService) {
            PlayerIdentity::Install(nullptr);
            InternetUtility::SetBaseAddress("http://127.0.0.1:8080");
        }
        SetNextGame(NextGameSettings{});
    }

    // A first start: an empty store.
    void FreshStore() { Preferences::Use(nullptr); }
    // A player who has seen the tutorial, which an empty store opens at the first game.
    void StoreWithTutorialSeen() {
        FreshStore();
        ASSERT_TRUE(StoreTutorialAsShown(Store()).ok());
    }

    PreferenceStore& Store() { return Preferences::Get(); }
    PersistentDataManager& Data() { return *PersistentDataManager::Instance(); }
    Engine& engine() { return *engine_; }
    Node& Root() { return engine_->scenes().SceneRoot(); }
    Node* Find(const std::string& name) { return Root().FindChild(name); }

    // Runs until `scene` is active, its overlay has faded and the scene has had a second.
    bool RunUntilScene(const std::string& scene) {
        const bool loaded = engine_->RunUntil(
            [&] {
                return engine_->scenes().ActiveSceneName() == scene && !engine_->scenes().IsLoadPending() &&
                       LoadManager::Instance() && LoadManager::Instance()->canLoad;
            },
            200000);
        engine_->RunFor(1.0);
        return loaded;
    }

    // Runs until the game scene takes input.
    bool RunUntilBoardReady() {
        if (!RunUntilScene(kGameScene))
            return false;
        return engine_->RunUntil(
            [] {
                GameController* gc = GameController::Instance();
                return gc && gc->IsReady();
            },
            200000);
    }

    // Taps a node where it stands now.
    void Tap(const std::string& name) {
        Node* node = Find(name);
        ASSERT_NE(node, nullptr) << "no node " << name;
        TouchDriver(*engine_).Tap(node->WorldPosition());
        engine_->RunFor(1.0);
    }

    void Back() {
        engine_->input().FeedKeyDown(Key::Back);
        engine_->RunFor(1.0);
    }

    static std::string LogTail(std::size_t n = 15) {
        const auto& lines = Log::Lines();
        std::string tail;
        for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
            tail += "\n  " + lines[i];
        return tail;
    }

    std::unique_ptr<Engine> engine_;
};

} // namespace tessmoor
