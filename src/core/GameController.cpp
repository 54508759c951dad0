/*
 * Runs one game as a chain of coroutines: a start sequence fills board, gems and draft, a placed
 * god triggers its ability, and that leads into the next turn, which pays, deals, checks for the
 * end and gives input back. The canTap flag ties these together: a sequence turns it off before
 * its first wait and turns it on again only once the state is complete and saved. Pointers needed
 * after a wait are mostly held in Handles, because a node can leave the game in the meantime.
 * Abilities reach later turns through flags such as nextRefreshDoesNotCostMana, which the turn and
 * refresh code reads and clears.
 */
#include "core/GameController.h"

#include <algorithm>

#include "abilities/CardAbilityController.h"
#include "audio/AudioManager.h"
#include "chaos/ChaosDeck.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftQueries.h"
#include "core/DraftSlotController.h"
#include "core/Feedback.h"
#include "core/GameDataManager.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "ui/LayerManager.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/RuleRandom.h"
#include "core/WeeklySeed.h"
#include "weekly/WeeklyChallengeManager.h"
#include "core/view/UIController.h"
#include "platform/EngineRandom.h"
#include "core/view/CardUI.h"
#include "core/view/Effects.h"
#include "core/view/HexTileUI.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "protocol/ReplayMoves.h"
#include "tutorial/TutorialController.h"
#include "ui/UIUtility.h"

namespace tessmoor {

void GameController::OnInstanceAwake() {
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "InGame");
}

void GameController::OnStart() {
    // A scene that holds the whole game starts it; a partial scene (a test of one piece) does not.
    if (boardController && draftController && manaGemController && uIController)
        Start(CoStartGame());
}

// Falls back to 0 when there is no weekly manager or when no seed can be made from the date, so
// callers always get a usable number.
int32_t GameController::WeeklySeedForToday() const {
    const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    if (!weekly)
        return 0;
    const CalendarDate m = weekly->CurrentMonday();
    return TryWeeklySeed(m.year, m.month, m.day, weekly->WeekdayIndex()).value_or(0);
}

// A tile with three kingdom types costs 3, or 2 when one of them is the card's affinity. A tile
// without types costs 0; the result cannot go negative, because the reduction needs at least one
// type in the list.
int32_t GameController::PriceOfTile(const HexTile& boardTile, const CardData& card) {
    const auto& types = boardTile.kingdomTypes;
    int32_t price = static_cast<int32_t>(types.size());
    if (std::find(types.begin(), types.end(), card.kingdomAffinity) != types.end())
        price -= 1;
    return price;
}

// Expects manaGemController to be set. An occupied tile is refused before any price or ability is
// looked at.
bool GameController::TileAcceptsCard(const HexTile& boardTile, const CardData& card) const {
    if (boardTile.currentCreature)
        return false;
    const auto anywhere = [](CardAblilty a) {
        return a == CardAblilty::CanPlayAnywhere || a == CardAblilty::CurrentManaGemIsNotRemoved;
    };
    const ManaGemItemController* gem = manaGemController->currentManaGem.Get();
    if (!gem)
        return boardTile.kingdomTypes.empty() || card.cardAbility == CardAblilty::CurrentManaGemIsNotRemoved;
    // With a gem of 2, a tile of three types is taken when one is the card's affinity (price 2)
    // and refused otherwise (price 3). A copy card borrows the freedom of the last played ability,
    // since that is the ability it will run.
    return anywhere(card.cardAbility) || gem->value >= PriceOfTile(boardTile, card) ||
           (card.cardAbility == CardAblilty::CopyLastPlayedAbility && anywhere(lastPlayedAbility));
}

// Runs before a saved game is restored as well as before a new one, so both start from the same
// defaults. It leaves gameMode alone, because CoStartGame and CoNewGame settle that separately.
void GameController::ResetForNewGame() {
    gameInteractionState = GameInteractionState::build;
    score = 0;
    manaGemScore = 0;
    turn = 1;
    maxTurns = 12;
    canLockCard = true;
    gameEnd = false;
    destroyedCreatures.clear();
    refreshDraft = false;
    nextRefreshDoesNotCostMana = false;
    currentManaGemIsNotRemoved = false;
    onlyOneCardDraft = false;
    cantLockOrRefreshCooldown = 0;
    refreshCostCounter = 1;
    canUseAbilityTwice = false;
    hasCompletedAllCrystals = false;
    crystalCompleteBonus = 0;
    amountOfRefreshes = 0;
    if (uIController)
        uIController->ResetUI();
}

