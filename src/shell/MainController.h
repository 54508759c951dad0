#pragma once
// The main menu: the title, the play button (a normal game, or the saved-game dialog when
// a normal game can be continued), the play-mode menu ("Modes"), the weekly challenge, the
// card library, the settings, the cross promotion, and the task panel with its countdown.
// Before the tutorial has been shown only the play, modes and settings buttons are there.
#include "platform/Component.h"

namespace tessmoor {

class Node;
class TaskUIController;
class WeeklyChallengeController;

class MainController : public Component {
public:
    Node* frame = nullptr;
    Node* titleUI = nullptr;
    Node* LogoType = nullptr;
    Node* mainUI = nullptr;
    Node* smallFrame = nullptr;
    Node* smallFrameBg = nullptr;
    Node* smallFrameTask = nullptr;
    Node* smallFrameBgTask = nullptr;
    Node* trophyButton = nullptr;
    // The weekly challenge's panel is built into this container by the weekly screens.
    Node* weeklyUI = nullptr;
    Node* highscoreButton = nullptr;
    Node* libraryButton = nullptr;
    Node* weeklyButton = nullptr;
    Node* taskUI = nullptr;
    Node* playButton = nullptr;
    Node* playButtonText = nullptr;
    Node* dailyButtonText = nullptr;
    Node* modesButton = nullptr;
    Node* settingsButton = nullptr;
    Node* crossPromoButton = nullptr;
    TaskUIController* taskUIController = nullptr;
    WeeklyChallengeController* weeklyChallenge = nullptr;

    // Buttons.
    void Play();
    void Modes();
    void Weekly();
    void Cards();
    void Highscores();
    void Settings();
    void CrossPromotion();
    void LoadSaveGame();

    // Starts a normal game: the stored mode "normal", then the game scene.
    static void StartNormalGame();
    // Stores the next game's mode and loads the game scene.
    static void StartGame(const char* mode);

    void OnStart() override;
    // Follows the window between landscape and portrait shapes.
    void Update(float deltaTime) override;

    // Builds the main scene under `root`.
    static MainController& Build(Node& root);

private:
    // The weekly panel's container, and the frame the panel builds in it (its centre below
    // the container, half its height).
    static constexpr float kWeeklyUIY = 470;
    static constexpr float kPanelDrop = 12;
    static constexpr float kPanelHalfHeight = 123;
    // In landscape windows: the weekly panel's scale and how far the title rises.
    static constexpr float kLandscapeWeeklyScale = 1.4f;
    static constexpr float kLandscapeTitleRise = 80;

    void ApplyLayout();
    void FlowButtons();
    void FitWeeklyPanel();
    bool weeklyPanelEnlarged_ = false;
};

} // namespace tessmoor
