/*
 * Covers scene switches with a fading overlay and takes it down once the new scene has loaded.
 * LoadScene lets one switch start at a time through canLoad and runs CoLoad, which fades the
 * overlay in and then asks the scene manager for the scene. The listener registered in
 * OnInstanceAwake answers the finished load with CoHideLoadOverlay, so showing and hiding are
 * separate coroutines joined by the nodes and currentGodAnimation. The waiting overlays use the
 * same ShowOverlay step but leave canLoad and the scene alone.
 */
#include "shell/LoadManager.h"

#include "core/view/HexTileUI.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/SkeletonAnimation.h"
#include "platform/Tween.h"
#include "ui/UIUtility.h"

#include <array>

namespace tessmoor {
namespace {
constexpr float kOverlayWidth = UIUtility::kBackdropWidth;
constexpr float kFrameSize = 720;

// Null is accepted because currentGodAnimation is null whenever no god is up.
void SetAlpha(Node* node, float alpha) {
    if (node)
        node->color.a = alpha;
}
} // namespace

std::pair<const char*, const char*> LoadManager::GradientColours(KingdomType kingdom) {
    switch (kingdom) {
    case KingdomType::Fire:
        return {"#FF8B64", "#b84620"};
    case KingdomType::Water:
        return {"#9EB5FF", "#5F71AB"};
    case KingdomType::Stone:
        return {"#CFB69C", "#80674d"};
    case KingdomType::Desert:
        return {"#FFE984", "#efa941"};
    case KingdomType::Snow:
        return {"#CFB69C", "#667B69"};
    case KingdomType::Wood:
        return {"#E5E259", "#706f2c"};
    }
    // A value outside the cases gets the Fire pair.
    return {"#FF8B64", "#b84620"};
}

std::string LoadManager::GodAnimationTemplate(KingdomType kingdom) {
    return HexTileUI::GodAnimationTemplate(kingdom);
}

void LoadManager::OnInstanceAwake() {
    Build();
    loadedListener_ = Engine::Get().scenes().AddLoadedListener([this](const std::string& name) {
        Log::Write("SceneLoaded: " + name);
        // A scene loaded without the overlay (the start, a headless reload) has nothing to fade.
        if (overlayRoot_->ActiveSelf())
            Start(CoHideLoadOverlay(kLayer, true));
    });
}

// The listener captures this, so it must not outlive the manager. The engine may already be gone
// at shutdown, and an id of 0 means nothing was registered.
void LoadManager::OnInstanceDestroy() {
    if (Engine::Exists() && loadedListener_ != 0)
        Engine::Get().scenes().RemoveLoadedListener(loadedListener_);
}

void LoadManager::Build() {
    Node& root = node().CreateChild("LoadOverlay");
    overlayRoot_ = &root;
    auto image = [&root](const char* name, Vec2 size) -> Node* {
        Node& n = root.CreateChild(name);
        n.drawable.kind = DrawKind::Sprite;
        n.drawable.size = size;
        n.color.a = 0;
        return &n;
    };
    bg = image("bg", {kOverlayWidth, UIUtility::GetScreenHeight()});
    loadOverlay = image("loadOverlay", {kOverlayWidth, UIUtility::GetScreenHeight()});
    // The overlay takes the touches meant for the screen below while it shows.
    loadOverlay->collider = Collider2D{};
    loadOverlay->collider->size = loadOverlay->drawable.size;
    loadIcon = &root.CreateChild("loadIcon");
    loadIcon->localPosition = {0, 60, 0};
    godFrame = image("godFrame", {kFrameSize, kFrameSize});
    godFrame->drawable.sprite = "godFrame";
    godFrame->localPosition = {0, 60, 0};
    // Stays inactive until ShowOverlay; the loaded listener reads this state to tell whether there
    // is an overlay to fade.
    root.SetActive(false);
}

// The colours travel in the sprite's name: for Fire it becomes "gradient#FF8B64#b84620".
void LoadManager::UpdateGradient(Node& image) const {
    const auto [top, bottom] = GradientColours(godType);
    image.drawable.sprite = std::string("gradient") + top + bottom;
}

void LoadManager::ShowOverlay(int layer, bool sizeAndColour) {
    overlayRoot_->SetActive(true);
    loadOverlay->SetActive(true);
    if (sizeAndColour) {
        // Measured again at each such show, since the screen's height and offset may differ from
        // those at Build; the collider has to follow the new size.
        const float height = UIUtility::GetScreenHeight() + UIUtility::GetScreenOffset();
        for (Node* image : {loadOverlay, bg}) {
            image->drawable.size.y = height;
        }
        loadOverlay->collider->size = loadOverlay->drawable.size;
    }
    const int base = layer + kAboveScenes;
    bg->sortingOrder = base;
    loadOverlay->sortingOrder = base;
    godFrame->sortingOrder = base + 3;
    // Must come before UpdateGradient, which reads the godType chosen here.
    SetupGodAnimation(layer);
    if (sizeAndColour) {
        UpdateGradient(*loadOverlay);
        UpdateGradient(*bg);
    }
}

void LoadManager::ReleaseGod() {
    if (!currentGodAnimation)
        return;
    // The fades work on the node, so they end before it is destroyed; clearing the pointer
    // afterwards keeps the null checks elsewhere valid.
    KillTweens(*currentGodAnimation);
    currentGodAnimation->Destroy();
    currentGodAnimation = nullptr;
}

void LoadManager::SetupGodAnimation(int layer) {
    ReleaseGod();
    static constexpr std::array<KingdomType, 6> kOrder{KingdomType::Fire, KingdomType::Water, KingdomType::Stone,
                                                       KingdomType::Snow, KingdomType::Desert, KingdomType::Wood};
    godType = kOrder[static_cast<std::size_t>(EngineRandom::LookRange(0, 6))];
    // The overlay's god is a figure of its own: the game's pool is the scene's and goes
    // with it while the overlay stays up across the switch.
    Node& god = loadIcon->CreateChild(GodAnimationTemplate(godType));
    god.localScale = {1.5f, 1.5f, 1};
    god.drawable.size = {300, 300};
    auto& player = god.AddComponent<SkeletonAnimation>();
    player.SetSkeleton(GodAnimationTemplate(godType));
    player.ClearTracks();
    player.timeScale = 1;
    const int look = EngineRandom::LookRange(0, 6);
    player.SetAnimation(std::string(ToString(godType)) + std::to_string(look) + "Idle", true,
                        HexTileUI::kIdleSeconds);
    // Starts the idle at a random point; the factor 0.999 keeps that point short of the loop's
    // end.
    player.trackTime = EngineRandom::LookRange(0.0f, HexTileUI::kIdleSeconds * 0.999f);
    god.sortingOrder = layer + kAboveScenes + 2;
    god.color.a = 0;
    DoFade(god, 1, 0.2f).SetEase(Ease::OutSine);
    currentGodAnimation = &god;
}

void LoadManager::LoadScene(const std::string& scene, int layer) {
    if (!canLoad)
        return;
    canLoad = false;
    Start(CoLoad(scene, layer));
}

// The name is taken by value because the coroutine uses it after the wait, when the caller's
// string may be gone.
Co LoadManager::CoLoad(std::string scene, int layer) {
    Log::Write("Load scene: " + scene);
    ShowOverlay(layer, true);
    for (Node* image : {loadOverlay, godFrame, bg})
        DoFade(*image, 1, 0.3f).SetEase(Ease::InOutSine);
    co_await Wait(0.3f);
    // This can cut a fade off before its last step, so the alphas are set to 1 by hand below and
    // the overlay is opaque when the scene changes.
    KillAllTweens();
    for (Node* image : {loadOverlay, godFrame, bg})
        SetAlpha(image, 1);
    SetAlpha(currentGodAnimation, 1);
    Engine::Get().scenes().LoadScene(scene);
    // Released only after the request is made: SceneSettled relies on canLoad during the fade-in
    // and on IsLoadPending from the request on.
    canLoad = true;
}

void LoadManager::LoadSceneWithoutOverlay(const std::string& scene) {
    Engine::Get().scenes().LoadScene(scene);
}

// Without a LoadManager instance the scene manager's own state decides.
bool LoadManager::SceneSettled(const std::string& scene) {
    const SceneManager& scenes = Engine::Get().scenes();
    const LoadManager* loads = Instance();
    return scenes.ActiveSceneName() == scene && !scenes.IsLoadPending() && (loads == nullptr || loads->canLoad);
}

std::string LoadManager::GetCurrentScene() const {
    return Engine::Get().scenes().ActiveSceneName();
}

// Returns with the images at half alpha and the god on its way to full; the overlay stays up until
// CoHideLoadOverlay runs.
Co LoadManager::CoDisplayLoadOverlayWithoutLoad(int layer) {
    Log::Write("display");
    ShowOverlay(layer, true);
    for (Node* image : {loadOverlay, godFrame, bg})
        DoFade(*image, 0.5f, 0.3f).SetEase(Ease::InOutSine);
    co_await Wait(0.3f);
}

Co LoadManager::CoDisplayLoadOverlayWithoutLoadFromActiveOverlay(int layer) {
    Log::Write("display");
    // With false, the images' heights, the collider and the gradient stay as they are; only the
    // layers are set again and a new god is drawn.
    ShowOverlay(layer, false);
    for (Node* image : {loadOverlay, godFrame, bg})
        DoFade(*image, 0.5f, 0.3f).SetEase(Ease::InOutSine);
    co_await Wait(0.3f);
}

Co LoadManager::CoHideLoadOverlay(int layer, bool isWaitOverlay) {
    overlayRoot_->SetActive(true);
    loadOverlay->SetActive(true);
    const int base = layer + kAboveScenes;
    loadOverlay->sortingOrder = base;
    bg->sortingOrder = base;
    godFrame->sortingOrder = base + 3;
    if (currentGodAnimation)
        currentGodAnimation->sortingOrder = base + 2;
    // With isWaitOverlay the fade starts from the present alpha, such as 0.5 after a waiting
    // overlay; otherwise it starts from fully opaque.
    if (!isWaitOverlay)
        SetAlpha(loadOverlay, 1);
    // The callback runs 0.6 seconds later and the node may be destroyed by then, so it holds a
    // handle it can test instead of the bare pointer.
    Handle<Node> overlay(loadOverlay);
    DoFade(*loadOverlay, 0, 0.6f).SetEase(Ease::InSine).OnComplete([overlay] {
        if (overlay)
            overlay->SetActive(false);
    });
    DoFade(*bg, 0, 0.3f).SetEase(Ease::InSine);
    DoFade(*godFrame, 0, 0.3f).SetEase(Ease::InSine);
    if (currentGodAnimation) {
        currentGodAnimation->color.a = 1;
        DoFade(*currentGodAnimation, 0, 0.3f).SetEase(Ease::OutSine);
    }
    co_await Wait(0.3f);
    if (currentGodAnimation) {
        currentGodAnimation->SetActive(false);
        currentGodAnimation->color = Color{1, 1, 1, 1};
        ReleaseGod();
    }
    // Together with the first wait this makes 0.61 seconds, just past the 0.6 second fade whose
    // callback deactivates loadOverlay. If another show has activated it again, or a switch has
    // begun, the root stays up.
    co_await Wait(0.31f);
    // Nothing of the overlay is left to draw or to take touches.
    if (!loadOverlay->ActiveSelf() && canLoad)
        overlayRoot_->SetActive(false);
}

} // namespace tessmoor
