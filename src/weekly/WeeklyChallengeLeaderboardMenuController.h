#pragma once
// The leaderboard panel: one weekday's daily board, or the end-of-week board with each
// player's six day scores, ranked, and the player's own line apart from the list. It
// downloads its board itself; while the download runs, and when it fails, the loading
// texts stay.
#include "shell/MenuPanel.h"

namespace tessmoor {

class Node;
class WeeklyRankedListController;

class WeeklyChallengeLeaderboardMenuController : public MenuPanel {
public:
    static constexpr int kLayer = 160 + 500;

    Node* canvas = nullptr;
    Node* resultText = nullptr;
    Node* loadText = nullptr;
    Node* playerLoadText = nullptr;
    WeeklyRankedListController* scrollUI = nullptr;
    int weekDayIndex = 0;

    // A panel under `parent` named "WeeklyLeaderboardMenu", not yet set up.
    static WeeklyChallengeLeaderboardMenuController& Build(Node& parent);

    // Shows weekday wDI's board (1 to 6), or with isEndOfWeekLeaderboard the weekly board.
    void Setup(int wDI, bool isEndOfWeekLeaderboard);
    // Slides the panel out; it is destroyed then.
    void Quit();
    void Back() override { Quit(); }
    // The download has ended and the panel shows what came of it.
    bool IsSetUp() const { return setUp_; }

private:
    Co CoSetup(bool isEndOfWeekLeaderboard);
    bool quitting_ = false;
    bool setUp_ = false;
};

} // namespace tessmoor
