#pragma once
// The card library: every card of the game, one kingdom at a time. For the chosen kingdom the
// kingdom's six gods stand in a row at the top (in a landscape window in a column on the left,
// beside the list) and its cards lie three to a row in a scroll list, each with its god's
// value, its ability text in the current language with its icons, and the pack it belongs
// to. The screen follows the window's shape while it shows (CardScreen.h). Nothing here
// changes the game or the stored data.
#include "chaos/CardScreen.h"
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Object.h"

#include <array>
#include <vector>

namespace tessmoor {

class Card;
class HexTile;
class Node;
class ScrollView;

class CardsMenuController : public Component {
public:
    static constexpr const char* kPanelName = "CardsMenu";
    static constexpr int kCardsPerRow = 3;

    // Scene references, set by Build.
    ScrollView* scrollUI = nullptr;
    Node* headlineText = nullptr;
    Node* closeButton = nullptr;
    std::array<Node*, kingdomTypeCount> godSlots{};
    std::array<Node*, kingdomTypeCount> buttonIcons{};
    std::array<Node*, kingdomTypeCount> buttonFrames{};

    // The screen's parts, laid out for the window's shape.
    card_screen::ScreenFrame frame;

    // State.
    int currentGodIndex = -1;
    CardList allCards;
    std::vector<Handle<Card>> currentDisplayedCards;
    std::vector<Handle<HexTile>> currentDisplayedGods;
    std::vector<Node*> currentCardHolders;
    // The pack label of each shown card, in the order of the cards.
    std::vector<Node*> packLabels;

    static CardsMenuController& Build(Node& parent);

    // Opens the library on the Fire kingdom.
    void Display();
    // Shows kingdom 0 to 5 (Fire, Water, Stone, Desert, Snow, Wood), with the click sound;
    // the kingdom shown already changes nothing and makes no sound.
    void UpdateGodsWithIndex(int godIndex);
    void Close();

    // Follows the window: a new shape or size lays the screen out again.
    void Update(float deltaTime) override;
    // Lays the screen out for the window shown now.
    void Arrange();

    static const card_screen::ScreenMeasures& Measures();

private:
    void ReturnShown();
    card_screen::ViewWatch view_;
    bool closing_ = false;
};

} // namespace tessmoor
