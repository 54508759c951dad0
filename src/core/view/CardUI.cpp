/*
 * Builds the node tree that draws a draft card, dresses it for each deal and runs its animations.
 * BuildParts must come first, since the other instance methods use the part pointers it fills
 * without testing them. Setup then clears the last use, colours the parts from the palettes and
 * turns the card face up. Later calls share three pieces of state: the extra height, which shifts
 * the face centre, the shadow's resting offset, which is kept apart from that centre, and the
 * current layer, from which the shadow's drawing order follows.
 */
#include "core/view/CardUI.h"

#include "audio/AudioManager.h"
#include "core/Card.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/view/Palette.h"
#include "platform/EngineRandom.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "platform/TextMarkup.h"
#include "platform/Tween.h"
#include "shell/TextUtility.h"
#include "ui/LocalizedText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessmoor {

namespace {

constexpr Vec3 kSelectedShadowShift{30, -60};
constexpr float kSelectedScale = 1.05f;
constexpr float kRestingShadowAlpha = 0.5f;
// Equal to the starting value of restingShadowOffset_, which BuildParts uses before any SetShadow
// call; change the two together.
constexpr Vec3 kRestingShadowOffset{10, -10};
constexpr int kGodLayerOffset = 5;
constexpr Vec2 kBandHalfSize{186, 70};
constexpr float kBandY = 221;
constexpr Vec2 kGodPanelSize{338, 226};
constexpr Vec3 kGodPanelPlace{0, 68};
constexpr Vec2 kIconSize{58, 58};

Node& MakePart(Node& parent, const std::string& name, DrawKind kind, Vec2 size) {
    Node& part = parent.CreateChild(name);
    part.drawable.kind = kind;
    part.drawable.size = size;
    return part;
}

void SetAlpha(Node& node, float alpha) {
    node.color.a = alpha;
}

} // namespace

void CardUI::BuildParts() {
    Node& root = node();
    cardShadow = &MakePart(root, "Shadow", DrawKind::Sprite, kCardSize);
    cardShadow->drawable.sprite = "cardShadow";
    cardShadow->color = {0, 0, 0, kRestingShadowAlpha};
    cardBg = &MakePart(root, "Background", DrawKind::Sprite, kCardSize);
    cardBg->drawable.sprite = "cardBg";
    godBg = &MakePart(root, "GodBackground", DrawKind::Sprite, kGodPanelSize);
    godBg->drawable.sprite = "cardGodBg";
    godBg->localPosition = kGodPanelPlace;
    // The gradient hangs under the god panel instead of the root, so it keeps the panel's place
    // without a position of its own, and ShowFace does not list it.
    godBgGradient = &MakePart(*godBg, "GodBackgroundGradient", DrawKind::Sprite, kGodPanelSize);
    godBgGradient->drawable.sprite = "cardGodBgGradient";
    cardBgL = &MakePart(root, "BackgroundLeft", DrawKind::Sprite, kBandHalfSize);
    cardBgL->drawable.sprite = "cardBgL";
    // Each half is 186 wide and centred 90 from the middle, so the left one covers x -183 to 3 and
    // the right one -3 to 183. The 6 units they share keep a gap from showing at the seam.
    cardBgL->localPosition = {-kBandHalfSize.x / 2 + 3, kBandY};
    cardBgR = &MakePart(root, "BackgroundRight", DrawKind::Sprite, kBandHalfSize);
    cardBgR->drawable.sprite = "cardBgR";
    cardBgR->localPosition = {kBandHalfSize.x / 2 - 3, kBandY};
    cardIcon = &MakePart(root, "Icon", DrawKind::Sprite, kIconSize);
    cardIcon->localPosition = {-140, kBandY + 2};
    cardAffinityIcon = &MakePart(root, "AffinityIcon", DrawKind::Sprite, kIconSize);
    cardAffinityIcon->localPosition = {140, kBandY + 2};
    cardFrame = &MakePart(root, "Frame", DrawKind::Sprite, kCardSize);
    godAnchor = &root.CreateChild("GodAnchor");
    godAnchor->localPosition = kGodAnchorPosition;
    valueText = &MakePart(root, "ValueText", DrawKind::Text, {120, 80});
    valueText->localPosition = {-130, 200};
    valueText->drawable.fontSize = 56;
    abilityDescText = &MakePart(root, "AbilityText", DrawKind::Text, kAbilityTextBox);
    abilityDescText->localPosition = kAbilityTextPlace;
    abilityDescText->drawable.fontSize = kAbilityFontSize;
    abilityDescText->drawable.wrap = true;
    abilityDescText->drawable.shrinkToFit = true;
    selectionHighlight = &MakePart(root, "Highlight", DrawKind::Sprite, {kCardSize.x + 30, kCardSize.y + 30});
    selectionHighlight->drawable.sprite = "cardHighlight";
    cardBack = &MakePart(root, "Back", DrawKind::Sprite, kCardSize);
    cardBack->drawable.sprite = "cardBack";
    lockOverlay = &MakePart(root, "LockOverlay", DrawKind::Sprite, kCardSize);
    lockOverlay->drawable.sprite = "cardLockOverlay";
    lockOverlay->color = {0, 0, 0, 0};
    lockIcon = &MakePart(root, "LockIcon", DrawKind::Sprite, {120, 140});
    lockIcon->drawable.sprite = "lockIconClosed";
    SetAlpha(*lockIcon, 0);
    SetAlpha(*selectionHighlight, 0);
    cardShadow->localPosition = restingShadowOffset_;
}

