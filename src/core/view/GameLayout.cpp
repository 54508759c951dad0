#include "core/view/GameLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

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

// How much taller the cards may be made: in landscape the height beside the board is
// seldom used up (up to 1.42 times their own height); in portrait the tall screens'
// extra height (up to 1.46 times). A text box that much taller holds every ability text
// at 36 units or more.
constexpr float kMostCardExtraLandscape = 220;
constexpr float kMostCardExtraPortrait = 240;
// How far the board's tiles drift up or down from their places while idle.
constexpr float kIdleDrift = 7;
// Portrait: the extra height at which the pieces have grown as far as the width lets
// them and the cards are their tallest; below it they grow in proportion.
constexpr float kFullGrowthOffset = 600;

void PlanFrame(GameLayoutPlan& plan) {
    // It holds the cards (their tops stand just above it) and the mana bar.
    const float top = plan.cards.Apply({0, kFramePosition.y + kFrameSize.y / 2}).y;
    const float bottom = plan.table.Apply({0, kFramePosition.y - kFrameSize.y / 2}).y;
    const float x = plan.table.Apply({kFramePosition.x, 0}).x;
    const float width = std::max(kFrameSize.x * plan.table.scale, (kCardsSize.x + 40) * plan.cards.scale);
    plan.framePosition = {x, (top + bottom) / 2};
    plan.frameSize = {width, top - bottom};
}

// The gaps of a column of pieces when `total` height is left between and around them: each
// gap is at least what it is on the reference canvas, and those that widen share the room
// evenly (the two edges half as much as the gaps between pieces).
template <std::size_t N>
std::array<float, N> SpreadGaps(const std::array<float, N>& least, const std::array<float, N>& weight, float total) {
    const auto gaps = [&](float level) {
        std::array<float, N> g{};
        for (std::size_t i = 0; i < N; ++i)
            g[i] = std::max(least[i], weight[i] * level);
        return g;
    };
    const auto sum = [](const std::array<float, N>& g) {
        float s = 0;
        for (float v : g)
            s += v;
        return s;
    };
    if (total <= sum(least))
        return least;
    float low = 0, high = std::max(total, 0.0f) * 2 + 1;
    for (int i = 0; i < 40; ++i) {
        const float mid = (low + high) / 2;
        (sum(gaps(mid)) > total ? high : low) = mid;
    }
    return gaps(low);
}

// The portrait column: score row, board, cards and table from the top down.
void PlanColumn(GameLayoutPlan& plan, const VisibleWorld& world, float offset) {
    // Tall screens: the score row, the board and the cards grow as far as the width lets
    // them, the cards also grow taller, and what height is left is spread evenly between
    // the pieces and the screen's top and bottom edges. Without extra height the pieces
    // stand where the canvas has them.
    const float t = std::clamp(offset / kFullGrowthOffset, 0.0f, 1.0f);
    const float room = world.width - 2 * kSideRoom;
    const auto grown = [t](float most) { return 1 + t * (std::max(1.0f, most) - 1); };
    // The score stays in the middle; the turn's side of the row reaches further out.
    const float hudScale = grown((room / 2) / (std::fabs(kHudCentre.x) + kHudSize.x / 2));
    const float boardScale = grown(room / kBoardSize.x);
    const float cardsScale = grown(std::min(room / (kCardsSize.x + 40), kCardsOverBoard));
    const float extra = t * kMostCardExtraPortrait;
    const std::array<float, 4> heights{kHudSize.y * hudScale, kBoardSize.y * boardScale,
                                       CardsSize(extra).y * cardsScale, kTableSize.y};
    // The reference canvas' gaps, from the top edge down to the bottom one, except that
    // the board stands a little lower: its tiles drift up and down by up to kIdleDrift
    // while idle, and their tips would reach under the score row.
    constexpr float kHalf = 1136;
    const std::array<float, 5> least{
        kHalf - (kHudCentre.y + kHudSize.y / 2),
        (kHudCentre.y - kHudSize.y / 2) - (kBoardCentre.y + kBoardSize.y / 2) + kIdleDrift,
        (kBoardCentre.y - kBoardSize.y / 2) - (kCardsCentre.y + kCardsSize.y / 2) - kIdleDrift,
        (kCardsCentre.y - kCardsSize.y / 2) - (kTableCentre.y + kTableSize.y / 2),
        (kTableCentre.y - kTableSize.y / 2) + kHalf};
    float used = 0;
    for (float h : heights)
        used += h;
    const std::array<float, 5> gaps = SpreadGaps(least, {0.5f, 1, 1, 1, 0.5f}, world.height - used);
    float y = world.height / 2;
    std::array<float, 4> centres{};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        y -= gaps[i] + heights[i] / 2;
        centres[i] = y;
        y -= heights[i] / 2;
    }
    plan.hud = {kHudCentre, {kHudCentre.x * hudScale, centres[0]}, hudScale};
    plan.board = {kBoardCentre, {kBoardCentre.x, centres[1]}, boardScale};
    plan.cards = {CardsCentre(extra), {kCardsCentre.x, centres[2]}, cardsScale};
    plan.table = {kTableCentre, {kTableCentre.x, centres[3]}, 1};
    plan.cardExtraHeight = extra;
}

GameLayoutPlan PlanPortrait(ScreenShape shape, const VisibleWorld& world, float offset) {
    GameLayoutPlan plan;
    plan.shape = shape;
    PlanColumn(plan, world, offset);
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
    // The column's height left over makes the cards taller; the table's frame reaches a
    // little under the mana bar.
    const float frameBelow = ((kTableCentre.y - kTableSize.y / 2) - (kFramePosition.y - kFrameSize.y / 2)) * tableScale;
    const float extra = std::clamp((height - stacked - frameBelow) / cardsScale, 0.0f, kMostCardExtraLandscape);
    const Vec2 cards = CardsSize(extra);
    const float used = std::max({cards.x * cardsScale, kTableSize.x * tableScale, kHudSize.x * hudScale});
    const float total = kBoardSize.x * boardScale + kColumnGap + used;
    const float left = -total / 2;
    plan.board.pivot = kBoardCentre;
    plan.board.scale = boardScale;
    plan.board.anchor = {left + kBoardSize.x * boardScale / 2, 0};
    const float rightX = left + kBoardSize.x * boardScale + kColumnGap + used / 2;
    const float columnHeight =
        kHudSize.y * hudScale + cards.y * cardsScale + kTableSize.y * tableScale + 2 * kRowGap + frameBelow;
    const float top = columnHeight / 2;
    plan.hud = {kHudCentre, {rightX, top - kHudSize.y * hudScale / 2}, hudScale};
    plan.cards = {CardsCentre(extra), {rightX, top - kHudSize.y * hudScale - kRowGap - cards.y * cardsScale / 2},
                  cardsScale};
    plan.table = {kTableCentre, {rightX, -top + frameBelow + kTableSize.y * tableScale / 2}, tableScale};
    plan.cardExtraHeight = extra;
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
