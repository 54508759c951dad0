#pragma once
// Every switch of scenes goes through here: the load overlay, a full-screen two-colour
// gradient with an idling god of a random kingdom in a frame, fades in over the scene that
// is left, the next scene loads behind it, and it fades out over the new one. The same
// overlay, half transparent, can also cover a screen while something is prepared.
//
// The overlay's sorting orders follow the caller's layer L (the overlay L, the god L + 2,
// its frame L + 3), drawn above every scene's own pieces.
#include "core/GameTypes.h"
#include "platform/Manager.h"

#include <string>
#include <utility>

namespace tessmoor {

class Node;

class LoadManager : public SingleInstance<LoadManager> {
public:
    static constexpr int kLayer = 350;
    // Added to the callers' layers so that the overlay covers the HUD and every panel.
    static constexpr int kAboveScenes = 1000;

    Node* loadOverlay = nullptr;
    Node* bg = nullptr;
    Node* godFrame = nullptr;
    Node* loadIcon = nullptr;
    // True when no scene switch is under way.
    bool canLoad = true;
    KingdomType godType = KingdomType::Fire;
    Node* currentGodAnimation = nullptr;

    // Switches to `scene` behind the overlay; dropped while another switch is starting.
    void LoadScene(const std::string& scene, int layer = kLayer);
    // Whether `scene` is the one shown and stays: no switch is under way, so that a panel
    // built in it now is not taken down with it.
    static bool SceneSettled(const std::string& scene);
    void LoadSceneWithoutOverlay(const std::string& scene);
    std::string GetCurrentScene() const;
    // A half-transparent waiting overlay, no scene switch.
    Co CoDisplayLoadOverlayWithoutLoad(int layer = kLayer);
    Co CoDisplayLoadOverlayWithoutLoadFromActiveOverlay(int layer = kLayer);
    Co CoHideLoadOverlay(int layer = kLayer, bool isWaitOverlay = true);
    void SetupGodAnimation(int layer);
    void UpdateGradient(Node& image) const;

    // The overlay's two colours (top, bottom) for a kingdom's god.
    static std::pair<const char*, const char*> GradientColours(KingdomType kingdom);
    // The name of the animated figure of a kingdom's gods.
    static std::string GodAnimationTemplate(KingdomType kingdom);

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;

private:
    void Build();
    void ShowOverlay(int layer, bool sizeAndColour);
    void ReleaseGod();
    Co CoLoad(std::string scene, int layer);
    Node* overlayRoot_ = nullptr;
    int loadedListener_ = 0;
};

} // namespace tessmoor
