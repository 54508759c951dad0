#pragma once
// A real game scene booted headless by the simulator, with synthetic fingers at world
// points: the tests act on it exactly as a player would.
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "platform/AudioEngine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"
#include "sim/SimGame.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tessmoor::sim {

class GameSceneFixture : public ::testing::Test {
protected:
    // Above the height at which a dragged god leaves its card.
    static constexpr float kLift = 250.0f;

    void SetUp() override { Boot(GameMode::normal, 31); }

    void Boot(GameMode mode, int seed) {
        game_.reset();
        // A first start of the app: no saved game or player data from an earlier test.
        Preferences::Use(nullptr);
        Options options;
        options.command = "play";
        options.mode = mode;
        game_ = std::make_unique<SimGame>(options, seed);
        AudioEngine::ClearFired();
        auto booted = game_->Boot();
        ASSERT_TRUE(booted.ok()) << booted.error();
        ASSERT_TRUE(gc().canTap);
    }

    GameController& gc() const { return game_->Controller(); }
    TouchDriver touch() const { return TouchDriver(game_->engine()); }

    // The first draft card with a god and a free tile that takes (or, with `accepting`
    // false, refuses) it.
    std::pair<Card*, HexTile*> CardAndTile(bool accepting) const {
        for (int i = 0; i < DraftController::kSlotCount; ++i) {
            Card* card = gc().draftController->SlotCard(i);
            if (!card || !card->currentHexTile)
                continue;
            for (HexTile* tile : gc().boardController->gridHexTiles)
                if (!tile->currentCreature && gc().TileAcceptsCard(*tile, *card->cardData) == accepting)
                    return {card, tile};
        }
        return {nullptr, nullptr};
    }

    // Lifts the card's god, carries it to the tile and lets go there.
    void DragToTile(Card* card, HexTile* tile) const {
        const Vec3 from = card->node().WorldPosition();
        touch().DragAlong({from, from + Vec3{0, kLift, 0}, tile->node().WorldPosition()});
    }

    static long CountLogLines(const std::string& line) {
        return std::count(Log::Lines().begin(), Log::Lines().end(), line);
    }
    static long CountSounds(const std::string& name) {
        return std::count(AudioEngine::Fired().begin(), AudioEngine::Fired().end(), "event:/Sound/" + name);
    }

    std::unique_ptr<SimGame> game_;
};

} // namespace tessmoor::sim
