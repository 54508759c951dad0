#pragma once
// The chaos selection screen: 36 god places, six for each kingdom, and every card of the
// catalogue in a scroll list. The player drags each god onto a card; a long press takes a god
// off its card again. Every change is stored at once as the chaos deck of the general save
// data, and when every god holds a card the play button starts a chaos game.
//
// The six kingdom tabs show the free gods of one kingdom in the six home places at the top;
// gods on cards stay on their cards whatever tab is shown. The touch handler
// (ChaosInteractionController) moves the gods.
#include "chaos/CardScreen.h"
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Object.h"

#include <array>
#include <vector>

namespace tessmoor {

class Card;
class ChaosInteractionController;
class HexTile;
class Node;
class ScrollView;

// One god place of the screen.
struct GodSelectionInfo {
    GodName godName = GodName::Fire0;
    // The place's kingdom index, 0 to 5, read as a KingdomType number.
    int32_t godIndex = 0;
    Handle<HexTile> hexTile;
    // The god's home position.
    Node* slot = nullptr;
    Handle<Card> currentCard;
};

class ChaosMenuController : public Component {
public:
    static constexpr const char* kPanelName = "ChaosMenu";
    static constexpr int kCardsPerRow = 3;

    // Scene references, set by Build.
    ScrollView* scrollUI = nullptr;
    Node* headlineText = nullptr;
    Node* playButton = nullptr;
    Node* playButtonText = nullptr;
    Node* closeButton = nullptr;
    std::array<Node*, kingdomTypeCount> godSlots{};
    std::array<Node*, kingdomTypeCount> buttonIcons{};
    std::array<Node*, kingdomTypeCount> buttonFrames{};
    ChaosInteractionController* interaction = nullptr;

    // The screen's parts, laid out for the window's shape.
    card_screen::ScreenFrame frame;

    // State.
    int currentGodIndex = -1;
    CardList allCards;
    std::vector<Handle<Card>> currentDisplayedCards;
    std::vector<Handle<Card>> currentSelectedCards;
    std::vector<Node*> currentCardHolders;
    std::vector<GodSelectionInfo> godSelectionList;

    // Makes the panel with its parts and touch handler under `parent`, not yet shown.
    static ChaosMenuController& Build(Node& parent);

    // Opens the screen: the god places, the cards, the stored deck, the first tab.
    void Display();
    // Shows kingdom tab 0 to 5.
    void UpdateGodsWithIndex(int godIndex);
    // With every god on a card: the next game is a chaos game, and the game scene loads.
    void Play();
    void Close();

    void SetupGods();
    void DisplayCards();
    // Puts the stored deck's gods back on their cards; records that cannot stand are
    // logged and cleared from the stored deck.
    void RestoreChaosDeck();
    void SaveChaosDeck();
    void UpdatePlayButton();

    bool AllGodsHoldCards() const;
    int GodsOnCards() const;
    // The place whose god this is, or null.
    GodSelectionInfo* PlaceOf(const HexTile* god);
    // The place whose god stands on this card, or null.
    GodSelectionInfo* PlaceOnCard(const Card* card);
    // The shown card of that name, or null.
    Card* ShownCard(CardName name) const;

    // Called by the touch handler once a god has arrived on a card or gone home.
    void GodPutOnCard(GodSelectionInfo& place, Card& card);
    void GodTakenOffCard(GodSelectionInfo& place);
    // Shows or hides a free god by the tab shown.
    void ShowFreeGod(GodSelectionInfo& place);

    // Follows the window: a new shape or size lays the screen out again.
    void Update(float deltaTime) override;
    // Lays the screen out for the window shown now.
    void Arrange();

    static const card_screen::ScreenMeasures& Measures();

private:
    void ReturnShownCards();
    card_screen::ViewWatch view_;
    bool closing_ = false;
};

} // namespace tessmoor