Co GameController::CoStartGame() {
    if (layerManager)
        layerManager->ResetSortingOrder();
    // Input stays off until the new or restored game is complete; on the new game path CoNewGame
    // turns it on as one of its last steps.
    canTap = false;
    // A game's rule choices are unseeded until a day ticket or a restored record says otherwise.
    RuleRandom::UseUnseeded();
    dayTicket.clear();
    playedMoves.clear();
    // A player who has never seen the tutorial plays it first; it sets up its own game.
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (tutorialController && data && !data->generalSaveData.hasShownTutorialIntroduction) {
        tutorialController->Start(tutorialController->CoStartTutorial());
        co_return;
    }
    ResetForNewGame();
    if (GameSaveManager* saves = GameSaveManager::Instance()) {
        const std::string selected = Preferences::Get().GetString(prefs::gameMode);
        // The stored text counts only if it matches the mode's own spelling exactly. Anything
        // else, including no stored mode, leaves gameMode as it was.
        if (const auto mode = ParseEnum<GameMode>(selected); mode && ToString(*mode) == selected)
            gameMode = *mode;
        const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
        // The mode must be settled by now, since the record is looked up by it. The weekday is
        // passed along too, with 0 standing in when there is no weekly manager.
        if (auto record = saves->RecordToRestore(gameMode, weekly ? weekly->WeekdayIndex() : 0)) {
            Log::Write("Continue the saved " + std::string(ToString(record->gameMode)) + " game");
            // The record is moved into the save manager before its restore coroutine starts, and
            // this sequence then ends so that CoNewGame does not build a second game over it.
            saves->currentGameState = std::move(*record);
            Start(saves->CoRestoreGameState());
            co_return;
        }
    }
    co_await CoNewGame();
}

Co GameController::CoNewGame() {
    if (gameMode == GameMode::chaos) {
        // The menus start a chaos game only with a whole chaos deck; anything else that asks
        // for one without it gets a normal game rather than a draft with nothing to deal.
        const GameDataManager* data = GameDataManager::Instance();
        const PersistentDataManager* persistent = PersistentDataManager::Instance();
        // Missing game or player data becomes an error result like a faulty deck does, so a single
        // check below covers both cases.
        const Result<CardList> chaos =
            data && persistent ? BuildChaosDeck(persistent->generalSaveData.chaosDeck, data->cardDatabase)
                               : Result<CardList>(Error{"the player's data is not loaded"});
        if (!chaos) {
            Log::Error(chaos.error() + "; a normal game starts instead");
            gameMode = GameMode::normal;
        }
    }
    // Has to follow the chaos fallback, because tickets depend on the final gameMode, and precede
    // the setup below, so that rule choices made there already draw on the ticket's seed.
    TakeDayTicket();
    destroyedCreatures.clear();
    boardController->Setup();
    // Only a weekly game passes a seed, which ties its board to the day; other modes pass none.
    boardController->GenerateGameBoard(gameMode == GameMode::weekly ? std::optional<int32_t>(WeeklySeedForToday())
                                                                    : std::nullopt);
    manaGemController->Setup();
    draftController->SetupRandomSeed();
    draftController->SetupDraftDecks(true);
    co_await boardController->CoUpdateKingdomUI(false, nullptr);

    // Started rather than awaited, so it runs alongside the board intro. The draft itself waits
    // for the intro to end.
    Start(draftController->CoGenerateVisibleCardDecks(true));
    co_await boardController->CoBoardIntro();
    co_await draftController->CoCreateDraft();

    if (uIController)
        uIController->UpdateUI();
    boardController->StartIdleFloating();
    gameInteractionState = GameInteractionState::build;
    // Saved before input is given back, so the stored state is the untouched opening position and
    // not one with a move half done.
    SaveRunningGame();
    canTap = true;
    ToggleCreatureColliders(true);
}

