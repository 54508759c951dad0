#include "chaos/CardScreen.h"

#include "audio/AudioManager.h"
#include "core/view/Palette.h"
#include "core/SceneNames.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "ui/Button.h"
#include "ui/UIUtility.h"

namespace tessmoor::card_screen {
namespace {
constexpr float kHiddenY = 3000;
constexpr float kRowSpacing = 230;
constexpr float kTabSize = 170;
} // namespace

float PanelTop() {
    return UIUtility::GetScreenHeight() / 2 + UIUtility::GetScreenOffset() / 2;
}

float PanelBottom() {
    return -PanelTop();
}

Node& MakeSprite(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                 int layer) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Sprite;
    n.drawable.sprite = sprite;
    n.drawable.size = size;
    n.sortingOrder = layer;
    return n;
}

Node& MakeText(Node& parent, const std::string& name, Vec3 position, Vec2 size, float fontSize, int layer) {
    Node& n = parent.CreateChild(name);
    n.localPosition = position;
    n.drawable.kind = DrawKind::Text;
    n.drawable.size = size;
    n.drawable.fontSize = fontSize;
    n.drawable.wrap = true;
    n.drawable.shrinkToFit = true;
    n.sortingOrder = layer;
    return n;
}

Node& MakeButton(Node& parent, const std::string& name, const std::string& sprite, Vec3 position, Vec2 size,
                 int layer, std::function<void()> onClick) {
    Node& n = MakeSprite(parent, name, sprite, position, size, layer);
    // Not "button": that tag marks the controls behind a panel, which the panel switches off.
    n.SetTag("panelButton");
    n.collider = Collider2D{};
    n.collider->size = size;
    n.AddComponent<Button>().onClick = std::move(onClick);
    return n;
}

float RowX(int i) {
    return (static_cast<float>(i) - 2.5f) * kRowSpacing;
}

KingdomTabs MakeKingdomTabs(Node& parent, float y, std::function<void(int)> onTab) {
    KingdomTabs tabs;
    for (int i = 0; i < kingdomTypeCount; ++i) {
        const auto kingdom = static_cast<KingdomType>(i);
        Node& frame = MakeButton(parent, "Tab" + std::string{ToString(kingdom)}, "buttonBase", {RowX(i), y},
                                 {kTabSize, kTabSize}, menu_layer::kHeader, [onTab, i] { onTab(i); });
        // A tab sounds only when it changes what is shown.
        frame.GetComponent<Button>()->clickSound = false;
        Node& icon = MakeSprite(frame, "Icon", std::string{ToString(kingdom)} + "Icon", {}, {110, 110},
                                menu_layer::kHeader + 2);
        const Color tint = PaletteOf(kingdom).cardIconTint;
        icon.color = {tint.r, tint.g, tint.b, 1};
        tabs.frames[static_cast<std::size_t>(i)] = &frame;
        tabs.icons[static_cast<std::size_t>(i)] = &icon;
    }
    return tabs;
}

Co CoToggleDisplay(Node& panelIn, bool isActive) {
    Handle<Node> panel(&panelIn);
    if (isActive) {
        UIUtility::ToggleButtons(false, "button");
        AudioManager::PlaySoundEvent(SoundEvent::MenuOpen);
        panel->localPosition = {0, kHiddenY, 0};
        DoLocalMove(*panel, Vec3{0, 0, -1}, 0.5f).SetEase(Ease::InQuad);
        co_await Wait(0.5f);
        co_return;
    }
    AudioManager::PlaySoundEvent(SoundEvent::MenuClose);
    DoLocalMove(*panel, Vec3{0, kHiddenY, 0}, 0.8f).SetEase(Ease::InBack);
    co_await Wait(0.85f);
    UIUtility::ToggleButtons(true, "button");
    if (panel)
        panel->Destroy();
}

void LoadGameScene() {
    Engine::Get().scenes().LoadScene(kGameScene);
}

} // namespace tessmoor::card_screen
