/*
 * Dresses a pooled gem item for its two looks, waiting and current. SetupGem resets what
 * PresentAsCurrent changes (scale, text colour and icon tint), so a look added to one needs its
 * reset in the other.
 */
#include "core/ManaGemItemController.h"

#include "platform/EngineRandom.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "ui/UIUtility.h"

#include <string>

namespace tessmoor {

namespace {
constexpr const char* kWaitingTextColor = "#202555";
constexpr const char* kWaitingIconColor = "#B9BAF1";
constexpr const char* kCurrentColor = "#FFFFFF";
// Relative to the full scale from SetupGem: the 140 icon shows at 154.
constexpr float kCurrentScale = 1.1f;
constexpr float kGrowSeconds = 0.3f;
constexpr float kTintSeconds = 0.2f;
constexpr Vec2 kGemSize{140, 140};
constexpr float kValueFontSize = 64;
} // namespace

// Needs icon and costText wired, as the template does. Place 0 is a default that callers overwrite
// for other places.
void ManaGemItemController::SetupGem(int32_t gemValue) {
    value = gemValue;
    slotPosition = 0;
    node().localScale = {1, 1, 1};
    UpdateCostText();
    costText->color = UIUtility::HexToColor(kWaitingTextColor);
    costText->sortingOrder = kTextLayer;
    // The sprite only varies the look: it draws from the looks source, never a rule source.
    icon->drawable.sprite = "managem" + std::to_string(EngineRandom::LookRange(0, 3));
    icon->color = UIUtility::HexToColor(kWaitingIconColor);
    icon->sortingOrder = kIconLayer;
}

// Must be called after a change of value; the text does not follow by itself.
void ManaGemItemController::UpdateCostText() {
    costText->drawable.text = std::to_string(value);
}

void ManaGemItemController::PresentAsCurrent() {
    costText->color = UIUtility::HexToColor(kCurrentColor);
    DoScale(node(), kCurrentScale, kGrowSeconds).SetEase(Ease::OutBack);
    DoColor(*icon, UIUtility::HexToColor(kCurrentColor), kTintSeconds);
}

// Must run before the first gem is drawn.
void RegisterManaGemTemplates(ObjectPool& pool) {
    pool.RegisterTemplate(ManaGemItemController::kTemplateName, [](Node& root) {
        Node& icon = root.CreateChild("Icon");
        icon.drawable.kind = DrawKind::Sprite;
        // Icon size and font size are set here and not by SetupGem.
        icon.drawable.size = kGemSize;
        Node& costText = root.CreateChild("CostText");
        costText.drawable.kind = DrawKind::Text;
        costText.drawable.fontSize = kValueFontSize;
        auto& item = root.AddComponent<ManaGemItemController>();
        item.icon = &icon;
        item.costText = &costText;
    });
}

} // namespace tessmoor