// The card may be null, for a god that does not come from the draft; then no move is recorded and
// no card is cleaned up. God and tile must both be valid on entry.
Co GameController::CoAddHexTileToBoard(Card* cardToRemove, HexTile* hexTileToAdd, HexTile* targetBoardHex) {
    Handle<Card> card(cardToRemove);
    Handle<HexTile> god(hexTileToAdd);
    Handle<HexTile> tile(targetBoardHex);

    // Written before anything waits, while the card still has its draft slot; the ability step
    // later takes it out of the draft.
    if (card)
        RecordPlace(card->draftSlotIndex, tile->x, tile->y);
    tile->node().collider->enabled = false;
    // The tile counts as occupied before the first wait, so TileAcceptsCard and the free tile
    // searches refuse it while the god is still sliding into place.
    tile->currentCreature = god.Get();
    god->x = tile->x;
    god->y = tile->y;
    god->currentBoardHex = tile.Get();
    god->node().SetParent(tile->node(), true);
    DoLocalMove(god->node(), Vec3{0, 0, 0}, 0.2f);
    DoScale(god->node(), 0.9f, 0.2f);
    if (Node* shadow = god->hexTileUI ? god->hexTileUI->hexTileShadow : nullptr) {
        DoLocalMove(*shadow, Vec3{0, 7, 0}, 0.2f);
        DoFade(*shadow, 0, 0.2f);
    }
    // As long as the move and scale tweens above, so the landing effects start when the god
    // arrives. If god or tile is gone by then, neither the ability nor the next turn follows.
    co_await Wait(0.2f);
    if (!god || !tile)
        co_return;

    if (!isTutorial)
        Start(CoCreateRippleEffect(god.Get()));
    DoScale(god->node(), 1.0f, 0.6f).SetEase(Ease::OutBack);
    AudioManager::PlaySoundEvent(SoundEvent::GodTilePlace);
    CreateParticle("CreaturePlaceParticle", tile->node().WorldPosition(), nullptr, 0);
    ShakeBoard(3, 0.2f);
    if (card)
        card->currentHexTile = nullptr;
    // The god joins the list only after landing. CoRestart returns the nodes in this list to the
    // pool, and ToggleCreatureColliders works through the same list.
    boardController->gameHexTiles.push_back(god.Get());
    if (layerManager)
        layerManager->ResetSortingOrder();
    co_await Wait(0.6f);
    if (!god || !tile)
        co_return;

    co_await CoTriggerAbility(god.Get(), tile.Get(), card.Get(), true);
}

// Runs the card's ability, lets waiting draft cards copy the result, disposes of the card and
// then, if asked, starts the next turn. Abilities that place further gods can pass canAdvanceTurn
// as false so that one placement does not count as several turns.
Co GameController::CoTriggerAbility(HexTile* godIn, HexTile* boardTileIn, Card* cardIn, bool canAdvanceTurn) {
    Handle<HexTile> god(godIn);
    Handle<HexTile> boardTile(boardTileIn);
    Handle<Card> card(cardIn);
    // The record that prices the tile at the next turn, kept in case the god or the card
    // leaves before then.
    const CardRef record = god && god->cardData ? god->cardData : (card ? card->cardData : nullptr);
    const CardAblilty ability = card ? card->cardAblilty : CardAblilty::None;
    // The fallback name has no effect: the places that use cardName test the card first.
    const CardName cardName = card ? card->cardName : CardName::FireCreature1;
    if (card)
        Log::Write(std::string(ToString(cardName)) + " triggers ability: " + std::string(ToString(ability)));

    if (CardAbilityController* abilities = cardAbilityController) {
        // The copy branch comes first, so a copied ability runs once and leaves canUseAbilityTwice
        // set for a later card.
        if (ability == CardAblilty::CopyLastPlayedAbility) {
            // Nothing has been played yet while the last played ability is still the copy.
            if (lastPlayedAbility != CardAblilty::CopyLastPlayedAbility) {
                Log::Write("Copy ability: " + std::string(ToString(lastPlayedAbility)));
                co_await abilities->CoTriggerAbility(lastPlayedAbility, card.Get(), god.Get(),
                                                     boardTile.Get());
            }
        } else if (ability != CardAblilty::OnlyOneCardNextTurnItGains5 && canUseAbilityTwice) {
            // Cleared before the first run, so if the ability sets the flag again while it runs,
            // that value lasts for a later card. OnlyOneCardNextTurnItGains5 is not doubled and
            // does not use the flag up.
            canUseAbilityTwice = false;
            co_await abilities->CoTriggerAbility(ability, card.Get(), god.Get(), boardTile.Get());
            co_await Wait(1.0f);
            co_await abilities->CoTriggerAbility(ability, card.Get(), god.Get(), boardTile.Get());
        } else {
            co_await abilities->CoTriggerAbility(ability, card.Get(), god.Get(), boardTile.Get());
        }

        // Waiting draft cards copy the god now standing on the tile, unless it is one of theirs.
        Handle<HexTile> standing(boardTile ? boardTile->currentCreature.Get() : nullptr);
        // The god is read from the tile only now, because the ability may have replaced or removed
        // the one that was placed.
        if (standing && !(standing->cardData &&
                          standing->cardData->cardAbility == CardAblilty::DraftCopyLastPlayedCreature)) {
            // The god is tested again in each round, since the copy awaited for one slot may
            // outlast it.
            for (int i = 0; i < DraftController::kSlotCount && standing; ++i) {
                Card* waiting = draftController->SlotCard(i);
                if (waiting && waiting->cardAblilty == CardAblilty::DraftCopyLastPlayedCreature)
                    co_await abilities->DraftCopyLastPlayedCreature(waiting, standing.Get());
            }
        }
    } else {
        co_await NextFrame();
    }

    ObjectPool& pool = GamePool();
    if (card && cardName != CardName::WaterCreature5 && IsInDraft(*draftController, card.Get())) {
        co_await draftController->CoRemoveCardFromDraft(card.Get());
    } else if (card && pool.IsTaken(card->node())) {
        // WaterCreature5 leaves without touching its slot; a card that no slot holds any more
        // (parked by an ability, or the carrier of a summoned god) is of no further use.
        pool.Return(card->node());
    }

    if (canAdvanceTurn) {
        // Priced after the ability has run, so kingdom types it changed on the tile count at their
        // new number. If the tile or the record is missing, the cost is 0 and nothing is paid.
        const int32_t cost = boardTile && record ? PriceOfTile(*boardTile, *record) : 0;
        // Not awaited: the caller gets control back after one frame while the turn goes on by
        // itself. Code that needs the finished turn has to wait for canTap or gameEnd instead.
        Start(CoNextTurn(cost, god.Get()));
    }
    co_await NextFrame();
}

