/*
 * Builds the card database in a coroutine started on awake: read the text, parse it, store the
 * cards, then raise dataIsLoaded; a failure ends it early with loadError set.
 */
#include "core/GameDataManager.h"

#include "platform/Assets.h"
#include "platform/Log.h"

namespace tessmoor {

void GameDataManager::OnInstanceAwake() { Start(CoBuildDatabase()); }

CardRef GameDataManager::FindCard(CardName cardName) const { return tessmoor::FindCard(cardDatabase, cardName); }

Co GameDataManager::CoBuildDatabase() {
    dataIsLoaded = false;
    // Text already in gameDataJson is parsed as it stands; the asset is read only when it is
    // empty.
    if (gameDataJson.empty()) {
        Result<std::string> text = Assets::ReadText(kAssetPath);
        if (!text) {
            loadError = text.error();
            Log::Error("The card catalogue cannot be loaded: " + loadError);
            co_return;
        }
        gameDataJson = std::move(text).value();
    }
    Result<CardList> cards = ParseCardCatalogue(gameDataJson, kAssetPath);
    if (!cards) {
        // The catalogue stays unloaded; whoever waits for it sees loadError.
        loadError = cards.error();
        Log::Error("The card catalogue cannot be loaded: " + loadError);
        co_return;
    }
    cardDatabase = std::move(cards).value();
    // The flag follows a frame after the cards are stored, so it never precedes them.
    co_await NextFrame();
    dataIsLoaded = true;
    co_await NextFrame();
}

} // namespace tessmoor
