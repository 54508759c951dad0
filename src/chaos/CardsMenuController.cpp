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

namespace tessmoor {
using namespace card_screen;
namespace {
constexpr float kCardScale = 0.85f;
constexpr float kCardSpacing = 470;
constexpr float kRowHeight = 540;
constexpr float kGodScale = 0.78f;
constexpr float kHeadlineDrop = 125;
constexpr float kTabsDrop = 330;
constexpr float kGodsDrop = 560;
constexpr float kListDrop = 740;
constexpr float kListRise = 70;
// Grey of the tabs not shown.
constexpr Color kTabGrey{170 / 255.0f, 170 / 255.0f, 170 / 255.0f, 1};

ObjectPool& GamePool() {
    ObjectPool& pool = Engine::Get().scenes().Pool(Card::kPoolName);
    if (!pool.HasTemplate(Card::kTemplateName))
        RegisterCardTemplates(pool);
    if (!pool.HasTemplate(HexTile::kTemplateName))
        RegisterHexTileTemplates(pool);
    return pool;
}

void MakePlate(Node& panel, const std::string& name, float top, float bottom) {
    Node& plate = MakeSprite(panel, name, "panel", {0, (top + bottom) / 2}, {1560, top - bottom}, menu_layer::kPlate);
    plate.SetTag("plate");
    plate.collider = Collider2D{};
    plate.collider->size = {1560, top - bottom};
}
} // namespace

CardsMenuController& CardsMenuController::Build(Node& parent) {
    Node& panel = parent.CreateChild(kPanelName);
    panel.localPosition = {0, 3000, 0};
    CardsMenuController& menu = panel.AddComponent<CardsMenuController>();
    const float top = PanelTop();
    const float bottom = PanelBottom();
    const float listTop = top - kListDrop;
    const float listBottom = bottom + kListRise;

    Node& background = MakeSprite(panel, "Background", "panel", {}, {1560, top - bottom + 40}, menu_layer::kBackground);
    background.collider = Collider2D{};
    background.collider->size = background.drawable.size;
    background.SetTag("plate");
    MakePlate(panel, "HeaderPlate", top + 30, listTop);
    MakePlate(panel, "FooterPlate", listBottom, bottom - 30);

    menu.headlineText = &MakeText(panel, "Headline", {-70, top - kHeadlineDrop}, {1180, 150}, 64, menu_layer::kHeader);
    menu.closeButton = &MakeButton(panel, "CloseButton", "buttonBase", {655, top - kHeadlineDrop}, {130, 130},
                                   menu_layer::kHeader, [&menu] { menu.Close(); });
    MakeText(*menu.closeButton, "Cross", {0, 4}, {100, 100}, 70, menu_layer::kHeader + 2).drawable.text = "\u2715";

    const KingdomTabs tabs =
        MakeKingdomTabs(panel, top - kTabsDrop, [&menu](int index) { menu.UpdateGodsWithIndex(index); });
    menu.buttonIcons = tabs.icons;
    menu.buttonFrames = tabs.frames;
    for (int i = 0; i < kingdomTypeCount; ++i) {
        Node& slot = panel.CreateChild("GodSlot" + std::to_string(i));
        slot.localPosition = {RowX(i), top - kGodsDrop};
        slot.localScale = {kGodScale, kGodScale, 1};
        menu.godSlots[static_cast<std::size_t>(i)] = &slot;
    }

    Node& scroll = panel.CreateChild("ScrollView");
    ScrollView& view = scroll.AddComponent<ScrollView>();
    view.content = &scroll.CreateChild("Content");
    view.content->localPosition = {0, listTop - 10};
    view.viewTop = listTop;
    view.viewBottom = listBottom;
    view.viewLeft = -768;
    view.viewRight = 768;
    menu.scrollUI = &view;
    return menu;
}

void CardsMenuController::Display() {
    node().localPosition = {0, 3000, 0};
    LocalizedText::Show(*headlineText, "library.headline");
    allCards.clear();
    if (const GameDataManager* data = GameDataManager::Instance())
        for (const CardRef& card : data->cardDatabase)
            if (card->cardName != CardName::WaterCreature7)
                allCards.push_back(Clone(*card));
    currentGodIndex = -1;
    UpdateGodsWithIndex(0);
    Start(CoToggleDisplay(node(), true));
}

void CardsMenuController::ReturnShown() {
    ObjectPool& pool = GamePool();
    // The labels are the library's own, not part of the pooled cards.
    for (Node* label : packLabels)
        label->Destroy();
    for (const Handle<HexTile>& god : currentDisplayedGods)
        if (god)
            pool.Return(god->node());
    currentDisplayedGods.clear();
    for (const Handle<Card>& card : currentDisplayedCards)
        if (card)
            pool.Return(card->node());
    currentDisplayedCards.clear();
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

    ReturnShown();
    ObjectPool& pool = GamePool();
    for (int i = 0; i < kingdomTypeCount; ++i) {
        HexTile& god = *pool.Take(HexTile::kTemplateName, *godSlots[static_cast<std::size_t>(i)]).GetComponent<HexTile>();
        god.node().localPosition = {};
        god.node().localScale = {1, 1, 1};
        god.Setup(false);
        god.SetColliderEnabled(false);
        god.cardData = nullptr;
        if (static_cast<std::size_t>(i) < cards.size())
            god.hextileValue = cards[static_cast<std::size_t>(i)]->cardValue;
        god.kingdomType = kingdom;
        god.godName = *GodNameFor(kingdom, i);
        god.UpdateUI();
        god.hexTileUI->MoveToLayer(menu_layer::kFreeGod);
        god.hexTileUI->valueText->SetActive(false);
        god.hexTileUI->hexTileValueBg->SetActive(false);
        god.hexTileUI->hexTileIcon->SetActive(false);
        currentDisplayedGods.push_back(&god);
    }

    Node& firstRow = scrollUI->content->CreateChild("CardRow0");
    firstRow.localPosition = {0, -0.5f * kRowHeight, 11};
    currentCardHolders.push_back(&firstRow);
    Log::Write("Display " + std::to_string(cards.size()) + " cards for " + std::string{ToString(kingdom)});
    for (std::size_t n = 0; n < cards.size(); ++n) {
        const std::size_t rowIndex = n / kCardsPerRow;
        if (rowIndex >= currentCardHolders.size()) {
            Node& row = scrollUI->content->CreateChild("CardRow" + std::to_string(rowIndex));
            row.localPosition = {0, -(static_cast<float>(rowIndex) + 0.5f) * kRowHeight, 11};
            currentCardHolders.push_back(&row);
        }
        Card& card = *pool.Take(Card::kTemplateName, *currentCardHolders[rowIndex]).GetComponent<Card>();
        const auto column = static_cast<float>(n % kCardsPerRow);
        card.node().localPosition = {(column - 1) * kCardSpacing, 20, 11};
        card.node().localScale = {kCardScale, kCardScale, 1};
        HexTile& god = *pool.Take(HexTile::kTemplateName, card.GodAnchor()).GetComponent<HexTile>();
        god.Setup(false);
        god.hexTileUI->canDisplayGodAnimation = false;
        card.currentHexTile = &god;
        god.cardData = cards[n];
        card.Setup(cards[n]);
        god.hexTileUI->godFigure->SetActive(false);
        god.hexTileUI->hexTileIcon->SetActive(false);
        god.hexTileUI->hexTileShadow->SetActive(false);
        god.hexTileUI->hexTileValueBg->SetActive(true);
        god.hexTileUI->valueText->SetActive(true);
        card.cardUI->MoveToLayer(menu_layer::kCard, true);
        card.cardUI->SetTouchable(false);
        // The pack under the card.
        Node& label = MakeSprite(card.node(), "PackLabel", "badge", {0, -CardUI::kCardSize.y / 2 - 30}, {230, 64},
                                 menu_layer::kCard + 14);
        Node& text = MakeText(label, "Text", {0, 2}, {200, 54}, 40, menu_layer::kCard + 15);
        const int32_t pack = cards[n]->cardPack;
        LocalizedText::Show(text, [pack] { return Localization::Get("library.pack") + " " + std::to_string(pack); });
        packLabels.push_back(&label);
        Log::Write("check: " + std::to_string(pack));
        Log::Write("Display " + std::string{ToString(cards[n]->cardName)});
        currentDisplayedCards.push_back(&card);
    }
    scrollUI->contentHeight = static_cast<float>(currentCardHolders.size()) * kRowHeight + 20;
    scrollUI->SetScrollPosition(0);
}

void CardsMenuController::Close() {
    if (closing_)
        return;
    closing_ = true;
    Start(CoToggleDisplay(node(), false));
}

} // namespace tessmoor