// The order matters: crystals, payment, full board check, new draft, then the check for possible
// moves, which needs the newly dealt cards. Each path that ends the game returns before input is
// given back.
Co GameController::CoNextTurn(int32_t manaCost, HexTile* lastPlacedGodIn) {
    Handle<HexTile> lastPlacedGod(lastPlacedGodIn);
    canTap = false;
    turn += 1;
    co_await boardController->CoUpdateKingdomUI(true, lastPlacedGod.Get());

    // Counted down before the player's turn begins. A value of 2 set by an ability becomes 1 here
    // and blocks Refresh and Lock for the coming turn; the next placement brings it to 0 and frees
    // them.
    if (cantLockOrRefreshCooldown > 0)
        cantLockOrRefreshCooldown -= 1;

    // Skips payment for this one turn and clears itself; the gem stays even if the tile had a
    // price.
    if (currentManaGemIsNotRemoved) {
        currentManaGemIsNotRemoved = false;
    } else if (manaGemController->currentManaGem) {
        // The test below follows in the same step, so it sees the payment only as long as
        // CoChangeCurrentManaGem lowers the value before its first wait. A gem of 3 that pays 2
        // stays with 1, while a gem of 2 reaches 0 and is replaced.
        if (manaCost > 0)
            Start(manaGemController->CoChangeCurrentManaGem(-manaCost));
        if (manaGemController->currentManaGem && manaGemController->currentManaGem->value == 0) {
            co_await manaGemController->CoRemoveCurrentCostItem();
            co_await manaGemController->CoAddManaGemItem();
        }
    }

    // Checked before the deal, since a full board has no use for new cards.
    if (boardController->IsFull()) {
        AudioManager::PlaySoundEvent(SoundEvent::BoardCompleted);
        Start(CoGameOver(0));
        co_return;
    }

    if (uIController)
        uIController->UpdateUI();
    co_await draftController->CoRefreshDraftTiles();

    // The deal may already have started the game over for the same reason; the sound
    // still tells the player why the game ended, and the second start is ignored.
    if (!CheckIfCanPlaceMoreCreatures()) {
        AudioManager::PlaySoundEvent(SoundEvent::BoardFail);
        Start(CoGameOver(0));
        co_return;
    }
    if (gameEnd)
        co_return;

    refreshDraft = false;
    // Locking is offered only while no card is locked; with a locked card, the same button
    // unlocks.
    canLockCard = !AnyCardLocked(*draftController);
    if (uIController)
        uIController->UpdateLockButton();
    gameInteractionState = GameInteractionState::build;
    // Each turn starts again at the cheap refresh, which costs 1.
    refreshCostCounter = 1;
    if (uIController)
        uIController->UpdateUI();
    ToggleCreatureColliders(true);

    if (cantLockOrRefreshCooldown != 0) {
        UnlockAllCards(*draftController);
        canLockCard = true;
        if (uIController)
            uIController->UpdateLockButton();
        // During the cooldown the player cannot refresh, so a draft with no affordable tile would
        // leave no move. The cooldown is then lifted and a refresh made for the player, at the
        // usual cost but neither recorded nor counted as a manual one.
        if (IsStuck()) {
            if (manaGemController->currentManaGem) {
                cantLockOrRefreshCooldown = 0;
                Start(CoRefreshDraft(false));
            } else {
                AudioManager::PlaySoundEvent(SoundEvent::BoardFail);
                Start(CoGameOver(0));
            }
            // Outside the tutorial, CoRefreshDraft itself saves and gives input back, so the steps
            // below must not run alongside it.
            co_return;
        }
    }

    if (isTutorial) {
        // The tutorial neither saves nor gives input back: its script goes on instead.
        if (cantLockOrRefreshCooldown == 0 && tutorialController)
            tutorialController->ResumeAfterPlacement();
        co_return;
    }

    SaveRunningGame();
    canTap = true;
}

