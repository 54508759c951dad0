#pragma once
// The leaderboard menu, "HighscoreMenu": the top scores of one of the four global
// leaderboards at a time (up to 30 lines of rank, score and name), four buttons to choose
// the board, the player's own rank on it, and error texts for a failed sign-in, a failed
// load, no connection and an empty board. Opening it signs the player in (silently, else
// with the sign-in dialog).
#include "cloud/GamesService.h"
#include "cloud/HighscoreAchievementManager.h"
#include "platform/Math.h"
#include "shell/MenuPanel.h"
#include "ui/UIUtility.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class Node;
class ScrollView;

class HighscoreMenuController : public MenuPanel {
public:
    static constexpr const char* kPanelName = "HighscoreMenu";
    static constexpr int kLayer = 100;
    static constexpr int kTopScores = 30;
    // Lines above and below the player's own in the around-me query.
    static constexpr int kAroundMeSpan = 0;

    enum class ErrorType : int32_t {
        loading = 0,
        authFailed = 1,
        authFailediOS = 2,
        highscoreempty = 3,
        nointernet = 4,
        leaderboardLoadFail = 5,
        empty = 6,
    };
    enum class LeaderBoardReach : int32_t { friends = 0, global = 1 };

    Node* canvas = nullptr;
    Node* headlineText = nullptr;
    Node* bestScoreButtonText = nullptr;
    Node* bestGameButtonText = nullptr;
    Node* bestCreatureButtonText = nullptr;
    Node* taskCompletedButtonText = nullptr;
    Node* errorText = nullptr;
    // The player's own line: rank and score, or why there is none.
    Node* playerRankText = nullptr;
    ScrollView* scrollUI = nullptr;
    std::string selectedLeaderBoardID;
    LeaderBoardType activeLeaderBoardType = LeaderBoardType::highscoreBestScore;
    bool canRequestHighscores = true;
    std::vector<LeaderboardEntryData> currentScores;
    std::vector<Node*> resultItems;
    const Color buttonTextActive = UIUtility::HexToColor("#FFF48A");
    const Color buttonTextInactive = UIUtility::HexToColor("#241D0F");

    // Makes the menu under `parent`; Display shows it.
    static HighscoreMenuController& Build(Node& parent);

    void Display();
    // The sign-in for the menu: silent, else the dialog; then the best-score board.
    void Init();
    void RequestHighscore(std::string_view leaderBoardTypeString);
    void RequestHighscores(const std::string& selectedleaderBoardID, LeaderBoardReach leaderBoardReach);
    void DisplayErrorText(ErrorType type);
    void DisplayHighscore();
    void Close();
    void Back() override { Close(); }

    // The text of a line's rank: "1.".
    static std::string RankText(int32_t rank);

private:
    Node& TypeButtonText(LeaderBoardType type) const;
    void RequestAroundMe(const std::string& id);
    void SignedIn();
    bool closing_ = false;
    // The board whose load is under way.
    LeaderBoardType loadingType_ = LeaderBoardType::highscoreBestScore;
};

std::string_view ToString(HighscoreMenuController::ErrorType type);

} // namespace tessmoor
