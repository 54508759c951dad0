#pragma once
// The weekly result screen, shown when a weekly game ends: the game's score, the uploads
// (the daily entry, and after a Saturday game the weekly entry) waited for, then the ranked
// list of the day with the player's own line. The loading text stays while the board cannot
// be had.
#include "shell/MenuPanel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessmoor {

class Node;
class WeeklyRankedListController;

class WeeklyChallengeResultMenuController : public MenuPanel {
public:
    static constexpr int kLayer = 270 + 500;

    Node* canvas = nullptr;
    Node* resultText = nullptr;
    Node* loadText = nullptr;
    Node* scoreText = nullptr;
    Node* doneButtonText = nullptr;
    WeeklyRankedListController* scrollUI = nullptr;

    // The screen under `parent`, named "WeeklyResultMenu", not yet set up.
    static WeeklyChallengeResultMenuController& Build(Node& parent);

    // Called by the game-over sequence of a weekly game with the game's score.
    void Setup(int32_t score, bool canSubmitScore);
    // The done button and the back key.
    void Quit();
    void Back() override { Quit(); }
    // The uploads have ended and the list shows what came of the download.
    bool IsSetUp() const { return setUp_; }

private:
    Co CoSetup(int32_t score, bool canSubmitScore);
    bool setUp_ = false;
    bool quitting_ = false;
};

} // namespace tessmoor