// Asks whether the current gem can pay for any card on any free tile, whereas
// CheckIfCanPlaceMoreCreatures also counts the gems still to come. A free tile without types costs
// 0, so one card with data is enough there.
bool GameController::IsStuck() const {
    // A missing current gem has nothing to pay with: it counts as value 0.
    const int32_t gemValue = manaGemController->currentManaGem ? manaGemController->currentManaGem->value : 0;
    for (HexTile* tile : boardController->gridHexTiles) {
        if (tile->currentCreature)
            continue;
        for (Card* card : DraftCards(*draftController))
            if (card->cardData && PriceOfTile(*tile, *card->cardData) <= gemValue)
                return false;
    }
    return true;
}

bool GameController::CheckIfCanPlaceMoreCreatures() const {
    if (!boardController || !manaGemController || !draftController)
        return true; // a scene without the whole game has nothing to end
    std::vector<HexTile*> freeTiles;
    for (HexTile* tile : boardController->gridHexTiles)
        if (!tile->currentCreature)
            freeTiles.push_back(tile);
    if (freeTiles.empty())
        return false;

    // Gems still in the pile count too, because the player can reach them later; the game must not
    // end just because the current gem is too small.
    std::vector<int32_t> gems(manaGemController->manaGemPile.begin(), manaGemController->manaGemPile.end());
    for (const auto& place : manaGemController->manaGems)
        if (place)
            gems.push_back(place->value);

    const std::vector<Card*> cards = DraftCards(*draftController);
    const bool freeUntypedTile =
        std::any_of(freeTiles.begin(), freeTiles.end(), [](HexTile* t) { return t->kingdomTypes.empty(); });
    // An untyped tile costs nothing, so the gems no longer matter.
    if (freeUntypedTile)
        return true;
    if (gems.empty())
        return std::any_of(cards.begin(), cards.end(),
                           [](Card* c) { return c->cardAblilty == CardAblilty::CurrentManaGemIsNotRemoved; });

    // Comparing the largest gem is enough: if it cannot pay a price, no smaller one can. With a
    // best gem of 3, a tile of four types is playable only for a card whose affinity is among
    // them.
    const int32_t bestGem = *std::max_element(gems.begin(), gems.end());
    for (HexTile* tile : freeTiles)
        for (Card* card : cards) {
            if (card->cardAblilty == CardAblilty::CurrentManaGemIsNotRemoved)
                return true;
            if (card->cardData && bestGem >= PriceOfTile(*tile, *card->cardData))
                return true;
        }
    return false;
}

// The button is ignored while another sequence holds canTap or a cooldown runs.
void GameController::Refresh() {
    if (canTap && cantLockOrRefreshCooldown == 0)
        Start(CoRefreshDraft(true));
}

