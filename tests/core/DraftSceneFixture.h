#pragma once
// A headless game scene with what the draft needs: the card catalogue of the shipped data,
// the pool "Game" with the card and god templates, a turn engine with the shipped board (for
// the card counter and the end check) and an empty mana bar, and the draft with its three
// slots. Sequences run on the virtual clock, so their
// waits cost nothing.
#include "core/BoardController.h"
#include "core/BoardLayout.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/ManaGemController.h"
#include "core/SceneNames.h"
#include "core/Shuffle.h"
#include "platform/Assets.h"
#include "platform/AudioEngine.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tessmoor {

class DraftSceneFixture : public ::testing::Test {
protected:
    DraftSceneFixture() {
        Log::Clear();
        Log::SetEnabled(true);
        AudioEngine::ClearFired();
        EngineRandom::SeedForTesting(20240108);
        // The unseeded generator of a normal game starts from the tick count: fixed here,
        // so that every run deals the same cards.
        Device::OverrideTickCount([] { return 20240108; });
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        SeededDrawCounter::SetInGameScene(IsGameSceneActive);
        engine.scenes().RegisterScene(kGameScene, [](Node&) {});
        engine.scenes().RegisterScene(kMainScene, [](Node&) {});
        LoadScene(kGameScene);
        data = &engine.scenes().PersistentRoot().CreateChild("GameData").AddComponent<GameDataManager>();
        engine.RunUntil([&] { return data->dataIsLoaded; }, 100);
    }
    ~DraftSceneFixture() override {
        SeededDrawCounter::SetInGameScene(nullptr);
        Device::OverrideTickCount(nullptr);
        Log::Clear();
        Log::SetEnabled(false);
    }

    // Loads the scene and builds the draft's surroundings in it.
    void LoadScene(const char* sceneName) {
        engine.scenes().LoadSceneNow(sceneName);
        Node& root = engine.scenes().SceneRoot();
        RegisterCardTemplates(Pool());
        RegisterHexTileTemplates(Pool());
        game = &root.CreateChild("GameController").AddComponent<GameController>();
        // The parent of floaters and particles.
        game->gameAnchor = &root.CreateChild("GameAnchor");
        // Board tiles without kingdom types: a god can always be placed.
        const auto layout = LoadBoardLayout();
        ASSERT_TRUE(layout.ok()) << layout.error();
        board = &BuildBoard(root, layout.value());
        board->Setup();
        game->boardController = board;
        // No gems: nothing in the draft's rules depends on them.
        game->manaGemController = &BuildManaBar(root);
        draft = &BuildDraft(root);
        game->draftController = draft;
        // Without a HUD the turn engine does not start a game of its own; the tests deal by hand.
    }

    ObjectPool& Pool() { return GamePool(); }

    // Runs a sequence of the draft, and every one it starts, to its end.
    void Run(Co sequence) {
        draft->Start(std::move(sequence));
        ASSERT_TRUE(engine.RunUntil([&] { return draft->RunningSequenceCount() == 0; }, 10000));
    }

    // A new normal game: the deck, the piles and the first deal.
    void StartDraft() {
        draft->SetupRandomSeed();
        draft->SetupDraftDecks(true);
        Run(draft->CoGenerateVisibleCardDecks(true));
        Run(draft->CoCreateDraft());
    }

    Card* SlotCard(int i) const { return draft->draftSlots[static_cast<size_t>(i)]->currentDraftCard.Get(); }

    static size_t CountFired(const std::string& soundName) {
        const auto& fired = AudioEngine::Fired();
        return static_cast<size_t>(std::count(fired.begin(), fired.end(), "event:/Sound/" + soundName));
    }

    static size_t CountLogLines(const std::string& line) {
        const auto& lines = Log::Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    Engine engine;
    GameDataManager* data = nullptr;
    GameController* game = nullptr;
    BoardController* board = nullptr;
    DraftController* draft = nullptr;
};

} // namespace tessmoor
