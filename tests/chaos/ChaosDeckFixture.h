#pragma once
// Chaos decks for the tests: the shipped catalogue, and a whole deck whose cards mostly stand
// on gods of other kingdoms than their own.
#include "chaos/ChaosDeck.h"
#include "core/CardCatalogue.h"
#include "core/GameDataManager.h"
#include "platform/Assets.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessmoor {

inline CardList ShippedCatalogue() {
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    const Result<std::string> text = Assets::ReadText(GameDataManager::kAssetPath);
    EXPECT_TRUE(text.ok());
    Result<CardList> catalogue = ParseCardCatalogue(text.value(), GameDataManager::kAssetPath);
    EXPECT_TRUE(catalogue.ok()) << catalogue.error();
    return catalogue.value();
}

// Place k holds the card 63 - k: SnowCreature10 on Fire0 down to WoodCreature7 (28) on Snow5.
inline CardName WholeDeckCard(int place) {
    return static_cast<CardName>(63 - place);
}

inline std::vector<ChaosDeckInfo> WholeChaosDeck() {
    std::vector<ChaosDeckInfo> deck;
    for (int k = 0; k < kChaosPlaceCount; ++k)
        deck.push_back({true, WholeDeckCard(k), static_cast<GodName>(k), static_cast<KingdomType>(k / 6)});
    return deck;
}

} // namespace tessmoor
