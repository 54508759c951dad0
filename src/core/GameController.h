#pragma once
// The turn engine of one game. It decides at scene start whether to make a new game,
// restore one or hand over to the tutorial, places the god the player dropped,
// has its ability run, makes the next turn (payment, crystals, new draft, end checks),
// runs the refresh and lock actions, ends the game by scoring the gems left, and
// restarts. It holds the game-wide flags through which abilities act on later turns, and
// offers the feedback operations (particles, floaters, trails) that the scene's other
// pieces use; those change no game state.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CardData.h"
#include "core/DestroyedCreature.h"
#include "core/GameTypes.h"
#include "platform/Manager.h"
#include "platform/Math.h"

namespace tessmoor {

class BoardController;
class Card;
class CardAbilityController;
class DraftController;
class HexTile;
class InteractionController;
class LayerManager;
class ManaGemController;
class Node;
class TutorialController;
class UIController;

class GameController : public SingleInstance<GameController, InstanceScope::Scene> {
public:
    // Scene references.
    BoardController* boardController = nullptr;
    InteractionController* interactionController = nullptr;
    DraftController* draftController = nullptr;
    UIController* uIController = nullptr;
    ManaGemController* manaGemController = nullptr;
    LayerManager* layerManager = nullptr;
    CardAbilityController* cardAbilityController = nullptr;
    TutorialController* tutorialController = nullptr;
    Node* HexTileAnchor = nullptr; // parent of gods while they move
    Node* gameAnchor = nullptr;    // holds the board; shaken, and parent of effects
    Node* boardAnchor = nullptr;

    // Game state.
    bool canTap = false;
    GameMode gameMode = GameMode::normal;
    GameInteractionState gameInteractionState = GameInteractionState::build;
    int32_t score = 0;
    int32_t manaGemScore = 0;
    int32_t turn = 1;
    int32_t maxTurns = 12;
    bool canLockCard = true;
    bool gameEnd = false;
    CardAblilty lastPlayedAbility = CardAblilty::CopyLastPlayedAbility;
    std::vector<DestroyedCreature> destroyedCreatures;
    bool refreshDraft = false;
    bool nextRefreshDoesNotCostMana = false;
    bool currentManaGemIsNotRemoved = false;
    bool onlyOneCardDraft = false;
    int32_t cantLockOrRefreshCooldown = 0;
    int32_t refreshCostCounter = 1;
    bool canUseAbilityTwice = false;
    bool hasCompletedAllCrystals = false;
    int32_t crystalCompleteBonus = 0;
    int32_t amountOfRefreshes = 0;
    bool isTutorial = false;
    // A weekly game played on a day ticket: the ticket, empty without one, and the player's
    // moves so far in the text of protocol/ReplayMoves.h. The daily upload sends both, and the
    // web service plays the game again from them.
    std::string dayTicket;
    std::string playedMoves;

    // Shows the screen that closes a finished game (the shell sets it): the result screen, or
    // the weekly one in a weekly game.
    std::function<void(GameController&)> showResultScreen;

    // The seed of the weekly day being played, from the weekly challenge's Monday and day.
    int32_t WeeklySeedForToday() const;

    // True once the start sequence has finished and the player may act.
    bool IsReady() const { return canTap && !gameEnd; }

    // The start sequence; the scene starts it once it has been set up.
    Co CoStartGame();
    Co CoAddHexTileToBoard(Card* cardToRemove, HexTile* hexTileToAdd, HexTile* targetBoardHex);
    Co CoTriggerAbility(HexTile* god, HexTile* boardTile, Card* card, bool canAdvanceTurn);
    Co CoNextTurn(int32_t manaCost, HexTile* lastPlacedGod);
    Co CoRefreshDraft(bool isManualRefresh);
    Co CoLockCard(Card* cardToLock);
    bool CheckIfCanPlaceMoreCreatures() const;
    Co CoGameOver(float delay);
    Co CoScoreManaGems();
    Co CoRestart();
    // Pays 6 for every kingdom type of every free tile, once per game, when all crystals are active.
    Co CoCrystalCompleteBonus();
    // Shows the last played ability's text on a copy card while it is dragged, or its own again.
    void ToggleCardCopyPreview(Card* cardToPreview, bool isActive);
    void ToggleCreatureColliders(bool enabled);

    // HUD buttons.
    void Lock();
    void Refresh();

    // The price of a board tile for a god of that card: its kingdom types, less one when
    // they include the card's affinity.
    static int32_t PriceOfTile(const HexTile& boardTile, const CardData& card);
    // Whether a free board tile takes a god of that card now: the current gem pays the
    // tile's price, or the card's placement rule lets it go anywhere; without a current gem
    // only tiles with no kingdom type, or a card that keeps the gem, are taken.
    bool TileAcceptsCard(const HexTile& boardTile, const CardData& card) const;

    // Feedback operations.
    void CreateValueIncreaseEffect(HexTile* targetHextile, bool canDisplaTrail);
    void CreateValueIncreaseParticle(Vec3 position, KingdomType godType);
    void CreateParticle(const std::string& particleType, Vec3 position, HexTile* hexTile, int layer);
    void CreateFloater(const std::string& text, Vec3 position);
    void CreatePathtrailFromPositionToPosition(Vec3 from, Vec3 to, HexTile* targetHextile);
    void CreatePathtrailFromGodToCrystal(HexTile* god);
    Co CoCreateRippleEffect(HexTile* god);
    // Shakes the board anchor.
    void ShakeBoard(float strength, float duration);

    // Saves the running game into the player's data (nothing in the tutorial).
    void SaveRunningGame();
    // Adds one of the player's moves to playedMoves in a game played on a day ticket.
    void RecordPlace(int slot, int x, int y);
    void RecordRefresh();
    void RecordLock(int slot);
    void RecordUnlock();
    void RecordAbandon();

protected:
    void OnInstanceAwake() override;
    void OnStart() override;

private:
    void ResetForNewGame();
    // Takes the day ticket for a new weekly game, or plays the rule choices unseeded.
    void TakeDayTicket();
    void RecordMove(const std::optional<std::string>& text);
    Co CoNewGame();
    bool IsStuck() const;
};

} // namespace tessmoor