Co GameController::CoRefreshDraft(bool isManualRefresh) {
    // Leaves before canTap is touched, so a refresh without a gem changes nothing.
    if (!manaGemController->currentManaGem)
        co_return;
    canTap = false;

    if (isManualRefresh) {
        // Recorded before the reactions run, so the move stands in the text ahead of anything they
        // lead to.
        RecordRefresh();
        amountOfRefreshes += 1;
        if (cardAbilityController)
            co_await cardAbilityController->CoManualRefreshReactions();
    }

    // A free refresh leaves refreshCostCounter where it is, so the next paid one costs what this
    // one would have.
    if (nextRefreshDoesNotCostMana) {
        nextRefreshDoesNotCostMana = false;
    } else {
        // Setting the counter back before each payment keeps every refresh at 1 while such a card
        // is in the draft.
        if (AnyCardWithAbility(*draftController, CardAblilty::DraftRefreshCosts1))
            refreshCostCounter = 1;
        auto* gem = manaGemController->currentManaGem.Get();
        // With a gem of 5, the first refresh of a turn leaves 4 and the second takes those 4, so
        // the gem is used up and replaced below.
        if (refreshCostCounter == 1)
            Start(manaGemController->CoChangeCurrentManaGem(-1));
        else if (refreshCostCounter >= 2 && gem)
            Start(manaGemController->CoChangeCurrentManaGem(-gem->value));
        refreshCostCounter += 1;
    }

    if (manaGemController->currentManaGem && manaGemController->currentManaGem->value > 0) {
        co_await draftController->CoRefreshDraftTiles();
    } else {
        // A spent gem is replaced before the deal, so the new cards meet the gem that will pay for
        // them.
        co_await manaGemController->CoRemoveCurrentCostItem();
        co_await manaGemController->CoAddManaGemItem();
        co_await Wait(0.2f);
        co_await draftController->CoRefreshDraftTiles();
    }

    canLockCard = !AnyCardLocked(*draftController);
    if (uIController) {
        uIController->UpdateLockButton();
        uIController->UpdateUI();
    }
    // The deal can end the game. Input then stays off, and the finished game is not saved from
    // here after CoGameOver has cleared its record.
    if (!isTutorial && !gameEnd) {
        SaveRunningGame();
        canTap = true;
    }
}

// One button with three uses: it opens the lock selection, closes it again, or releases the locked
// cards. Which one applies follows from canLockCard and gameInteractionState.
void GameController::Lock() {
    if (!canTap || cantLockOrRefreshCooldown != 0 || !manaGemController->currentManaGem)
        return;
    if (canLockCard) {
        AudioManager::PlaySoundEvent(SoundEvent::ButtonLock);
        const bool selecting = gameInteractionState == GameInteractionState::cardLock;
        // Closing the selection is possible at any gem value, but opening it needs a gem of at
        // least 1.
        if (selecting)
            Start(draftController->CoHighlightLockCards(false));
        else if (manaGemController->currentManaGem->value >= 1)
            Start(draftController->CoHighlightLockCards(true));
        return;
    }
    RecordUnlock();
    UnlockAllCards(*draftController);
    AudioManager::PlaySoundEvent(SoundEvent::ButtonUnlock);
    canLockCard = true;
    if (uIController)
        uIController->UpdateLockButton();
}

Co GameController::CoLockCard(Card* cardToLock) {
    // No other move may start while the lock selection closes: a refresh begun in that
    // time would otherwise be handed back to the player half-way by the `canTap` below.
    canTap = false;
    Handle<Card> card(cardToLock);
    AudioManager::PlaySoundEvent(SoundEvent::CardLock);
    if (card) {
        // The slot is recorded together with setting the lock, before the wait below, as the card
        // is held only by a Handle and may be gone afterwards.
        RecordLock(card->draftSlotIndex);
        card->isLocked = true;
        card->cardUI->ShowLock(true, true);
    }
    co_await draftController->CoHighlightLockCards(false);
    // From here on the next press of the lock button releases the card instead of opening the
    // selection.
    canLockCard = false;
    if (uIController)
        uIController->UpdateLockButton();
    canTap = true;
    ToggleCreatureColliders(true);
}

Co GameController::CoGameOver(float delay) {
    // Several checks can start this in the same turn. The flag is set before the first wait, so
    // only the first call scores the gems and counts the game.
    if (gameEnd)
        co_return;
    canTap = false;
    gameEnd = true;
    co_await Wait(delay);
    Log::Write("Game Over");
    co_await CoScoreManaGems();
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        // Emptied only after scoring, so that a finished game is not offered for restoring. The
        // same save stores the raised game count.
        data->generalSaveData.gameState = std::string();
        data->generalSaveData.totalGamesPlayed += 1;
        data->Save();
    }
    co_await Wait(1.0f);
    if (showResultScreen)
        showResultScreen(*this);
}

Co GameController::CoScoreManaGems() {
    manaGemScore = 0;
    // Each round scores the gem at index 3, removes the current one and moves the row on; the loop
    // ends when that place stays empty. Gems of 3, 2 and 4 add up to 9. The raw pointer is used
    // only before the first wait, since the gem is removed after it.
    while (manaGemController && manaGemController->manaGems[3]) {
        ManaGemItemController* gem = manaGemController->manaGems[3].Get();
        manaGemScore += gem->value;
        if (uIController) {
            uIController->UpdateUI();
            CreatePathtrailFromPositionToPosition(gem->node().WorldPosition(), uIController->ScorePosition(), nullptr);
        }
        co_await manaGemController->CoRemoveCurrentCostItem();
        co_await manaGemController->CoAddManaGemItem();
    }
    if (uIController)
        uIController->UpdateUI();
}

