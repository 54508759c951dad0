#include "chaos/CardScreen.h"

#include "core/Card.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "core/view/Palette.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

namespace tessmoor::card_screen {
namespace {
constexpr float kRowSpacing = 230;
constexpr float kTabSize = 170;
constexpr float kHeadlineDrop = 125;
constexpr float kTabsDrop = 330;
constexpr float kGodsDrop = 560;
constexpr float kGodScale = 0.78f;
constexpr float kPlateWidth = 1560;
constexpr float kListCardScale = 0.82f;

// A plate over the list's edge: it hides the cards scrolled past the window and takes the
// touches there, so that a hidden card is never hit.
Node& MakePlate(Node& panel, const std::string& name, float top, float bottom, int layer) {
    Node& plate = widgets::Sprite(panel, name, "panel", {0, (top + bottom) / 2}, {kPlateWidth, top - bottom}, layer);
    plate.SetTag("plate");
    plate.collider = Collider2D{};
    plate.collider->size = plate.drawable.size;
    return plate;
}
} // namespace

ObjectPool& CardPool() {
    ObjectPool& pool = GamePool();
    if (!pool.HasTemplate(Card::kTemplateName))
        RegisterCardTemplates(pool);
    if (!pool.HasTemplate(HexTile::kTemplateName))
        RegisterHexTileTemplates(pool);
    return pool;
}

void ShowGodParts(HexTile& god, bool figure, bool kingdomIcon, bool value) {
    HexTileUI& look = *god.hexTileUI;
    look.godFigure->SetActive(figure);
    look.hexTileShadow->SetActive(figure);
    look.hexTileIcon->SetActive(kingdomIcon);
    look.hexTileValueBg->SetActive(value);
    look.valueText->SetActive(value);
}

Card& MakeListCard(Node& row, const CardRef& record, Vec3 localPosition) {
    ObjectPool& pool = CardPool();
    Card& card = *pool.Take(Card::kTemplateName, row).GetComponent<Card>();
    card.node().localPosition = localPosition;
    card.node().localScale = {kListCardScale, kListCardScale, 1};
    HexTile& god = *pool.Take(HexTile::kTemplateName, card.GodAnchor()).GetComponent<HexTile>();
    god.Setup(false);
    god.hexTileUI->canDisplayGodAnimation = false;
    card.currentHexTile = &god;
    god.cardData = record;
    card.Setup(record);
    // A card the game made taller for its layout comes back to its own shape.
    card.cardUI->SetExtraHeight(0);
    ShowGodParts(god, false, false, true);
    card.cardUI->MoveToLayer(menu_layer::kCard, true);
    card.cardUI->SetTouchable(false);
    Log::Write("check: " + std::to_string(record->cardPack));
    Log::Write("Display " + std::string{ToString(record->cardName)});
    return card;
}

ScreenFrame MakeScreenFrame(Node& panel, float listTop, float listBottom, float headlineFont,
                            std::function<void()> onClose, std::function<void(int)> onTab) {
    const float top = PanelTop();
    const float bottom = PanelBottom();
    ScreenFrame frame;
    // The background takes the touches that miss everything else, so that nothing behind the
    // panel is touched through it.
    MakePlate(panel, "Background", top + 20, bottom - 20, menu_layer::kBackground);
    MakePlate(panel, "HeaderPlate", top + 30, listTop, menu_layer::kPlate);
    MakePlate(panel, "FooterPlate", listBottom, bottom - 30, menu_layer::kPlate);

    frame.headline = &widgets::Text(panel, "Headline", {-70, top - kHeadlineDrop}, headlineFont, "",
                                    menu_layer::kHeader, {1180, 170});
    frame.closeButton = &widgets::SpriteButton(panel, "CloseButton", "buttonBase", {655, top - kHeadlineDrop},
                                               {130, 130}, std::move(onClose), menu_layer::kHeader);
    widgets::Text(*frame.closeButton, "Cross", {0, 4}, 70, "\u2715", menu_layer::kHeader + 2, {100, 100});

    frame.tabs = MakeKingdomTabs(panel, top - kTabsDrop, std::move(onTab));
    for (int i = 0; i < kingdomTypeCount; ++i) {
        Node& slot = panel.CreateChild("GodSlot" + std::to_string(i));
        slot.localPosition = {RowX(i), top - kGodsDrop};
        slot.localScale = {kGodScale, kGodScale, 1};
        frame.godSlots[static_cast<std::size_t>(i)] = &slot;
    }

    Node& scroll = panel.CreateChild("ScrollView");
    ScrollView& view = scroll.AddComponent<ScrollView>();
    view.content = &scroll.CreateChild("Content");
    view.content->localPosition = {0, listTop - 10};
    view.viewTop = listTop;
    view.viewBottom = listBottom;
    view.viewLeft = -kPlateWidth / 2;
    view.viewRight = kPlateWidth / 2;
    frame.scroll = &view;
    return frame;
}

float PanelTop() { return UIUtility::GetScreenHeight() / 2 + UIUtility::GetScreenOffset() / 2; }

float PanelBottom() { return -PanelTop(); }

float RowX(int i) { return (static_cast<float>(i) - 2.5f) * kRowSpacing; }

KingdomTabs MakeKingdomTabs(Node& parent, float y, std::function<void(int)> onTab) {
    KingdomTabs tabs;
    for (int i = 0; i < kingdomTypeCount; ++i) {
        const auto kingdom = static_cast<KingdomType>(i);
        Node& frame = widgets::SpriteButton(
            parent, "Tab" + std::string{ToString(kingdom)}, "buttonBase", {RowX(i), y}, {kTabSize, kTabSize},
            [onTab, i] { onTab(i); }, menu_layer::kHeader);
        // A tab sounds only when it changes what is shown.
        frame.GetComponent<Button>()->clickSound = false;
        Node& icon = widgets::Sprite(frame, "Icon", std::string{ToString(kingdom)} + "Icon", {}, {110, 110},
                                     menu_layer::kHeader + 2);
        const Color tint = PaletteOf(kingdom).cardIconTint;
        icon.color = {tint.r, tint.g, tint.b, 1};
        tabs.frames[static_cast<std::size_t>(i)] = &frame;
        tabs.icons[static_cast<std::size_t>(i)] = &icon;
    }
    return tabs;
}

void LoadGameScene() { Engine::Get().scenes().LoadScene(kGameScene); }

} // namespace tessmoor::card_screen