void CardUI::ApplyExtraHeight(float extra) {
    // The shadow keeps its offset from the face (it may be on its way somewhere).
    const Vec3 shadowShift = Vec3{0, (extraHeight_ - extra) / 2};
    // The shift above needs the old height, while Size() and FaceCentre() below need the new one,
    // so the field changes exactly here. Going from 0 to 40, the shift is -20, the size 380 x 560
    // and the centre y -20; the top edge stays at -20 + 280 = 260.
    extraHeight_ = extra;
    const Vec2 size = Size();
    const Vec3 centre = FaceCentre();
    for (Node* part : {cardBg, cardFrame, cardBack, lockOverlay}) {
        part->drawable.size = size;
        part->localPosition = centre;
    }
    cardShadow->drawable.size = size;
    // A running move would carry the shadow to a spot worked out for the old height and undo the
    // shift on the next line.
    KillTweens(*cardShadow);
    cardShadow->localPosition = cardShadow->localPosition + shadowShift;
    selectionHighlight->drawable.size = {size.x + 30, size.y + 30};
    selectionHighlight->localPosition = centre;
    lockIcon->localPosition = centre;
    // The box takes the whole extra height and its centre drops by half of it, so its top edge
    // stays put: at 40 extra, -160 + 104 = -56, the same as -140 + 84.
    abilityDescText->drawable.size = {kAbilityTextBox.x, kAbilityTextBox.y + extra};
    abilityDescText->localPosition = kAbilityTextPlace + Vec3{0, -extra / 2};
    if (node().collider) {
        node().collider->size = size;
        node().collider->offset = {centre.x, centre.y};
    }
}

void CardUI::Setup(const Card& shown) {
    ResetLook();
    const std::string kingdom{ToString(shown.kingdomType)};
    const KingdomPalette& colors = PaletteOf(shown.kingdomType);
    cardFrame->drawable.sprite = "cardFrame" + kingdom;
    cardBg->color = colors.cardBackground;
    cardBgL->color = colors.cardLeftBackground;
    cardBgR->color = PaletteOf(shown.kingdomAffinity).rightBackground;
    godBg->color = colors.cardLeftBackground;
    godBgGradient->color = colors.cardIconTint;
    cardIcon->drawable.sprite = kingdom + "IconSmall";
    cardIcon->color = colors.cardIconTint;
    cardAffinityIcon->drawable.sprite = std::string{ToString(shown.kingdomAffinity)} + "IconSmall";
    // The icon's shape follows the affinity, but its tint comes from the card's own kingdom; of
    // the colours, only the right half of the band is read from the affinity's palette.
    cardAffinityIcon->color = colors.affinityIconTint;
    abilityDescText->color = colors.abilityText;
    // The god on the card shows the value; the card's own text stays for the headless views.
    valueText->drawable.text = std::to_string(shown.cardValue);
    valueText->SetActive(false);
    UpdateCardDesc(shown.cardAblilty);
    // Has to follow ResetLook: for a card that was buried, SetBuried(false) switches the back on,
    // and this switches it off again.
    HideBack();
    SetTouchable(true);
}

