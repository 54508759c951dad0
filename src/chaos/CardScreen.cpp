#include "chaos/CardScreen.h"

#include "core/Card.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "core/view/Palette.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "platform/sdl/CanvasFit.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace tessmoor::card_screen {
namespace {
// Portrait: the header's places below the top edge, the six of a kind in a row 230 apart.
constexpr float kRowSpacing = 230;
constexpr float kTabSize = 170;
constexpr float kHeadlineDrop = 125;
constexpr float kTabsDrop = 330;
constexpr float kGodsDrop = 560;
constexpr float kGodScale = 0.78f;
constexpr float kPlateWidth = 1560;
constexpr float kListCardScale = 0.82f;
constexpr float kCardSpacing = 470;
constexpr Vec2 kPortraitHeadlineBox{1180, 170};
constexpr float kCloseSize = 130;

// Landscape, in units of the header's scale: the column is this wide, its tabs and its god
// places stand three to a row, the kinds this far apart.
constexpr float kColumnWidth = 720;
constexpr float kTabRows = kTabSize + 220;
constexpr float kGodRowStep = 250;
constexpr float kGodRows = 225 + kGodRowStep;
constexpr float kPlayHeight = 160;
constexpr float kColumnGap = 60;
// Room kept free at the screen's edges and between the column and the list.
constexpr float kMargin = 50;
// The header is drawn at most this large, taking at most this share of the width.
constexpr float kLargestHeader = 1.3f;
constexpr float kHeaderShare = 0.34f;
// The cards: at most this large, this much taller than their own shape, so that their texts
// can be drawn larger, and this far apart beyond their width and between rows.
constexpr float kLargestCard = 1.45f;
constexpr float kLandscapeCardExtra = 120;
constexpr float kCardGap = 110;
constexpr float kRowGap = 60;
// The share of the ability texts' shared size they are drawn at (see PlaceListCards).
constexpr float kAbilityRoomToSpare = 0.9f;
// The pack label's bottom stands this far below the card's bottom edge (see PackLabelY).
constexpr float kPackLabelReach = 62;

// A plate over the list's edge: it hides the cards scrolled past the window and takes the
// touches there, so that a hidden card is never hit.
Node& MakePlate(Node& panel, const std::string& name, int layer) {
    Node& plate = widgets::Sprite(panel, name, "panel", {}, {kPlateWidth, 1}, layer);
    plate.SetTag("plate");
    plate.collider = Collider2D{};
    return plate;
}

void PutPlate(Node& plate, float left, float right, float top, float bottom) {
    plate.localPosition = {(left + right) / 2, (top + bottom) / 2};
    plate.drawable.size = {right - left, top - bottom};
    plate.collider->size = plate.drawable.size;
}

// 2.5 is the middle of the indices 0 to 5, which centres the row on x 0: index 0 lies at -575, 2
// at -115 and 5 at 575.
float RowX(int i) { return (static_cast<float>(i) - 2.5f) * kRowSpacing; }

ScreenLayout PlanPortrait(const ScreenMeasures& measures, float top) {
    ScreenLayout l;
    l.top = top;
    l.bottom = -top;
    l.left = -kPlateWidth / 2;
    l.right = kPlateWidth / 2;
    l.listTop = top - measures.listDrop;
    l.listBottom = l.bottom + measures.listRise;
    // The list's window is the canvas' width (the plates reach a little past it).
    l.listLeft = -kCanvasWidth / 2;
    l.listRight = kCanvasWidth / 2;
    l.headline = {-70, top - kHeadlineDrop};
    l.headlineBox = kPortraitHeadlineBox;
    l.close = {655, top - kHeadlineDrop};
    for (int i = 0; i < kingdomTypeCount; ++i) {
        l.tabs[static_cast<std::size_t>(i)] = {RowX(i), top - kTabsDrop};
        l.gods[static_cast<std::size_t>(i)] = {RowX(i), top - kGodsDrop};
    }
    l.play = {0, l.bottom + 130};
    l.cardScale = kListCardScale;
    l.cardSpacing = kCardSpacing;
    l.rowHeight = measures.rowHeight;
    l.cardY = measures.cardY;
    return l;
}

ScreenLayout PlanLandscape(const ScreenMeasures& measures, float width, float top) {
    ScreenLayout l;
    l.landscape = true;
    l.top = top;
    l.bottom = -top;
    l.left = -width / 2;
    l.right = width / 2;
    const float height = 2 * top;
    const float columnHeight = measures.headlineHeight + kColumnGap + kTabRows + kColumnGap + kGodRows +
                               (measures.playButton ? kColumnGap + kPlayHeight : 0);
    const float s = std::max(0.1f, std::min({kLargestHeader, (width - 2 * kMargin) * kHeaderShare / kColumnWidth,
                                             (height - 2 * kMargin) / columnHeight}));
    l.headerScale = s;
    // The column stands at the left edge, its parts from the top of a block centred in height.
    const float x = l.left + kMargin + kColumnWidth * s / 2;
    const float blockTop = columnHeight * s / 2;
    l.close = {x + (kColumnWidth - kCloseSize) / 2 * s, blockTop - kCloseSize / 2 * s};
    l.headline = {x - (kCloseSize + 20) / 2 * s, blockTop - measures.headlineHeight / 2 * s};
    l.headlineBox = {kColumnWidth - kCloseSize - 20, measures.headlineHeight};
    const float tabsTop = blockTop - (measures.headlineHeight + kColumnGap) * s;
    const float godsTop = tabsTop - (kTabRows + kColumnGap) * s;
    for (int i = 0; i < kingdomTypeCount; ++i) {
        const float across = x + static_cast<float>(i % 3 - 1) * kRowSpacing * s;
        const auto row = static_cast<float>(i / 3);
        l.tabs[static_cast<std::size_t>(i)] = {across, tabsTop - (kTabSize / 2 + row * (kTabRows - kTabSize)) * s};
        l.gods[static_cast<std::size_t>(i)] = {across,
                                               godsTop - ((kGodRows - kGodRowStep) / 2 + row * kGodRowStep) * s};
    }
    l.play = {x, godsTop - (kGodRows + kColumnGap + kPlayHeight / 2) * s};

    // The list fills the rest: three cards to a row, as large as the room allows.
    l.listTop = top - kMargin;
    l.listBottom = l.bottom + kMargin;
    l.listLeft = l.left + kMargin + kColumnWidth * s + kMargin;
    l.listRight = l.right - kMargin;
    l.cardExtraHeight = kLandscapeCardExtra;
    const float block = CardUI::kCardSize.y + kLandscapeCardExtra + (measures.packLabels ? kPackLabelReach : 0);
    const float column = (l.listRight - l.listLeft) / 3;
    l.cardScale = std::max(0.1f, std::min({kLargestCard, (column - kCardGap / 3) / CardUI::kCardSize.x,
                                           (l.listTop - l.listBottom - kRowGap) / block}));
    l.cardSpacing = std::min(column, CardUI::kCardSize.x * l.cardScale + kCardGap);
    l.rowHeight = block * l.cardScale + kRowGap;
    // The card with what hangs below it stands in the middle of its row.
    l.cardY = (block - CardUI::kCardSize.y) / 2 * l.cardScale;
    return l;
}
} // namespace