Co GameController::CoRestart() {
    // Must come before CoStartGame, which would otherwise find the old record and restore the game
    // that is being left.
    if (GameSaveManager* saves = GameSaveManager::Instance())
        saves->ClearSavedGame();
    canTap = false;
    ObjectPool& pool = GamePool();
    // The gods go back to the pool while the list still names them; clearing it first would leave
    // their nodes on the board.
    for (const Handle<HexTile>& god : boardController->gameHexTiles)
        if (god)
            pool.Return(god->node());
    draftController->ClearDraftTiles();
    manaGemController->ClearTax();
    boardController->gameHexTiles.clear();
    co_await CoStartGame();
}

Co GameController::CoCrystalCompleteBonus() {
    // Raised before the first wait, so others see the bonus as given while it is still being paid
    // out. The flag is not tested here: the caller has to make sure of a single run.
    hasCompletedAllCrystals = true;
    for (HexTile* tile : boardController->gridHexTiles) {
        if (tile->currentCreature)
            continue;
        // Loops over a copy, because the loop waits between types and a change to the tile's own
        // list in that time would invalidate the iteration.
        for (KingdomType kingdom : std::vector<KingdomType>(tile->kingdomTypes)) {
            const Vec3 at = tile->node().WorldPosition();
            if (uIController)
                CreatePathtrailFromPositionToPosition(at, uIController->ScorePosition(), nullptr);
            const Vec3 shifted = at + Vec3{static_cast<float>(EngineRandom::LookRange(-50, 50)),
                                           static_cast<float>(EngineRandom::LookRange(-50, 50)), 0};
            CreateFloater("+6", shifted);
            CreateParticle(std::string(ToString(kingdom)) + "Particle", at, nullptr, 0);
            // Two free tiles with three types and one type pay four times 6, so 24. The sum grows
            // step by step, in time with the floaters.
            crystalCompleteBonus += 6;
            if (uIController)
                uIController->UpdateUI();
            co_await Wait(0.2f);
        }
    }
    if (uIController)
        uIController->UpdateUI();
}

void GameController::ToggleCardCopyPreview(Card* cardToPreview, bool isActive) {
    if (!cardToPreview || !cardToPreview->cardUI)
        return;
    // Changes the shown text only; the card keeps its own ability.
    cardToPreview->cardUI->UpdateCardDesc(isActive ? lastPlayedAbility : cardToPreview->cardAblilty);
}

void GameController::ToggleCreatureColliders(bool enabled) {
    for (const Handle<HexTile>& god : boardController->gameHexTiles)
        if (god && god->node().collider)
            god->node().collider->enabled = enabled;
}

void GameController::CreateValueIncreaseEffect(HexTile* targetHextile, bool /*canDisplaTrail*/) {
    if (!targetHextile)
        return;
    Node& n = targetHextile->node();
    // The shake ends by setting the scale to exactly 1, so no leftover distortion remains. The
    // callback holds a Handle because the node may be gone when the tween completes.
    DoShakeScale(n, 0.6f, 0.3f, 10).OnComplete([h = Handle<Node>(&n)] {
        if (h)
            h->localScale = {1, 1, 1};
    });
    CreateValueIncreaseParticle(n.WorldPosition(), targetHextile->kingdomType);
    // The sound name is built from the kingdom's name, as in "FireGodIncrease", so renaming a
    // kingdom also changes which sound is asked for.
    AudioManager::PlaySoundEvent(std::string(ToString(targetHextile->kingdomType)) + "GodIncrease");
}

void GameController::CreateValueIncreaseParticle(Vec3 position, KingdomType godType) {
    SpawnParticle(std::string(ToString(godType)) + "ScoreParticle", position, *gameAnchor, 300);
}

void GameController::CreateParticle(const std::string& particleType, Vec3 position, HexTile* hexTile, int layer) {
    int order = 300;
    // The layer counts only together with a tile, and 0 means to choose one: just above the board
    // tile under a placed god, so 13 over a tile drawn at 12. Without a tile the order is 300.
    if (hexTile)
        order = layer != 0 ? layer
                           : (hexTile->currentBoardHex ? hexTile->currentBoardHex->node().sortingOrder + 1
                                                       : hexTile->node().sortingOrder + 1);
    SpawnParticle(particleType, position, *gameAnchor, order);
}

void GameController::CreateFloater(const std::string& text, Vec3 position) { SpawnFloater(text, position, *gameAnchor); }

