/*
 * Shows the card library: Display copies the catalogue into allCards, and choosing a kingdom
 * rebuilds its gods, card rows and pack labels. Gods and cards are borrowed from a shared pool, so
 * ReturnShown hands one kingdom's set back before the next is taken, while rows and labels are
 * made and destroyed here. currentGodIndex holds the kingdom shown, with -1 for none yet. Arrange
 * only positions what already exists, so it runs at the end of a rebuild and again from Update
 * when the window changes.
 */
#include "chaos/CardsMenuController.h"

#include "audio/AudioManager.h"
#include "chaos/CardScreen.h"
#include "core/Card.h"
#include "core/GameDataManager.h"
#include "core/HexTile.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "ui/LocalizedText.h"
#include "ui/ScrollView.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

#include <algorithm>

namespace tessmoor {
using namespace card_screen;
namespace {
// Grey of the tabs not shown.
constexpr Color kTabGrey{170 / 255.0f, 170 / 255.0f, 170 / 255.0f, 1};

} // namespace

// One static table, so the reference stays valid and Build and Arrange work from the same numbers.
const ScreenMeasures& CardsMenuController::Measures() {
    static constexpr ScreenMeasures measures{.listDrop = 740, .listRise = 70, .rowHeight = 570, .cardY = 20,
                                             .headlineFont = 64, .headlineHeight = 200, .packLabels = true};
    return measures;
}

CardsMenuController& CardsMenuController::Build(Node& parent) {
    return BuildScreen<CardsMenuController>(parent, Measures());
}

void CardsMenuController::Update(float) {
    if (view_.Changed())
        Arrange();
}

// Takes the layout once and hands the same one to the frame, the cards and the labels, so that
// they agree. A label hangs under its card and moves with it; only its y depends on the extra
// height the layout gives a card.
void CardsMenuController::Arrange() {
    const ScreenLayout layout = CurrentScreenLayout(Measures());
    PlaceFrame(frame, layout);
    PlaceListCards(*scrollUI, currentCardHolders, currentDisplayedCards, layout);
    for (Node* label : packLabels)
        label->localPosition.y = PackLabelY(layout.cardExtraHeight);
}

void CardsMenuController::Display() {
    node().localPosition = {0, UIUtility::kMenuParkedY, 0};
    LocalizedText::Show(*headlineText, "library.headline");
    allCards.clear();
    // Without a data manager the list stays empty and the library still opens, with gods and one
    // empty row. The cards are clones, so a change to one here does not reach the database.
    if (const GameDataManager* data = GameDataManager::Instance())
        for (const CardRef& card : data->cardDatabase)
            if (card->cardName != CardName::WaterCreature7)
                allCards.push_back(Clone(*card));
    // Differs from the 0 passed next, so the early return for the kingdom already shown cannot
    // fire, even when Display runs a second time.
    currentGodIndex = -1;
    UpdateGodsWithIndex(0);
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

// Empties the four lists of shown parts, which UpdateGodsWithIndex then refills. On the first call
// they are empty and nothing happens; a handle whose object is gone tests false and is skipped.
void CardsMenuController::ReturnShown() {
    ObjectPool& pool = CardPool();
    // The labels are the library's own, not part of the pooled cards: they go now, before the
    // cards go back to the pool (whose return would end a later destruction's handle).
    for (Node* label : packLabels)
        Engine::DestroyImmediate(label->DetachFromParent());
    for (const Handle<HexTile>& god : currentDisplayedGods)
        if (god)
            pool.Return(god->node());
    currentDisplayedGods.clear();
    for (const Handle<Card>& card : currentDisplayedCards)
        if (card)
            pool.Return(card->node());
    currentDisplayedCards.clear();
    // The cards hang in these rows, so the rows are destroyed only after the cards have gone back
    // to the pool.
    for (Node* row : currentCardHolders)
        row->Destroy();
    currentCardHolders.clear();
    packLabels.clear();
}

void CardsMenuController::UpdateGodsWithIndex(int godIndex) {
    if (godIndex == currentGodIndex || godIndex < 0 || godIndex >= kingdomTypeCount)
        return;
    // Opening the library shows the first kingdom without a click.
    if (currentGodIndex >= 0)
        AudioManager::PlaySoundEvent(SoundEvent::ButtonClick);
    currentGodIndex = godIndex;
    const auto kingdom = static_cast<KingdomType>(godIndex);
    // Filtering keeps the catalogue's order, which decides both where a card lies in the list and
    // which card's value a god shows.
    CardList cards;
    for (const CardRef& card : allCards)
        if (card->kingdomType == kingdom)
            cards.push_back(card);

    for (int i = 0; i < kingdomTypeCount; ++i) {
        const bool chosen = i == godIndex;
        DoFade(*buttonIcons[static_cast<std::size_t>(i)], chosen ? 1.0f : 0.3f, 0.2f).SetEase(Ease::OutSine);
        DoColor(*buttonFrames[static_cast<std::size_t>(i)], chosen ? Color{1, 1, 1, 1} : kTabGrey, 0.2f)
            .SetEase(Ease::OutSine);
    }

    // The old set goes back first, so the pool can hand the same objects out again. That is why
    // position, scale and card data are reset on the tiles taken below.
    ReturnShown();
    ObjectPool& pool = CardPool();
    for (int i = 0; i < kingdomTypeCount; ++i) {
        HexTile& god =
            *pool.Take(HexTile::kTemplateName, *godSlots[static_cast<std::size_t>(i)]).GetComponent<HexTile>();
        god.node().localPosition = {};
        god.node().localScale = {1, 1, 1};
        god.Setup(false);
        god.SetColliderEnabled(false);
        god.cardData = nullptr;
        // God i shows the value of the kingdom's i-th card; the test guards the index when the
        // kingdom has fewer cards than there are slots.
        if (static_cast<std::size_t>(i) < cards.size())
            god.hextileValue = cards[static_cast<std::size_t>(i)]->cardValue;
        god.kingdomType = kingdom;
        god.godName = *GodNameFor(kingdom, i);
        god.hexTileUI->canDisplayGodAnimation = true;
        god.UpdateUI();
        ShowGodParts(god, true, false, false);
        god.hexTileUI->MoveToLayer(menu_layer::kFreeGod);
        currentDisplayedGods.push_back(&god);
    }

    Log::Write("Display " + std::to_string(cards.size()) + " cards for " + std::string{ToString(kingdom)});
    // A first row even for a kingdom without cards.
    const std::size_t rows = std::max<std::size_t>(1, (cards.size() + kCardsPerRow - 1) / kCardsPerRow);
    for (std::size_t r = 0; r < rows; ++r)
        currentCardHolders.push_back(&scrollUI->content->CreateChild("CardRow" + std::to_string(r)));
    for (std::size_t n = 0; n < cards.size(); ++n) {
        Card& card = MakeListCard(*currentCardHolders[n / kCardsPerRow], cards[n]);
        // The pack under the card.
        Node& label = widgets::Sprite(card.node(), "PackLabel", "badge", {}, {230, 64}, menu_layer::kCard + 14);
        Node& text = widgets::Text(label, "Text", {0, 2}, 40, "", menu_layer::kCard + 15, {200, 54});
        // A local copy for the function below to capture, so that it does not depend on the list,
        // which ends with this method.
        const int32_t pack = cards[n]->cardPack;
        LocalizedText::Show(text, [pack] { return Localization::Get("library.pack") + " " + std::to_string(pack); });
        packLabels.push_back(&label);
        currentDisplayedCards.push_back(&card);
    }
    scrollUI->SetScrollPosition(0);
    // Comes last because it walks the rows, cards and labels filled in above.
    Arrange();
}

void CardsMenuController::Close() {
    if (closing_)
        return;
    // Set before the sequence starts, so a second press while the panel is leaving does not start
    // another.
    closing_ = true;
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
