#pragma once
// The main menu: the title, the play button (a normal game, or the saved-game dialog when
// a normal game can be continued), the play-mode menu ("Modes"), the weekly challenge, the
// card library, the settings, the cross promotion, and the task panel with its countdown.
// Before the tutorial has been shown only the play, modes and settings buttons are there.
#include "platform/Component.h"
#include "platform/Math.h"
#include "ui/ScreenShape.h"

#include <utility>
#include <vector>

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
    // The weekly panel's container (the panel builds its frame in it).
    static constexpr float kWeeklyUIY = 470;
    // The buttons' frame and the task panel are this wide at scale 1; the task panel this tall.
    static constexpr float kColumnWidth = 1180;
    static constexpr float kTaskHeight = 300;

    // Where the main menu's parts stand and how large they are drawn.
    struct Placement {
        Vec3 position;
        Vec3 scale;
    };
    struct Arrangement {
        Placement title, subtitle, weekly, buttons, tasks;
    };
    Arrangement Current() const;
    void Place(const Arrangement& arrangement);
    // In a landscape window `width` world units across (the height is always the canvas'):
    // the title and the weekly panel across the top, the buttons' frame on the left and the
    // task panel on the right below them, each drawn as large as the room allows.
    Arrangement LandscapeArrangement(float width) const;

    void ApplyLayout();
    void FlowButtons();
    // Switches between the portrait arrangement and the landscape one as the window turns,
    // follows the width of a landscape window, and gives a portrait window its shape's
    // adjustments (tall: the parts spread over the height; broad: wider frames).
    void FitToShape();
    void AdjustPortrait(ScreenShape shape, float offset);
    // The arrangement and the frames' widths as built, before any shape's adjustments.
    Arrangement base_;
    std::vector<std::pair<Node*, float>> baseWidths_;
    Arrangement portrait_;
    bool fitted_ = false;
    bool landscape_ = false;
    ScreenShape fittedShape_ = ScreenShape::Phone;
    float fittedOffset_ = 0;
    float arrangedWidth_ = 0;
};

} // namespace tessmoor