// The tweens are stopped before the values are written, otherwise a fade or move still running
// would overwrite them. The node's position, its layer and the extra height are left as they are;
// SetShadow allows for that height.
void CardUI::ResetLook() {
    Node& root = node();
    KillTweens(root);
    // Together with the root these are the nodes that SetHighlight, ShowLock and FadeOut animate.
    // A part that gets a tween of its own belongs in this list too.
    for (Node* part : {cardShadow, selectionHighlight, lockOverlay, lockIcon}) {
        KillTweens(*part);
    }
    SetBuried(false);
    root.localScale = {1, 1, 1};
    root.localRotation = 0;
    SetAlpha(root, 1);
    SetAlpha(*lockOverlay, 0);
    SetAlpha(*lockIcon, 0);
    SetAlpha(*selectionHighlight, 0);
    SetShadow(kRestingShadowAlpha, kRestingShadowOffset);
}

void CardUI::SetTouchable(bool touchable) {
    if (node().collider) {
        node().collider->enabled = touchable;
    }
}

std::string CardUI::AbilityText(CardAblilty ability, int32_t refreshes) {
    std::string text = TextUtility::GetTextWithIcons(Localization::Get(ToString(ability)), true);
    // Only this ability has its '#' marks replaced, each by the whole count: with 12 refreshes,
    // "+#" becomes "+12".
    if (ability == CardAblilty::Gain1ForEachRefreshThisGame) {
        const std::string count = std::to_string(refreshes);
        std::string replaced;
        for (char c : text)
            replaced += c == '#' ? count : std::string(1, c);
        text = std::move(replaced);
    }
    return text;
}

// A negative extra height counts as 0 and gives 38. At 40 extra, 38 * sqrt(208 / 168) is about
// 42.3, rounded down to 42; from about 58 extra the cap of 44 holds.
float CardUI::LargestAbilityFontSize(float extraHeight) {
    // Text of one size fills a box of a given width in proportion to the square of the size;
    // the box's width stays, so the size grows with the root of its height.
    const float grown = kAbilityFontSize * std::sqrt((kAbilityTextBox.y + std::max(0.0f, extraHeight)) /
                                                     kAbilityTextBox.y);
    // Half units, as the fitting steps.
    return std::min(kLargestAbilityFontSize, std::floor(grown * 2) / 2);
}

// Tries sizes from the largest down in half units and stops at the first that fits all the texts;
// without extra height that is at most 20 sizes, 38 to 28.5. An empty list fits at once and gives
// the largest size.
float CardUI::CommonAbilityFontSize(const std::vector<std::string>& texts, float extraHeight) {
    const Vec2 box{kAbilityTextBox.x, kAbilityTextBox.y + std::max(0.0f, extraHeight)};
    for (float size = LargestAbilityFontSize(extraHeight); size > kSmallestAbilityFontSize; size -= 0.5f) {
        const bool fits = std::all_of(texts.begin(), texts.end(), [size, box](const std::string& text) {
            const Vec2 needed = TextMeasure::PreferredSize(text, size, box.x);
            return needed.x <= box.x && needed.y <= box.y;
        });
        if (fits)
            return size;
    }
    // Reached when no larger size fits; this size is returned without being measured.
    return kSmallestAbilityFontSize;
}

// The text is handed over as a function that can run after this call has returned, so it holds the
// ability by value and no pointer to the card.
void CardUI::UpdateCardDesc(CardAblilty ability) {
    // Built again at every language switch, with the refreshes of that moment.
    LocalizedText::Show(*abilityDescText, [ability] {
        // Outside the game scene no refresh has happened.
        const GameController* gc = GameController::Instance();
        return AbilityText(ability, gc ? gc->amountOfRefreshes : 0);
    });
}

void CardUI::SetBuried(bool buried) {
    // More than a shortcut: ResetLook calls SetBuried(false) on cards that were never buried, and
    // without this return their back would be switched on.
    if (buried == buried_)
        return;
    buried_ = buried;
    // Only face-down pile cards are ever buried.
    cardBack->SetActive(!buried);
    cardShadow->SetActive(!buried);
}

void CardUI::ShowFace(bool shown) {
    // The back covers the face whole: a face-down card does not draw its face at all.
    for (Node* part :
         {cardBg, godBg, cardBgL, cardBgR, cardIcon, cardAffinityIcon, cardFrame, abilityDescText})
        part->SetActive(shown);
}