void GameController::CreatePathtrailFromPositionToPosition(Vec3 from, Vec3 to, HexTile* targetHextile) {
    // A trail without a target tile takes the look of Water.
    SpawnTrail(from, to, targetHextile ? targetHextile->kingdomType : KingdomType::Water, *gameAnchor);
}

void GameController::CreatePathtrailFromGodToCrystal(HexTile* god) {
    if (!god)
        return;
    // The sound plays even when the crystal's bonus is already active; only the particle and the
    // trail are left out then.
    AudioManager::PlaySoundEvent(std::string(ToString(god->kingdomType)) + "CrystalIncrease");
    KingdomUIController* crystal = boardController->CrystalOf(god->kingdomType);
    if (!crystal || crystal->bonusActivated)
        return;
    SpawnParticle(std::string(ToString(god->kingdomType)) + "Particle", crystal->node().WorldPosition(), *gameAnchor,
                  300);
    CreatePathtrailFromPositionToPosition(god->node().WorldPosition(), crystal->node().WorldPosition(), god);
}

Co GameController::CoCreateRippleEffect(HexTile* godIn) {
    Handle<HexTile> god(godIn);
    // Its bounces are looks only, not made where nobody sees them: nothing would be left to wait for.
    if (!god || !god->currentBoardHex || !Engine::Get().tweens().LooksSeen())
        co_return;
    // Three rings around the tile: the neighbours, theirs, and the next, 0.1 s apart.
    std::vector<HexTile*> seen{god->currentBoardHex.Get()};
    std::vector<HexTile*> ring{god->currentBoardHex.Get()};
    // Each round collects the unseen neighbours of the last ring, so no tile bounces twice and the
    // centre does not bounce at all. In the middle of a large enough board the rings hold 6, 12
    // and 18 tiles; at the edge they are smaller.
    for (int r = 0; r < 3; ++r) {
        std::vector<HexTile*> next;
        for (HexTile* t : ring)
            for (HexTile* n : boardController->GetAdjacentHexTiles(*t))
                if (std::find(seen.begin(), seen.end(), n) == seen.end()) {
                    seen.push_back(n);
                    next.push_back(n);
                }
        for (HexTile* t : next)
            BounceTile(t->node());
        ring = std::move(next);
        co_await Wait(0.1f);
    }
}

void GameController::ShakeBoard(float strength, float duration) {
    if (gameAnchor)
        Start(UIUtility::CoShake(strength, duration, *gameAnchor));
}

// Clears the old ticket and moves before looking at the mode, so a normal game after a weekly one
// records nothing. A weekly game without a ticket is still played, but unseeded and unrecorded.
void GameController::TakeDayTicket() {
    RuleRandom::UseUnseeded();
    dayTicket.clear();
    playedMoves.clear();
    if (gameMode != GameMode::weekly)
        return;
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    if (!weekly)
        return;
    if (const std::optional<DayTicketData> ticket = weekly->TakeDayTicket()) {
        dayTicket = ticket->ticket;
        // Ticket text and seed are taken together, since the recorded moves can be replayed only
        // against the rule choices of that seed.
        RuleRandom::UseTicketSeed(ticket->seed);
        Log::Write("Weekly game on a day ticket");
    }
}

// All Record methods end here, so they may be called in any mode: without a ticket, or for a move
// that cannot be written, nothing is added. Moves are appended in the order of the calls, which
// must therefore be the order of play.
void GameController::RecordMove(const std::optional<std::string>& text) {
    if (!dayTicket.empty() && text)
        playedMoves += *text;
}

void GameController::RecordPlace(int slot, int x, int y) {
    RecordMove(protocol::WriteReplayMove({protocol::ReplayMoveKind::place, slot, x, y}));
}

void GameController::RecordRefresh() {
    RecordMove(protocol::WriteReplayMove({protocol::ReplayMoveKind::refresh, 0, 0, 0}));
}

void GameController::RecordLock(int slot) {
    RecordMove(protocol::WriteReplayMove({protocol::ReplayMoveKind::lock, slot, 0, 0}));
}

void GameController::RecordUnlock() {
    RecordMove(protocol::WriteReplayMove({protocol::ReplayMoveKind::unlock, 0, 0, 0}));
}

void GameController::RecordAbandon() {
    RecordMove(protocol::WriteReplayMove({protocol::ReplayMoveKind::abandon, 0, 0, 0}));
}

void GameController::SaveRunningGame() {
    if (GameSaveManager* saves = GameSaveManager::Instance())
        saves->SaveGameState();
}

} // namespace tessmoor
