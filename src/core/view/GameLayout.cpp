#include "core/view/GameLayout.h"

#include <algorithm>

namespace tessmoor {
namespace {
using namespace layout;

// The smallest text of each group and the height in real pixels it should reach: the
// draft's ability texts are fitted to their boxes and seldom need to go below 36 units.
constexpr float kMinTextPixels = 12.2f; // 12 with room for rounding
constexpr float kCardTextUnits = 36;
constexpr float kHudTextUnits = 40;

// Landscape: room kept free at the screen's edges, between the two columns, and between
// the score row, the cards and the table.
constexpr float kEdge = 30;
constexpr float kColumnGap = 50;
constexpr float kRowGap = 50;
// Portrait: room kept free beside the widened frames.
constexpr float kSideRoom = 18;

// Cards may grow this much beyond the board before they look out of proportion.
constexpr float kCardsOverBoard = 1.15f;
// The board shrinks no further than this to give the cards readable text.
constexpr float kSmallestBoard = 0.75f;

void PlanFrame(GameLayoutPlan& plan) {
    // It holds the cards (their tops stand just above it) and the mana bar.
    const float top = plan.cards.Apply({0, kFramePosition.y + kFrameSize.y / 2}).y;
    const float bottom = plan.table.Apply({0, kFramePosition.y - kFrameSize.y / 2}).y;
    const float x = plan.table.Apply({kFramePosition.x, 0}).x;
    const float width = std::max(kFrameSize.x * plan.table.scale, (kCardsSize.x + 40) * plan.cards.scale);
    plan.framePosition = {x, (top + bottom) / 2};
    plan.frameSize = {width, top - bottom};
}

GameLayoutPlan PlanPortrait(ScreenShape shape, const VisibleWorld& world, float offset) {
    GameLayoutPlan plan;
    plan.shape = shape;
    // Tall screens: the score rises to the top edge, the mana bar sinks to the bottom one,
    // the board and the draft share the height between them, and the cards grow into the
    // width left beside them.
    const float half = offset / 2;
    float cardsScale = 1;
    if (offset > 0)
        cardsScale = std::clamp(std::min(1 + offset / 1500, (world.width - 2 * kSideRoom) / (kCardsSize.x + 40)),
                                1.0f, kCardsOverBoard);
    const float grown = kCardsSize.y * (cardsScale - 1);
    plan.hud.anchor = {0, half};
    plan.board.anchor = {0, offset * 0.15f + grown * 0.25f};
    plan.cards.pivot = kCardsCentre;
    plan.cards.scale = cardsScale;
    plan.cards.anchor = kCardsCentre + Vec3{0, -offset * 0.15f - grown * 0.25f};
    plan.table.anchor = {0, offset > 0 ? -half + 30 : 0};
    PlanFrame(plan);
    if (shape == ScreenShape::Tablet) {
        // Broad screens show more than the canvas' width: the frames widen into it, as far
        // as the screen allows.
        const float room = 2 * (world.width / 2 - kSideRoom - kTableSize.x / 2);
        plan.buttonFrameWidening = std::clamp(room, 0.0f, 150.0f);
        plan.frameSize.x = std::max(plan.frameSize.x, kFrameSize.x + plan.buttonFrameWidening);
    }
    return plan;
}

GameLayoutPlan PlanLandscape(const VisibleWorld& world) {
    GameLayoutPlan plan;
    plan.shape = ScreenShape::Landscape;
    const float width = world.width - 2 * kEdge - kColumnGap;
    const float height = world.height - 2 * kEdge;
    const float rightHeight = kHudSize.y + kCardsSize.y + kTableSize.y + 2 * kRowGap;
    // One scale for everything, as large as the screen allows ...
    const float fit = std::min({width / (kBoardSize.x + kTableSize.x), height / kBoardSize.y, height / rightHeight});
    float boardScale = fit;
    // ... unless the cards' texts would be too small: then the board gives up some width.
    const float ppu = std::max(world.pixelsPerUnit, 1e-6f);
    const float readableCards = kMinTextPixels / (kCardTextUnits * ppu);
    if ((width - kBoardSize.x * boardScale) / kCardsSize.x < readableCards) {
        const float floor = std::min(fit, kSmallestBoard);
        boardScale = std::max(floor, (width - kCardsSize.x * readableCards) / kBoardSize.x);
        boardScale = std::min(boardScale, fit);
    }
    const float right = width - kBoardSize.x * boardScale;
    const float largest = std::max(boardScale * kCardsOverBoard, readableCards);
    float cardsScale = std::min(right / kCardsSize.x, largest);
    float tableScale = std::min({right / kTableSize.x, cardsScale});
    float hudScale = std::min({right / kHudSize.x, cardsScale, std::max(tableScale, kMinTextPixels / (kHudTextUnits * ppu))});
    // The right column's height, when the scales above make it too tall.
    const float stacked = kHudSize.y * hudScale + kCardsSize.y * cardsScale + kTableSize.y * tableScale + 2 * kRowGap;
    if (stacked > height) {
        const float shrink = (height - 2 * kRowGap) / (stacked - 2 * kRowGap);
        cardsScale *= shrink;
        tableScale *= shrink;
        hudScale *= shrink;
    }
    const float used = std::max({kCardsSize.x * cardsScale, kTableSize.x * tableScale, kHudSize.x * hudScale});
    const float total = kBoardSize.x * boardScale + kColumnGap + used;
    const float left = -total / 2;
    plan.board.pivot = kBoardCentre;
    plan.board.scale = boardScale;
    plan.board.anchor = {left + kBoardSize.x * boardScale / 2, 0};
    const float rightX = left + kBoardSize.x * boardScale + kColumnGap + used / 2;
    const float columnHeight =
        kHudSize.y * hudScale + kCardsSize.y * cardsScale + kTableSize.y * tableScale + 2 * kRowGap;
    const float top = columnHeight / 2;
    plan.hud = {kHudCentre, {rightX, top - kHudSize.y * hudScale / 2}, hudScale};
    plan.cards = {kCardsCentre,
                  {rightX, top - kHudSize.y * hudScale - kRowGap - kCardsSize.y * cardsScale / 2},
                  cardsScale};
    plan.table = {kTableCentre, {rightX, -top + kTableSize.y * tableScale / 2}, tableScale};
    PlanFrame(plan);
    return plan;
}

} // namespace

GameLayoutPlan PlanGameLayout(ScreenShape shape, const VisibleWorld& world, float offset) {
    if (shape == ScreenShape::Landscape)
        return PlanLandscape(world);
    return PlanPortrait(shape, world, offset);
}

} // namespace tessmoor
