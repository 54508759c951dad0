#pragma once
// The weekly panel of the main menu: the week's six days with the player's scores, the
// marker of today, the day boards, Sunday's weekly result and the main weekly button, which
// gets the player a name first, then plays today's game or shows the board once it is
// played. Its start sequence runs when the panel is made and again when the app comes back
// from the background.
//
// The week comes from the web service's time only: without it the panel keeps its first
// texts and hidden slots and says that the weekly challenge needs the service.
#include "platform/Component.h"
#include "platform/Object.h"

#include <array>
#include <functional>
#include <string>

namespace tessmoor {

class InternetUtility;
class Node;
class UsernameMenuController;
class WeeklyChallengeLeaderboardMenuController;

class WeeklyChallengeController : public Component {
public:
    // The panel's place, and what the main menu's playing field may lie over.
    static constexpr int kLayer = 20;
    // The panel's frame: its middle this far below the panel's place, its size. The headline
    // stands well inside its top edge.
    static constexpr float kFrameDrop = 4;
    static constexpr float kFrameWidth = 1480;
    static constexpr float kFrameHalfHeight = 131;

    std::array<Node*, 6> averageSlots{};
    std::array<Node*, 6> dayTexts{};
    std::array<Node*, 6> scoreTexts{};
    std::array<Node*, 6> dailyHighscoreButtons{};
    Node* highscoreSlot = nullptr;
    Node* scoreText = nullptr;
    Node* headlineText = nullptr;
    Node* totalScoreText = nullptr;
    Node* dailyButtonText = nullptr;
    Node* dayArrow = nullptr;
    // Says why the weekly challenge cannot be played now, or that the week is being asked for.
    Node* statusText = nullptr;
    // Borrowed from the weekly manager, which owns the app's utility and outlives every menu.
    InternetUtility* internetUtility = nullptr;
    bool sundayScoreIsDisplay = false;

    // Where the dialog and the board panel are made; the scene's root unless set.
    Node* panelParent = nullptr;

    // Builds the panel into `container` (the main menu's weekly part). With `mainWeeklyButtonLabel` the menu's own
    // weekly button (the label's parent) is the main weekly button; otherwise the panel has one of its own.
    static WeeklyChallengeController& Build(Node& container, Node* mainWeeklyButtonLabel = nullptr);

    void OnStart() override;
    void OnApplicationPause(bool paused) override;

    // The main weekly button (and the play menu's weekly entry).
    void StartChallenge();
    // Stores the day to play and loads the game scene.
    void PlayWeekly(int weekdayIndex);
    void DisplayDailyHighscoreForDay(int dayIndex);

    // The dialog or board panel opened last, while it is open.
    Handle<UsernameMenuController> usernameMenu;
    Handle<WeeklyChallengeLeaderboardMenuController> leaderboardMenu;
    // The start sequence has shown the week's scores.
    bool IsShown() const { return shown_; }
    // A StartChallenge is under way.
    bool IsStarting() const { return starting_; }

private:
    // The name of the week's column, beside the day names.
    Node* weekNameText_ = nullptr;

    Co CoStart();
    Co CoStartChallenge();
    // Start step 8: the weekly result of Sunday.
    Co CoShowSundayResult();
    void OpenLeaderboard(int weekdayIndex, bool isEndOfWeekLeaderboard);
    void ShowWaitOverlay(bool shown);
    void EndStartChallenge();
    void SetStatus(const std::string& term);
    // Takes the weekly manager's utility; without one says that there is no service.
    bool BorrowInternetUtility();
    // Today's weekday from the last time request: 0 Sunday, 1 Monday ... 6 Saturday.
    int Today() const;

    // Each start sequence has a number; one that a newer one replaced ends at its next step.
    int startRun_ = 0;
    // A waiting overlay of the panel's own where the app has no load overlay (a test).
    Node* ownOverlay_ = nullptr;
    bool shown_ = false;
    bool starting_ = false;
};

} // namespace tessmoor