Node& MakeHeaderButton(Node& panel, const std::string& name, const std::string& sprite, Vec2 size,
                       std::function<void()> onClick) {
    return widgets::SpriteButton(panel.CreateChild(name + "Place"), name, sprite, {}, size, std::move(onClick),
                                 menu_layer::kHeader);
}

void PlaceHeaderButton(Node& button, Vec3 at, float scale) {
    Node& place = *button.Parent();
    place.localPosition = at;
    place.localScale = {scale, scale, 1};
}

ScreenLayout PlanScreen(const ScreenMeasures& measures, ScreenShape shape, float worldWidth, float panelTop) {
    return shape == ScreenShape::Landscape ? PlanLandscape(measures, worldWidth, panelTop)
                                           : PlanPortrait(measures, panelTop);
}

ScreenLayout CurrentScreenLayout(const ScreenMeasures& measures) {
    const Device::Screen screen = Device::CurrentScreen();
    return PlanScreen(measures, ClassifyScreen(screen.width, screen.height), CurrentVisibleWorld().width,
                      PanelTop());
}

bool ViewWatch::Changed() {
    const VisibleWorld world = CurrentVisibleWorld();
    const float offset = UIUtility::GetScreenOffset();
    const Device::Screen screen = Device::CurrentScreen();
    const ScreenShape shape = ClassifyScreen(screen.width, screen.height);
    const bool same = known_ && std::fabs(world.width - world_.width) <= 0.5f &&
                      std::fabs(world.height - world_.height) <= 0.5f && std::fabs(offset - offset_) <= 0.5f &&
                      shape == shape_;
    known_ = true;
    world_ = world;
    offset_ = offset;
    shape_ = shape;
    return !same;
}