void CardUI::ShowBack() {
    ShowFace(false);
    // A buried card keeps its back off even when turned face down; SetBuried(false) brings it back
    // later.
    cardBack->SetActive(!buried_);
    // One below the back's +9. MoveToLayer chooses between this order and the -1 of HideBack by
    // whether the back is active, so the values must agree in all three places.
    cardShadow->sortingOrder = currentLayer + 8;
}

void CardUI::HideBack() {
    ShowFace(true);
    cardBack->SetActive(false);
    cardShadow->sortingOrder = currentLayer - 1;
}

void CardUI::SetShadow(float alpha, Vec3 offset) {
    // Stored without the face centre, so that SetHighlight can add the centre for the height the
    // card has by then. With 40 extra, an offset of (10, -10) puts the shadow at (10, -30).
    restingShadowOffset_ = offset;
    cardShadow->localPosition = offset + FaceCentre();
    cardShadow->color = {0, 0, 0, alpha};
}

void CardUI::SetHighlight(bool isActive, float duration) {
    // Both targets start from the stored rest, not from where the shadow is now, so repeated or
    // interrupted calls do not add up: at normal height, selected is (40, -70) and unselected (10,
    // -10).
    const Vec3 resting = restingShadowOffset_ + FaceCentre();
    const Vec3 shadowTo = isActive ? resting + kSelectedShadowShift : resting;
    DoLocalMove(*cardShadow, shadowTo, duration).SetEase(Ease::OutBack);
    DoScale(node(), isActive ? kSelectedScale : 1.0f, duration)
        .SetEase(isActive ? Ease::OutBack : Ease::OutQuad);
    DoFade(*selectionHighlight, isActive ? 1.0f : 0.0f, duration);
    // A card taken up, or put back, lies a little askew, as a card in the hand does.
    DoLocalRotate(node(), EngineRandom::LookRange(-3.0f, 3.0f), duration);
}

// Changes only the look and the sound; the touch collider is left alone, so blocking touches takes
// a separate SetTouchable call.
void CardUI::ShowLock(bool isActive, bool withSound) {
    if (isActive && withSound) {
        AudioManager::PlaySoundEvent(SoundEvent::CardLock);
    }
    DoFade(*lockOverlay, isActive ? kLockOverlayAlpha : 0.0f, kLockSeconds);
    DoFade(*lockIcon, isActive ? 1.0f : 0.0f, kLockSeconds);
}

void CardUI::FadeOut(float duration) {
    AudioManager::PlaySoundEvent(SoundEvent::CardRemove);
    Node& root = node();
    // The tilt and rise are looks, so they come from LookRange and not from RuleRandom, whose
    // draws are counted and saved with a weekly game.
    DoLocalRotate(root, EngineRandom::LookRange(-3.0f, 3.0f), duration);
    const float rise = static_cast<float>(EngineRandom::LookRange(50, 150));
    DoLocalMove(root, root.localPosition + Vec3{0, rise}, duration);
    // The node stays active at zero opacity and keeps its raised position; ResetLook restores the
    // opacity and tilt but not the position.
    DoFade(root, 0, duration);
}

// A card's own parts span layer - 1 to layer + 13, so at layer 100 they use 99 to 113. Cards that
// overlap need bases at least 15 apart to keep their parts from mixing.
void CardUI::MoveToLayer(int layer, bool withGod) {
    currentLayer = layer;
    node().sortingOrder = layer;
    cardBg->sortingOrder = layer + 1;
    godBg->sortingOrder = layer + 2;
    godBgGradient->sortingOrder = layer + 2;
    cardBgL->sortingOrder = layer + 3;
    cardBgR->sortingOrder = layer + 3;
    cardIcon->sortingOrder = layer + 4;
    cardAffinityIcon->sortingOrder = layer + 4;
    valueText->sortingOrder = layer + 3;
    abilityDescText->sortingOrder = layer + 3;
    cardFrame->sortingOrder = layer + 5;
    selectionHighlight->sortingOrder = layer + 6;
    cardBack->sortingOrder = layer + 9;
    cardShadow->sortingOrder = cardBack->ActiveSelf() ? layer + 8 : layer - 1;
    lockOverlay->sortingOrder = layer + 12;
    lockIcon->sortingOrder = layer + 13;
    if (withGod) {
        // The handle reads empty when no god rides on the card, and then only the card's parts
        // move.
        if (HexTile* god = card->currentHexTile.Get()) {
            god->MoveToLayer(layer + kGodLayerOffset);
        }
    }
}

} // namespace tessmoor
