/*
 * Runs the selection screen of the chaos deck, where each of the 36 god places may be given one
 * card. Display builds the gods and the card list, puts the stored choice back on the cards and
 * opens the first tab. godSelectionList is the central state: it is in place order, and a place's
 * currentCard tells whether its god is free, which decides visibility, saving and whether Play may
 * start. The touch handler reports moves through GodPutOnCard and GodTakenOffCard, and both save
 * the deck at once.
 */
#include "chaos/ChaosMenuController.h"

#include "audio/AudioManager.h"
#include "chaos/CardScreen.h"
#include "chaos/ChaosDeck.h"
#include "chaos/ChaosInteractionController.h"
#include "core/Card.h"
#include "core/GameDataManager.h"
#include "core/HexTile.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"
#include "ui/LocalizedText.h"
#include "ui/ScrollView.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

#include <algorithm>

namespace tessmoor {
using namespace card_screen;

const ScreenMeasures& ChaosMenuController::Measures() {
    // Below the top edge the top of the list, under the headline, the tabs and the god places;
    // above the bottom edge the play button and the bottom of the list. The headline is the
    // screen's instructions, two sentences long.
    static constexpr ScreenMeasures measures{.listDrop = 740, .listRise = 260, .rowHeight = 510, .cardY = 0,
                                             .headlineFont = 50, .headlineHeight = 300, .playButton = true};
    return measures;
}

ChaosMenuController& ChaosMenuController::Build(Node& parent) {
    ChaosMenuController& menu = BuildScreen<ChaosMenuController>(parent, Measures());
    Node& panel = menu.node();

    menu.playButton = &MakeHeaderButton(panel, "PlayButton", "panelLight", {560, 160}, [&menu] { menu.Play(); });
    menu.playButtonText = &widgets::Text(*menu.playButton, "Text", {0, 4}, 66, "", menu_layer::kHeader + 2, {480, 120});

    ChaosInteractionController& interaction = panel.AddComponent<ChaosInteractionController>();
    // The link goes both ways: the handler asks the menu about places and cards, and the menu
    // stops the handler's input when it closes.
    interaction.chaosMenuController = &menu;
    menu.interaction = &interaction;
    // Arrange uses playButton without a test, so it can run only once the button above exists.
    menu.Arrange();
    return menu;
}

void ChaosMenuController::Update(float) {
    if (view_.Changed())
        Arrange();
}

void ChaosMenuController::Arrange() {
    const ScreenLayout layout = CurrentScreenLayout(Measures());
    PlaceFrame(frame, layout);
    PlaceHeaderButton(*playButton, layout.play, layout.headerScale);
    PlaceListCards(*scrollUI, currentCardHolders, currentDisplayedCards, layout);
}

void ChaosMenuController::Display() {
    node().SetName(kPanelName);
    node().localPosition = {0, UIUtility::kMenuParkedY, 0};
    LocalizedText::Show(*headlineText, "chaos.desc");
    LocalizedText::Show(*playButtonText, "button.play");

    // Filled before the calls below, since SetupGods reads the gods' values from this list and
    // DisplayCards makes one card for each entry.
    allCards.clear();
    if (const GameDataManager* data = GameDataManager::Instance())
        for (const CardRef& card : data->cardDatabase)
            if (card->cardName != CardName::WaterCreature7)
                allCards.push_back(Clone(*card));
    currentGodIndex = -1;

    // The order matters. SetupGods takes earlier gods off their cards before DisplayCards returns
    // those cards to the pool, and RestoreChaosDeck needs both the new places and the new cards.
    SetupGods();
    DisplayCards();
    // An empty deck is skipped because a missing record counts as a fault when the deck is read: a
    // first visit would log errors and save for nothing.
    if (const PersistentDataManager* data = PersistentDataManager::Instance();
        data && !data->generalSaveData.chaosDeck.empty())
        RestoreChaosDeck();
    // A chaos game is played only from a whole deck: until then the screen says what is missing.
    if (!AllGodsHoldCards())
        Log::Write("The chaos deck cannot be played yet: " + std::to_string(GodsOnCards()) + " of " +
                   std::to_string(kChaosPlaceCount) + " gods hold a card");
    // Comes after the restore, because this call decides which gods are visible and has to know
    // which already stand on a card.
    UpdateGodsWithIndex(0);
    UpdatePlayButton();
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void ChaosMenuController::SetupGods() {
    ObjectPool& pool = CardPool();
    for (GodSelectionInfo& place : godSelectionList)
        if (HexTile* god = place.hexTile.Get())
            pool.Return(god->node());
    godSelectionList.clear();
    for (int k = 0; k < kChaosPlaceCount; ++k) {
        // Splits the place number into kingdom and position: place 13 gives g = 2 and i = 1.
        // Places 1, 7, 13, 19, 25 and 31 therefore share slot 1, one for each tab.
        const int g = k / godNamesPerKingdom;
        const int i = k % godNamesPerKingdom;
        Node& slot = *godSlots[static_cast<std::size_t>(i)];
        HexTile& god = *pool.Take(HexTile::kTemplateName, slot).GetComponent<HexTile>();
        god.node().localPosition = {};
        god.node().localScale = {1, 1, 1};
        god.Setup(false);
        god.cardData = nullptr;
        // The god shows the value and kingdom of the i-th card of its kingdom, and the look a
        // card chosen for this place carries in the game.
        int seen = 0;
        // The count goes up only for cards of kingdom g, because && skips its right side for the
        // others. For i = 2 the first two such cards are passed over and the third gives its
        // value.
        for (const CardRef& card : allCards)
            if (static_cast<int>(card->kingdomType) == g && seen++ == i) {
                god.hextileValue = card->cardValue;
                break;
            }
        god.kingdomType = static_cast<KingdomType>(g);
        god.godName = ChaosPlaceLook(k);
        god.hexTileUI->canDisplayGodAnimation = true;
        god.UpdateUI();
        ShowGodParts(god, true, false, false);
        god.hexTileUI->MoveToLayer(menu_layer::kFreeGod);
        god.SetColliderEnabled(true);
        // Starts hidden, as the gods sharing a slot would otherwise lie on top of each other;
        // ShowFreeGod or the restore turns on those that belong on the screen.
        god.node().SetActive(false);
        GodSelectionInfo place;
        // The name of the place, not the look given to the tile above: place 12 is named Wood0 but
        // looks like Stone0.
        place.godName = ChaosPlaceGodName(k);
        place.godIndex = g;
        place.hexTile = &god;
        // Remembered because a god on a card hangs under that card, and GodTakenOffCard needs the
        // way back.
        place.slot = &slot;
        godSelectionList.push_back(place);
    }
}

// Cards hang in the rows, so they go back to the pool before the rows are destroyed. Gods standing
// on cards are not handled here; SetupGods has to have fetched them first.
void ChaosMenuController::ReturnShownCards() {
    ObjectPool& pool = CardPool();
    for (const Handle<Card>& card : currentDisplayedCards)
        if (card)
            pool.Return(card->node());
    currentDisplayedCards.clear();
    for (Node* row : currentCardHolders)
        row->Destroy();
    currentCardHolders.clear();
}

void ChaosMenuController::DisplayCards() {
    ReturnShownCards();
    Log::Write("Display " + std::to_string(allCards.size()) + " cards for " + std::to_string(currentGodIndex));
    // Rounds up, so a last row that is only partly filled still gets its holder; without cards
    // there are no rows.
    const std::size_t rows = (allCards.size() + kCardsPerRow - 1) / kCardsPerRow;
    for (std::size_t r = 0; r < rows; ++r)
        currentCardHolders.push_back(&scrollUI->content->CreateChild("CardRow" + std::to_string(r)));
    for (std::size_t n = 0; n < allCards.size(); ++n)
        currentDisplayedCards.push_back(&MakeListCard(*currentCardHolders[n / kCardsPerRow], allCards[n]));
    scrollUI->SetScrollPosition(0);
    Arrange();
    // The old entries referred to cards just returned. RestoreChaosDeck fills the list anew, so it
    // has to run after this method.
    currentSelectedCards.clear();
}

// Puts the god of each valid record straight on its card, without animation or sound. It expects
// fresh places, all free, and the cards already shown.
void ChaosMenuController::RestoreChaosDeck() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    const GameDataManager* catalogue = GameDataManager::Instance();
    if (!data || !catalogue)
        return;
    // Refers to the save data itself, which SaveChaosDeck replaces at the end; the reading made
    // from it holds its own values and can be used until then.
    const std::vector<ChaosDeckInfo>& stored = data->generalSaveData.chaosDeck;
    const ChaosDeckReading reading = ReadChaosDeck(stored, catalogue->cardDatabase);
    for (std::size_t k = 0; k < reading.places.size() && k < godSelectionList.size(); ++k) {
        if (!reading.places[k])
            continue;
        // The reading is checked against the whole catalogue, but a god can stand only on a card
        // in the list; if none is found the place stays free.
        Card* card = ShownCard(*reading.places[k]);
        if (!card)
            continue;
        GodSelectionInfo& place = godSelectionList[k];
        HexTile& god = *place.hexTile;
        // SetupGods left the god hidden in its slot; here it is shown and moved to the card's
        // anchor with position and scale set afresh.
        god.node().SetActive(true);
        god.node().SetParent(card->GodAnchor(), false);
        god.node().localPosition = {0, 0, 11};
        god.node().localScale = {1, 1, 1};
        place.currentCard = card;
        god.hexTileUI->MoveToLayer(menu_layer::kGodOnCard);
        currentSelectedCards.push_back(card);
    }
    if (!reading.faults.empty()) {
        for (const std::string& fault : reading.faults)
            Log::Error(fault);
        Log::Error("The stored chaos deck shows its " + std::to_string(reading.FilledPlaces()) +
                   " valid gods on their cards; the rest is cleared.");
        // Writes back what is now on the screen, so that the cleared records are gone from the
        // save and the same faults are not reported at the next opening.
        SaveChaosDeck();
    }
}

void ChaosMenuController::UpdateGodsWithIndex(int godIndex) {
    if (godIndex == currentGodIndex || godIndex < 0 || godIndex >= kingdomTypeCount)
        return;
    // A tab sounds when it changes what is shown; the first tab opens with the screen.
    if (currentGodIndex >= 0)
        AudioManager::PlaySoundEvent(SoundEvent::ButtonClick);
    currentGodIndex = godIndex;
    for (int i = 0; i < kingdomTypeCount; ++i)
        DoFade(*buttonIcons[static_cast<std::size_t>(i)], i == godIndex ? 1.0f : 0.2f, 0.2f).SetEase(Ease::OutSine);
    // Goes over every place, not only those of the new tab, since the free gods of the tab left
    // behind have to be hidden too.
    for (GodSelectionInfo& place : godSelectionList)
        ShowFreeGod(place);
}

// A god on a card shows whatever the tab; a free one shows only on its own kingdom's tab. With tab
// 2 open these are the free gods of places 12 to 17.
void ChaosMenuController::ShowFreeGod(GodSelectionInfo& place) {
    if (HexTile* god = place.hexTile.Get())
        god->node().SetActive(place.currentCard || place.godIndex == currentGodIndex);
}

// Builds the records from the places on the screen, so currentCard has to be up to date before the
// call. A place whose card is gone is stored as free.
void ChaosMenuController::SaveChaosDeck() {
    std::vector<std::optional<CardName>> places;
    // Position in this vector is the place number, which holds because SetupGods adds the places
    // in the order 0 to 35.
    for (const GodSelectionInfo& place : godSelectionList)
        places.push_back(place.currentCard ? std::optional<CardName>(place.currentCard->cardName) : std::nullopt);
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->generalSaveData.chaosDeck = ChaosDeckRecords(places);
        data->Save();
    }
}

