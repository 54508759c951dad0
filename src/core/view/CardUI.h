#pragma once
// The look of a draft card: its parts are child nodes of the card's node, made once when the
// card template is built and set up afresh each time the card is dealt, so nothing of its last
// use shows. The look follows the card's fields; it decides nothing about the game.
//
// Drawing order of the parts, relative to the card's layer: shadow -1, background +1, god
// background +2, left and right backgrounds +3, ability text +3, icons +4, frame +5,
// highlight +6, back +9 (the shadow just below the back while the back shows), lock overlay
// +12, lock icon +13. The god riding on the card draws from +5.
//
// The card's face: a band along the top, its left half in the kingdom's colour with the
// kingdom's icon, its right half in the affinity's colour with the affinity's icon; the god
// on a panel shaded from the kingdom's icon colour to its left background; the ability text
// below it in the kingdom's text colour.
#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessmoor {

class Card;
class Node;

class CardUI : public Component {
public:
    static constexpr Vec2 kCardSize{380, 520};
    // Where the god sits on the card, local to the card.
    static constexpr Vec3 kGodAnchorPosition{0, 90};
    static constexpr float kLockSeconds = 0.3f;
    static constexpr float kLockOverlayAlpha = 0.65f;
    // The ability text's box: below the line under the god's panel, clear of the frame's
    // rivets in the bottom corners. Its font size runs from kAbilityFontSize down to
    // kSmallestAbilityFontSize, at which every ability text of both languages fits.
    static constexpr Vec2 kAbilityTextBox{324, 168};
    static constexpr Vec3 kAbilityTextPlace{0, -140};
    static constexpr float kAbilityFontSize = 38;
    static constexpr float kSmallestAbilityFontSize = 28;
    // A card may be made taller than kCardSize (the layouts with room to spare do so): the
    // extra height goes to the ability text's box, the top of the card stays where it is,
    // and the largest font grows with the box, up to kLargestAbilityFontSize.
    static constexpr float kLargestAbilityFontSize = 44;

    // The card this look belongs to, on the same node.
    Card* card = nullptr;
    Node* cardShadow = nullptr;
    Node* cardBg = nullptr;
    Node* cardBgL = nullptr;
    Node* cardBgR = nullptr;
    Node* godBg = nullptr;
    Node* godBgGradient = nullptr;
    Node* cardIcon = nullptr;
    Node* cardAffinityIcon = nullptr;
    Node* cardFrame = nullptr;
    Node* cardBack = nullptr;
    Node* valueText = nullptr;
    Node* abilityDescText = nullptr;
    Node* lockOverlay = nullptr;
    Node* lockIcon = nullptr;
    Node* selectionHighlight = nullptr;
    // The anchor where the card's god sits; the god is its child while the card carries it.
    Node* godAnchor = nullptr;
    // The layer the card was last moved to.
    int currentLayer = 0;

    // Makes the parts under the card's node.
    void BuildParts();

    // Shows the card's kingdom, value and ability, face up and touchable, with a fresh look.
    void Setup(const Card& card);
    // Undoes what the card's last use left: tweens stopped, fully opaque, upright at full size,
    // lock overlay and highlight hidden, shadow at rest.
    void ResetLook();
    // Turns the card's touch collider on or off.
    void SetTouchable(bool touchable);
    // Shows the ability's text in the current language: the term is the ability's member
    // name, with kingdom icons, and for Gain1ForEachRefreshThisGame the refreshes so far.
    void UpdateCardDesc(CardAblilty ability);
    // The text UpdateCardDesc shows for `ability` with `refreshes` so far.
    static std::string AbilityText(CardAblilty ability, int32_t refreshes);
    // The largest font size (in half units, from the largest for a card `extraHeight` taller
    // than kCardSize down to kSmallestAbilityFontSize) at which every one of `texts` fits
    // the ability box: the draft shows its three cards' texts at one size.
    static float CommonAbilityFontSize(const std::vector<std::string>& texts, float extraHeight = 0);
    // The largest ability font for a card `extraHeight` taller than kCardSize: the design
    // size, growing with the box's height.
    static float LargestAbilityFontSize(float extraHeight);

    // Makes the card `extra` units taller than kCardSize (0 for its own shape), downwards:
    // face, frame, back, shadow, overlays, touch area and ability box follow.
    // Asked every frame for every card of the draft: a card already that tall returns at once.
    void SetExtraHeight(float extra) {
        extra = extra > 0 ? extra : 0.0f;
        if (extra != extraHeight_)
            ApplyExtraHeight(extra);
    }
    float ExtraHeight() const { return extraHeight_; }
    // The card's size and the centre of its face, local to the card.
    Vec2 Size() const { return {kCardSize.x, kCardSize.y + extraHeight_}; }
    Vec3 FaceCentre() const { return {0, -extraHeight_ / 2}; }

    void ShowBack();
    void HideBack();
    // A face-down card deep in its pile, under others that hide it whole, draws nothing.
    void SetBuried(bool buried);
    bool IsBuried() const { return buried_; }
    // The shadow's opacity and its offset from the card.
    void SetShadow(float alpha, Vec3 offset);

    // Selected: the highlight fades in, the card grows to 1.05 and its shadow drops away;
    // otherwise back to rest. Both over `duration`.
    void SetHighlight(bool isActive, float duration);
    // Fades the lock overlay and icon in or out over 0.3 s; the lock sound plays when turned on
    // with sound.
    void ShowLock(bool isActive, bool withSound);
    // With the remove sound, tilts the card a little, lifts it by 50 to 149 and fades it out
    // over `duration`.
    void FadeOut(float duration);

    // Draws the card's parts from `layer` on; with `withGod` the god on the card follows.
    void MoveToLayer(int layer, bool withGod);

private:
    void ShowFace(bool shown);
    Vec3 restingShadowOffset_{10, -10};
    bool buried_ = false;
    void ApplyExtraHeight(float extra);
    float extraHeight_ = 0;
};

} // namespace tessmoor
