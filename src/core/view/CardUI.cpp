#include "core/view/CardUI.h"

#include "audio/AudioManager.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "platform/EngineRandom.h"
#include "platform/Node.h"
#include "platform/Tween.h"

#include <string>

namespace tessmoor {

namespace {

constexpr Vec3 kSelectedShadowShift{30, -60};
constexpr float kSelectedScale = 1.05f;
constexpr float kRestingShadowAlpha = 0.5f;
constexpr Vec3 kRestingShadowOffset{10, -10};
constexpr int kGodLayerOffset = 5;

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
    cardFrame = &MakePart(root, "Frame", DrawKind::Sprite, kCardSize);
    godAnchor = &root.CreateChild("GodAnchor");
    godAnchor->localPosition = kGodAnchorPosition;
    valueText = &MakePart(root, "ValueText", DrawKind::Text, {120, 80});
    valueText->localPosition = {-130, 200};
    valueText->drawable.fontSize = 56;
    abilityDescText = &MakePart(root, "AbilityText", DrawKind::Text, {330, 170});
    abilityDescText->localPosition = {0, -150};
    abilityDescText->drawable.fontSize = 34;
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

void CardUI::Setup(const Card& shown) {
    ResetLook();
    const std::string kingdom{ToString(shown.kingdomType)};
    cardFrame->drawable.sprite = "cardFrame" + kingdom;
    cardBg->drawable.sprite = "cardBg" + kingdom;
    valueText->drawable.text = std::to_string(shown.cardValue);
    UpdateCardDesc(shown.cardAblilty);
    HideBack();
    SetTouchable(true);
}

void CardUI::ResetLook() {
    Node& root = node();
    KillTweens(root);
    for (Node* part : {cardShadow, selectionHighlight, lockOverlay, lockIcon}) {
        KillTweens(*part);
    }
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

void CardUI::UpdateCardDesc(CardAblilty ability) {
    abilityDescText->drawable.text = std::string{ToString(ability)};
}

void CardUI::ShowBack() {
    cardBack->SetActive(true);
    cardShadow->sortingOrder = currentLayer + 8;
}

void CardUI::HideBack() {
    cardBack->SetActive(false);
    cardShadow->sortingOrder = currentLayer - 1;
}

void CardUI::SetShadow(float alpha, Vec3 offset) {
    restingShadowOffset_ = offset;
    cardShadow->localPosition = offset;
    cardShadow->color = {0, 0, 0, alpha};
}

void CardUI::SetHighlight(bool isActive, float duration) {
    const Vec3 shadowTo = isActive ? restingShadowOffset_ + kSelectedShadowShift : restingShadowOffset_;
    DoLocalMove(*cardShadow, shadowTo, duration).SetEase(Ease::OutBack);
    DoScale(node(), isActive ? kSelectedScale : 1.0f, duration)
        .SetEase(isActive ? Ease::OutBack : Ease::OutQuad);
    DoFade(*selectionHighlight, isActive ? 1.0f : 0.0f, duration);
}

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
    DoLocalRotate(root, EngineRandom::Range(-3.0f, 3.0f), duration);
    const float rise = static_cast<float>(EngineRandom::Range(50, 150));
    DoLocalMove(root, root.localPosition + Vec3{0, rise}, duration);
    DoFade(root, 0, duration);
}

void CardUI::MoveToLayer(int layer, bool withGod) {
    currentLayer = layer;
    node().sortingOrder = layer;
    cardBg->sortingOrder = layer + 1;
    valueText->sortingOrder = layer + 3;
    abilityDescText->sortingOrder = layer + 3;
    cardFrame->sortingOrder = layer + 5;
    selectionHighlight->sortingOrder = layer + 6;
    cardBack->sortingOrder = layer + 9;
    cardShadow->sortingOrder = cardBack->ActiveSelf() ? layer + 8 : layer - 1;
    lockOverlay->sortingOrder = layer + 12;
    lockIcon->sortingOrder = layer + 13;
    if (withGod) {
        if (HexTile* god = card->currentHexTile.Get()) {
            god->MoveToLayer(layer + kGodLayerOffset);
        }
    }
}

} // namespace tessmoor
