/*
 * Builds the look of a hexagonal tile out of child nodes and changes it on request. BuildParts has
 * to run first, since the other methods use the parts without testing for them. The tile then
 * shows one of two faces: SetupBoardTile gives a hexagon with kingdom icons, SetupGod a figure
 * with its value, and each switches off the parts of the other. The price, highlight, tint and
 * drag methods fade or move those parts, and MoveToLayer keeps them stacked in order within one
 * layer.
 */
#include "core/view/HexTileUI.h"

#include "core/GameController.h"
#include "core/HexTile.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/SkeletonAnimation.h"
#include "platform/Tween.h"
#include "ui/LayerManager.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <string>

namespace tessmoor {

namespace {

constexpr int kHexLooks = 3;
constexpr Vec2 kIconSize{64, 64};
// With icons of 64 units this leaves a gap of 6 between neighbours, and the row spacing a gap of 4
// between rows.
constexpr float kIconSpacing = 70;
constexpr float kIconRowSpacing = 68;
constexpr float kIconsBottom = -70;
constexpr int kIconsPerRow = 3;
constexpr Vec2 kFigureSize{220, 220};
constexpr Vec2 kShadowSize{200, 80};
constexpr Vec3 kShadowPlace{0, -90};
constexpr Vec2 kGodIconSize{52, 52};
constexpr Vec3 kGodIconPlace{-62, -100};
// Shared by the value's badge and its text, so that the number stays on the badge.
constexpr Vec3 kValuePlace{74, -84};
constexpr Vec2 kValueBgSize{84, 84};
constexpr float kValueFontSize = 58;
constexpr Vec3 kPricePlace{0, 82};
constexpr Vec2 kPriceBadgeSize{100, 72};
constexpr float kPriceFontSize = 58;
// A price the current gem pays stands out in the buttons' blue with a white number; one it
// cannot pay recedes in dark slate with a muted number. Both numbers keep a contrast of at
// least 4.5 : 1 against their badge.
constexpr const char* kPayableColor = "#5F63CC";
constexpr const char* kPayableNumberColor = "#FFFFFF";
constexpr const char* kUnpayableColor = "#3A3E50";
constexpr const char* kUnpayableNumberColor = "#A9AEC2";
constexpr Vec3 kFigurePlace{0, 14};
// The kingdom icons of a tile at rest; the highlight turns them light.
constexpr const char* kIconRestColor = "#2B3046";
constexpr const char* kIconLitColor = "#9FB7FD";

Node& SpritePart(Node& parent, const char* name, Vec2 size) {
    Node& part = parent.CreateChild(name);
    part.drawable.kind = DrawKind::Sprite;
    part.drawable.size = size;
    return part;
}

// The sprite's name is built from the kingdom's, so the two have to be renamed together.
std::string KingdomIconSprite(KingdomType kingdom) {
    return std::string{ToString(kingdom)} + "Icon";
}

} // namespace

// Meant to run once per tile: the icon lists are appended to, and a second run would add a second
// set of parts.
void HexTileUI::BuildParts() {
    Node& root = node();
    Collider2D collider;
    collider.shape = ColliderShape::Circle;
    collider.radius = kColliderRadius;
    root.collider = collider;

    hexTileShadow = &SpritePart(root, "hexTileShadow", kShadowSize);
    hexTileShadow->drawable.sprite = "hexTileShadow";
    hexTileShadow->localPosition = kShadowPlace;
    boardHex = &SpritePart(root, "boardHex", kHexSize);
    boardHexHighlight = &SpritePart(root, "boardHexHighlight", kHexSize);
    // The highlight is hidden by its opacity rather than switched off, so a fade alone can bring
    // it up.
    boardHexHighlight->color.a = 0;
    godFigure = &root.CreateChild("godFigure");
    godFigure->drawable.size = kFigureSize;
    godFigure->localPosition = kFigurePlace;
    godFigure->AddComponent<SkeletonAnimation>();
    currentGodAnimation = godFigure;

    // Up to one icon per kingdom, in rows of three from the bottom of the hexagon.
    Node& slots = root.CreateChild("kingdomIconSlots");
    // There is a ready group for each possible number of icons, and the group for a count stands
    // at index count - 1 in both lists. Showing a tile then just means switching on one group.
    for (int count = 1; count <= kingdomTypeCount; ++count) {
        Node& group = slots.CreateChild("kingdomIconSlot" + std::to_string(count));
        std::vector<Node*> icons;
        // Rounds up: four icons need (4 + 2) / 3 = 2 rows.
        const int rows = (count + kIconsPerRow - 1) / kIconsPerRow;
        for (int i = 0; i < count; ++i) {
            const int row = i / kIconsPerRow;
            // The last row may be short and is centred by its own length. With four icons the
            // first three stand at x = -70, 0 and 70 with y = -2, and the fourth at x = 0, y =
            // -70; with five the lower two stand at x = -35 and 35.
            const int inRow = std::min(kIconsPerRow, count - row * kIconsPerRow);
            Node& icon = SpritePart(group, "icon", kIconSize);
            icon.localPosition = {(static_cast<float>(i % kIconsPerRow) - static_cast<float>(inRow - 1) / 2) *
                                      kIconSpacing,
                                  kIconsBottom + static_cast<float>(rows - 1 - row) * kIconRowSpacing};
            icons.push_back(&icon);
        }
        kingdomIconSlots.push_back(&group);
        kingdomIcons.push_back(std::move(icons));
    }

    hexTileValueBg = &SpritePart(root, "hexTileValueBg", kValueBgSize);
    hexTileValueBg->drawable.sprite = "crystalValueBadge";
    hexTileValueBg->localPosition = kValuePlace;
    hexTileIcon = &SpritePart(root, "hexTileIcon", kGodIconSize);
    hexTileIcon->localPosition = kGodIconPlace;
    valueText = &root.CreateChild("valueText");
    valueText->drawable.kind = DrawKind::Text;
    valueText->drawable.fontSize = kValueFontSize;
    valueText->localPosition = kValuePlace;
    priceBadge = &SpritePart(root, "priceBadge", kPriceBadgeSize);
    priceBadge->drawable.sprite = "priceBadge";
    priceBadge->localPosition = kPricePlace;
    // As a child of the badge the number is switched on and off with it, but its opacity is faded
    // separately.
    priceText = &priceBadge->CreateChild("priceText");
    priceText->drawable.kind = DrawKind::Text;
    priceText->drawable.fontSize = kPriceFontSize;
    priceBadge->SetActive(false);
    // Comes last because it writes to all the parts made above.
    MoveToLayer(currentLayer);
}

// The text and colours change at once and only the opacity is animated. A badge that was off
// starts from nothing, while one already on keeps its present opacity, so a new price does not
// flash.
void HexTileUI::ShowPrice(int32_t price, bool payable, float seconds) {
    priceText->drawable.text = std::to_string(price);
    Color face = UIUtility::HexToColor(payable ? kPayableColor : kUnpayableColor);
    Color number = UIUtility::HexToColor(payable ? kPayableNumberColor : kUnpayableNumberColor);
    if (!priceBadge->ActiveSelf()) {
        face.a = 0;
        number.a = 0;
    } else {
        // For example, a badge caught halfway through hiding, at 0.5, rises from 0.5 to 1.
        face.a = priceBadge->color.a;
        number.a = priceText->color.a;
    }
    priceText->color = number;
    // A hide still running would switch the badge off at its end, so it is stopped before the
    // badge is switched on.
    KillTweens(*priceBadge);
    KillTweens(*priceText);
    priceBadge->color = face;
    priceBadge->SetActive(true);
    DoFade(*priceBadge, 1, seconds);
    DoFade(*priceText, 1, seconds);
}

void HexTileUI::HidePrice(float seconds) {
    if (!priceBadge->ActiveSelf())
        return;
    KillTweens(*priceBadge);
    KillTweens(*priceText);
    DoFade(*priceText, 0, seconds);
    // The badge may be gone by the time the fade ends, so the callback holds a handle instead of
    // the bare pointer.
    Handle<Node> badge(priceBadge);
    DoFade(*priceBadge, 0, seconds).OnComplete([badge] {
        if (badge)
            badge->SetActive(false);
    });
}

void HexTileUI::SetupBoardTile(const std::vector<KingdomType>& kingdomTypes) {
    // The look only varies the board; the engine's source keeps it out of the seeded draws.
    const std::string look = "boardTile" + std::to_string(EngineRandom::LookRange(0, kHexLooks));
    // The tile and its highlight use the same look number, so that their pictures belong together.
    boardHex->drawable.sprite = look;
    boardHex->SetActive(true);
    boardHexHighlight->drawable.sprite = look + "Highlight";
    boardHexHighlight->SetActive(true);
    hexTileShadow->SetActive(false);
    godFigure->SetActive(false);
    hexTileIcon->SetActive(false);
    hexTileValueBg->SetActive(false);
    valueText->SetActive(false);

    // Kingdoms beyond the largest group get no icon.
    const std::size_t shown = std::min(kingdomTypes.size(), kingdomIconSlots.size());
    for (std::size_t group = 0; group < kingdomIconSlots.size(); ++group) {
        // With no kingdoms every group goes off. The test for zero comes first because shown - 1
        // would wrap round in an unsigned type.
        kingdomIconSlots[group]->SetActive(shown > 0 && group == shown - 1);
    }
    if (shown > 0) {
        for (std::size_t i = 0; i < shown; ++i) {
            // Icon i belongs to kingdom i. ToggleKingdomHighlight finds its icons by the same
            // index in the tile's own list, so the two lists need the same order.
            kingdomIcons[shown - 1][i]->drawable.sprite = KingdomIconSprite(kingdomTypes[i]);
            kingdomIcons[shown - 1][i]->color = UIUtility::HexToColor(kIconRestColor);
        }
    }
}

// Can be called again for a tile that already shows a god: the value is renewed, and the figure is
// restarted only when its kingdom or animation changes.
void HexTileUI::SetupGod(KingdomType kingdom, GodName look, int32_t value) {
    boardHex->SetActive(false);
    boardHexHighlight->SetActive(false);
    for (Node* group : kingdomIconSlots) {
        group->SetActive(false);
    }
    godFigure->SetActive(true);
    hexTileShadow->SetActive(true);
    hexTileIcon->drawable.sprite = KingdomIconSprite(kingdom);
    // A white icon would vanish on the pale snow figure.
    hexTileIcon->color = kingdom == KingdomType::Snow ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    // The figure shows the kingdom; the icon is only the set-up's.
    hexTileIcon->SetActive(false);
    hexTileValueBg->SetActive(true);
    valueText->SetActive(true);
    SetValue(value);
    Log::Write("Type: " + std::string{ToString(kingdom)});
    // The flag is tested first, as the stored kingdom counts only once an animation has been set.
    // Two looks that share the fallback animation compare equal and leave the figure running.
    if (!hasGodAnimation || currentGodAnimationGodType != kingdom ||
        godFigure->GetComponent<SkeletonAnimation>()->CurrentAnimation() != GodIdleAnimation(kingdom, look))
        SetupGodAnimation(kingdom, look);
}

// Wood's skeleton goes by another name than its kingdom. GodIdleAnimation makes no such exception.
std::string HexTileUI::GodAnimationTemplate(KingdomType kingdom) {
    return kingdom == KingdomType::Wood ? "ForrestGodsAnimation"
                                        : std::string{ToString(kingdom)} + "GodsAnimation";
}

std::string HexTileUI::GodIdleAnimation(KingdomType kingdom, GodName look) {
    const std::string lookName{ToString(look)};
    const std::string kingdomName{ToString(kingdom)};
    // A look is used only with the kingdom whose name it contains; any other look falls back to
    // the kingdom's "0Idle" animation, so a figure never gets a look named for a different
    // kingdom.
    if (lookName.find(kingdomName) != std::string::npos)
        return lookName + "Idle";
    return kingdomName + "0Idle";
}

void HexTileUI::SetupGodAnimation(KingdomType kingdom, GodName look) {
    Log::Write("Setup god animation");
    // Leaving here records nothing, so when no animation was set before, the next SetupGod tries
    // again.
    if (!canDisplayGodAnimation)
        return;
    auto* player = godFigure->GetComponent<SkeletonAnimation>();
    // The skeleton goes first, because the animation is named within it.
    player->SetSkeleton(GodAnimationTemplate(kingdom));
    player->SetAnimation(GodIdleAnimation(kingdom, look), true, kIdleSeconds);
    // The gods of one board do not breathe in step.
    player->trackTime = EngineRandom::LookRange(0.0f, kIdleSeconds * 0.999f);
    // Keeps the drawn time in step with the random start, which the factor 0.999 holds just short
    // of the loop's end.
    godFigure->drawable.animationTime = player->trackTime;
    // SetupGod compares against this to decide whether the figure needs setting up again.
    currentGodAnimationGodType = kingdom;
    hasGodAnimation = true;
    // A new figure takes its place in the board's drawing order.
    if (GameController* gc = GameController::Instance(); gc && gc->layerManager)
        gc->layerManager->ResetSortingOrder();
}

void HexTileUI::SetValue(int32_t value) {
    valueText->drawable.text = std::to_string(value);
}

void HexTileUI::ShowHighlight(float seconds) {
    FadeHighlight(1, seconds);
}

void HexTileUI::HideHighlight(float seconds) {
    FadeHighlight(0, seconds);
}

void HexTileUI::FadeHighlight(float alpha, float seconds) {
    // Without an engine there are no tweens to stop. An immediate change, with seconds at 0 or
    // below, still works then.
    if (Engine::Exists()) {
        KillTweens(*boardHexHighlight);
    }
    // The old fade has been stopped by now, so it cannot overwrite the opacity set here.
    if (seconds <= 0) {
        boardHexHighlight->color.a = alpha;
        return;
    }
    DoFade(*boardHexHighlight, alpha, seconds);
}

// Switching on lights just the icons of the given kingdom; switching off returns all shown icons
// to rest, whichever kingdom is passed. Without a tile, or with no kingdoms, nothing happens.
void HexTileUI::ToggleKingdomHighlight(bool isActive, KingdomType kingdom, float seconds) {
    if (!hexTile)
        return;
    const std::vector<KingdomType>& types = hexTile->kingdomTypes;
    const std::size_t shown = std::min(types.size(), kingdomIcons.size());
    if (shown == 0)
        return;
    for (std::size_t i = 0; i < shown && i < kingdomIcons[shown - 1].size(); ++i) {
        if (isActive && types[i] != kingdom)
            continue;
        Node& icon = *kingdomIcons[shown - 1][i];
        DoColor(icon, UIUtility::HexToColor(isActive ? kIconLitColor : kIconRestColor), seconds);
    }
}

// Colours whichever face is showing, the hexagon or else the figure. The present opacity is kept,
// so a tint does not undo a fade.
void HexTileUI::SetTint(Color tint) {
    Node& main = boardHex->ActiveSelf() ? *boardHex : *godFigure;
    tint.a = main.color.a;
    main.color = tint;
}

void HexTileUI::TintTo(Color tint, float seconds) {
    // The face is chosen once, at the call; a tile that changes face during the fade does not pass
    // the tint on. The tint's own opacity is handed over as given, unlike in SetTint.
    Node& main = boardHex->ActiveSelf() ? *boardHex : *godFigure;
    DoColor(main, tint, seconds);
}

void HexTileUI::FadeIcons(float alpha, float seconds) {
    // Goes through the hidden groups as well, so it need not know which one is showing.
    for (const std::vector<Node*>& icons : kingdomIcons)
        for (Node* icon : icons)
            FadeLook(*icon, alpha, seconds);
}

void HexTileUI::MoveShadow(Vec3 offset, float seconds) {
    // The offset is the shadow's new place relative to the tile; it is not added to where the
    // shadow stands.
    DoLocalMove(*hexTileShadow, offset, seconds);
}

// Lifts the tile for a drag or sets it down. Setting down restores the size and hides the shadow
// but leaves the layer raised, so the caller has to move the tile back.
void HexTileUI::ToggleDrag(bool isActive, float speed) {
    if (isActive) {
        if (GameController* gc = GameController::Instance(); gc && gc->layerManager)
            MoveToLayer(gc->layerManager->GetNextHeighestSortingOrder() + 20);
        DoScale(node(), 1.1f, speed).SetEase(Ease::OutBack);
        DoLocalMove(*hexTileShadow, Vec3{10, -10, 0}, speed).SetEase(Ease::OutBack);
        DoFade(*hexTileShadow, 0.3f, speed).SetEase(Ease::OutBack);
        return;
    }
    DoLocalMove(*hexTileShadow, Vec3{}, speed);
    DoFade(*hexTileShadow, 0, speed);
    DoScale(node(), 1.0f, speed);
}

void HexTileUI::MoveToLayer(int layer) {
    currentLayer = layer;
    // Avoids rewriting the orders when nothing changed. A part whose order was set directly is
    // therefore not put right by asking for the same layer again.
    if (layer == appliedLayer)
        return;
    appliedLayer = layer;
    node().sortingOrder = layer;
    hexTileShadow->sortingOrder = layer - 1;
    boardHex->sortingOrder = layer + 1;
    boardHexHighlight->sortingOrder = layer + 2;
    // Shares its order with the highlight, since the two belong to different faces and are not
    // shown together.
    godFigure->sortingOrder = layer + 2;
    for (const std::vector<Node*>& icons : kingdomIcons) {
        for (Node* icon : icons) {
            icon->sortingOrder = layer + 3;
        }
    }
    hexTileValueBg->sortingOrder = layer + 4;
    hexTileIcon->sortingOrder = layer + 5;
    valueText->sortingOrder = layer + 6;
    priceBadge->sortingOrder = layer + 7;
    // A tile covers the orders from layer - 1 to layer + 8, so layers of overlapping tiles should
    // lie at least 10 apart to keep their parts from mixing.
    priceText->sortingOrder = layer + 8;
}

} // namespace tessmoor