bool ChaosMenuController::AllGodsHoldCards() const { return GodsOnCards() == kChaosPlaceCount; }

int ChaosMenuController::GodsOnCards() const {
    return static_cast<int>(std::count_if(godSelectionList.begin(), godSelectionList.end(),
                                          [](const GodSelectionInfo& place) { return bool(place.currentCard); }));
}

// The faded text is only a sign; the button itself still reacts, and Play checks the deck again.
void ChaosMenuController::UpdatePlayButton() {
    DoFade(*playButtonText, AllGodsHoldCards() ? 1.0f : 0.2f, 0.2f).SetEase(Ease::OutSine);
}

void ChaosMenuController::Play() {
    if (!AllGodsHoldCards() || closing_)
        return;
    Log::Write("Chaos menu: play");
    Preferences::Get().SetString(prefs::gameMode, "chaos");
    // A failed save is only logged: the mode is already set in the preferences, and the game scene
    // loads all the same.
    if (const Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error(saved.error());
    LoadGameScene();
}

void ChaosMenuController::Close() {
    if (closing_)
        return;
    closing_ = true;
    interaction->canDrag = false;
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

// The pointer leads into godSelectionList and is good only until SetupGods refills it, so it
// should not be kept across a wait.
GodSelectionInfo* ChaosMenuController::PlaceOf(const HexTile* god) {
    for (GodSelectionInfo& place : godSelectionList)
        if (place.hexTile.Get() == god)
            return &place;
    return nullptr;
}

// The search from the card's side: null means the card is free, and this is how the touch handler
// tells where a god may be dropped.
GodSelectionInfo* ChaosMenuController::PlaceOnCard(const Card* card) {
    for (GodSelectionInfo& place : godSelectionList)
        if (place.currentCard && place.currentCard.Get() == card)
            return &place;
    return nullptr;
}

Card* ChaosMenuController::ShownCard(CardName name) const {
    for (const Handle<Card>& card : currentDisplayedCards)
        if (card && card->cardName == name)
            return card.Get();
    return nullptr;
}

// Only records the move: the touch handler has already checked that the card is free and hung the
// god under it. currentCard is set first because both the save and the play button read it.
void ChaosMenuController::GodPutOnCard(GodSelectionInfo& place, Card& card) {
    Log::Write("Chaos god " + std::string{ToString(place.godName)} + " on " + std::string{ToString(card.cardName)});
    place.currentCard = &card;
    currentSelectedCards.push_back(&card);
    if (HexTile* god = place.hexTile.Get())
        god->hexTileUI->MoveToLayer(menu_layer::kGodOnCard);
    SaveChaosDeck();
    UpdatePlayButton();
}

void ChaosMenuController::GodTakenOffCard(GodSelectionInfo& place) {
    // Taken before currentCard is cleared below, as the removal from currentSelectedCards still
    // needs to know which card it was.
    Card* card = place.currentCard.Get();
    Log::Write("Chaos god " + std::string{ToString(place.godName)} + " off its card");
    std::erase_if(currentSelectedCards, [card](const Handle<Card>& c) { return c.Get() == card; });
    place.currentCard = nullptr;
    if (HexTile* god = place.hexTile.Get()) {
        // Goes back to the slot of its own place, whichever tab is open.
        god->node().SetParent(*place.slot, false);
        god->node().localPosition = {};
        god->node().localScale = {1, 1, 1};
        god->hexTileUI->MoveToLayer(menu_layer::kFreeGod);
    }
    // Runs after currentCard is cleared, so the god now follows the tab: a Fire god taken off
    // while the Snow tab is open disappears until the Fire tab is chosen.
    ShowFreeGod(place);
    SaveChaosDeck();
    UpdatePlayButton();
}

} // namespace tessmoor
