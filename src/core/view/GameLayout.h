#pragma once
// Where the game scene's layout objects stand for a screen: the portrait layouts of the
// reference canvas (moved apart on tall screens, with wider frames on broad ones) and the
// landscape layout, in which the board stands on the left and the score, the draft and the
// mana bar with its buttons on the right.
//
// The objects are handled in four groups, each moved and scaled as a whole from where it
// stands on the reference canvas: the board (with the gods on it), the score row (score,
// turn, pause), the cards (the draft with its deck counters) and the table (the mana bar
// with the lock and refresh buttons). The table's frame is sized to hold the cards and the
// mana bar. Where the screen has height to spare the cards are made taller, which gives
// their ability texts more lines at a larger size. Nothing is placed outside the visible
// world; when the screen is too small for the sizes below, everything shrinks together.
#include "platform/Math.h"
#include "ui/ScreenShape.h"

namespace tessmoor {

struct GroupPlace {
    Vec3 pivot;  // a point of the group on the reference canvas ...
    Vec3 anchor; // ... and where it is put
    float scale = 1;
    Vec3 Apply(Vec3 base) const { return anchor + (base - pivot) * scale; }
};

struct GameLayoutPlan {
    ScreenShape shape = ScreenShape::Phone;
    GroupPlace board, hud, cards, table;
    // The frame under the cards and the mana bar, in the HUD's space.
    Vec3 framePosition;
    Vec2 frameSize;
    // Extra width of the two button frames (broad screens).
    float buttonFrameWidening = 0;
    // How much taller than their own shape the draft's cards are made (their ability text
    // gets the room), in the cards' own units; the deck counters move down with their bottoms.
    float cardExtraHeight = 0;
};

// The reference canvas' frame under the cards and the mana bar, and what each group covers
// there (centre and size), selection lifts and crystal glows aside.
namespace layout {
inline constexpr Vec3 kFramePosition{0, -705};
inline constexpr Vec2 kFrameSize{1500, 830};
inline constexpr Vec3 kBoardCentre{0, 370};
inline constexpr Vec2 kBoardSize{1460, 1188};
inline constexpr Vec3 kHudCentre{20, 1052}; // from the pause button's left edge to the turn's right
inline constexpr Vec2 kHudSize{1390, 170};
inline constexpr Vec3 kCardsCentre{0, -570};
inline constexpr Vec2 kCardsSize{1300, 590};
inline constexpr Vec3 kTableCentre{0, -975};
inline constexpr Vec2 kTableSize{1508, 232};
// The cards' group when its cards are `extra` taller: they grow downwards from their tops.
inline constexpr Vec3 CardsCentre(float extra) { return {kCardsCentre.x, kCardsCentre.y - extra / 2}; }
inline constexpr Vec2 CardsSize(float extra) { return {kCardsSize.x, kCardsSize.y + extra}; }
} // namespace layout

// `world` is what the camera shows (centred on the world origin); `offset` the tall-screen
// offset of the portrait layouts.
GameLayoutPlan PlanGameLayout(ScreenShape shape, const VisibleWorld& world, float offset);

} // namespace tessmoor