float PackLabelY(float cardExtraHeight) { return -CardUI::kCardSize.y / 2 - cardExtraHeight - 30; }

// Each template is checked by itself, so repeated calls register nothing twice and either one may
// already be there.
ObjectPool& CardPool() {
    ObjectPool& pool = GamePool();
    if (!pool.HasTemplate(Card::kTemplateName))
        RegisterCardTemplates(pool);
    if (!pool.HasTemplate(HexTile::kTemplateName))
        RegisterHexTileTemplates(pool);
    return pool;
}

// Figure and shadow switch as a pair, as do the value and its background, so neither a shadow nor
// a background is left standing alone.
void ShowGodParts(HexTile& god, bool figure, bool kingdomIcon, bool value) {
    HexTileUI& look = *god.hexTileUI;
    look.godFigure->SetActive(figure);
    look.hexTileShadow->SetActive(figure);
    look.hexTileIcon->SetActive(kingdomIcon);
    look.hexTileValueBg->SetActive(value);
    look.valueText->SetActive(value);
}

Card& MakeListCard(Node& row, const CardRef& record) {
    ObjectPool& pool = CardPool();
    Card& card = *pool.Take(Card::kTemplateName, row).GetComponent<Card>();
    card.node().localPosition = {0, 0, 11};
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

ScreenFrame MakeScreenFrame(Node& panel, float headlineFont, std::function<void()> onClose,
                            std::function<void(int)> onTab) {
    ScreenFrame frame;
    // The background takes the touches that miss everything else, so that nothing behind the
    // panel is touched through it.
    frame.background = &MakePlate(panel, "Background", menu_layer::kBackground);
    frame.headerPlate = &MakePlate(panel, "HeaderPlate", menu_layer::kPlate);
    frame.footerPlate = &MakePlate(panel, "FooterPlate", menu_layer::kPlate);

    frame.headline =
        &widgets::Text(panel, "Headline", {}, headlineFont, "", menu_layer::kHeader, kPortraitHeadlineBox);
    frame.closeButton = &MakeHeaderButton(panel, "CloseButton", "buttonBase", {kCloseSize, kCloseSize}, std::move(onClose));
    widgets::Text(*frame.closeButton, "Cross", {0, 4}, 70, "\u2715", menu_layer::kHeader + 2, {100, 100});

    frame.tabs = MakeKingdomTabs(panel, std::move(onTab));
    for (int i = 0; i < kingdomTypeCount; ++i)
        frame.godSlots[static_cast<std::size_t>(i)] = &panel.CreateChild("GodSlot" + std::to_string(i));

    Node& scroll = panel.CreateChild("ScrollView");
    ScrollView& view = scroll.AddComponent<ScrollView>();
    view.content = &scroll.CreateChild("Content");
    frame.scroll = &view;
    return frame;
}

void PlaceFrame(const ScreenFrame& frame, const ScreenLayout& l) {
    const Vec3 header{l.headerScale, l.headerScale, 1};
    // The background reaches past the view's edges; the plates cover the list's width.
    PutPlate(*frame.background, l.left - 20, l.right + 20, l.top + 20, l.bottom - 20);
    const float plateLeft = l.landscape ? l.listLeft - kMargin / 2 : l.left;
    const float plateRight = l.landscape ? l.listRight + kMargin / 2 : l.right;
    PutPlate(*frame.headerPlate, plateLeft, plateRight, l.top + 30, l.listTop);
    PutPlate(*frame.footerPlate, plateLeft, plateRight, l.listBottom, l.bottom - 30);

    frame.headline->localPosition = l.headline;
    frame.headline->localScale = header;
    frame.headline->drawable.size = l.headlineBox;
    PlaceHeaderButton(*frame.closeButton, l.close, l.headerScale);
    for (int i = 0; i < kingdomTypeCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        PlaceHeaderButton(*frame.tabs.frames[k], l.tabs[k], l.headerScale);
        frame.godSlots[k]->localPosition = l.gods[k];
        frame.godSlots[k]->localScale = {kGodScale * l.headerScale, kGodScale * l.headerScale, 1};
    }

    ScrollView& view = *frame.scroll;
    view.viewTop = l.listTop;
    view.viewBottom = l.listBottom;
    view.viewLeft = l.listLeft;
    view.viewRight = l.listRight;
    view.content->localPosition.x = l.ListMiddle();
    view.SetRestPosition(l.listTop - 10);
}

void PlaceListCards(ScrollView& scroll, const std::vector<Node*>& rows, const std::vector<Handle<Card>>& shown,
                    const ScreenLayout& l) {
    std::vector<Card*> cards;
    for (const Handle<Card>& card : shown)
        if (card)
            cards.push_back(card.Get());
    // The row at the window's top stays there.
    const float topRow = scroll.rowHalfHeight > 0 ? scroll.ScrollPosition() / (2 * scroll.rowHalfHeight) : 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r]->localPosition = {0, -(static_cast<float>(r) + 0.5f) * l.rowHeight, 11};
    std::vector<std::string> texts;
    for (std::size_t n = 0; n < cards.size(); ++n) {
        Card& card = *cards[n];
        const auto column = static_cast<float>(n % 3);
        card.node().localPosition = {(column - 1) * l.cardSpacing, l.cardY, 11};
        card.node().localScale = {l.cardScale, l.cardScale, 1};
        card.cardUI->SetExtraHeight(l.cardExtraHeight);
        texts.push_back(card.cardUI->abilityDescText->drawable.text);
    }
    // The window draws a text at its own pixel size, whose letters and lines may take a few
    // per cent more room than the measure says: the shared size keeps that much to spare, so
    // that no text is drawn smaller than the others to fit.
    const float size = l.landscape ? std::floor(CardUI::CommonAbilityFontSize(texts, l.cardExtraHeight) *
                                                kAbilityRoomToSpare * 2) / 2
                                   : CardUI::kAbilityFontSize;
    for (Card* card : cards)
        card->cardUI->abilityDescText->drawable.fontSize = size;
    scroll.contentHeight = static_cast<float>(rows.size()) * l.rowHeight + 20;
    scroll.rowHalfHeight = l.rowHeight / 2;
    scroll.SetScrollPosition(topRow * l.rowHeight);
}

// A screen height of 2000 with an offset of 100 gives 1000 + 50 = 1050.
float PanelTop() { return UIUtility::GetScreenHeight() / 2 + UIUtility::GetScreenOffset() / 2; }

float PanelBottom() { return -PanelTop(); }

KingdomTabs MakeKingdomTabs(Node& parent, std::function<void(int)> onTab) {
    KingdomTabs tabs;
    for (int i = 0; i < kingdomTypeCount; ++i) {
        const auto kingdom = static_cast<KingdomType>(i);
        Node& frame = MakeHeaderButton(parent, "Tab" + std::string{ToString(kingdom)}, "buttonBase",
                                       {kTabSize, kTabSize}, [onTab, i] { onTab(i); });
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
