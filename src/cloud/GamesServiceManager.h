#pragma once
// The platform games service as the game sees it: leaderboard submissions. No games
// service is reachable from the desktop yet, so a submission is logged and goes nowhere.
#include <cstdint>
#include <string_view>

namespace tessmoor {

class GamesServiceManager {
public:
    enum class LeaderBoardType : int32_t { highscoreBestScore, highscoreBestGameScore, highscoreBestCreatureScore };

    // Submits a score to a leaderboard; isSync marks a resend of a stored score.
    static void SubmitScore(int32_t score, LeaderBoardType leaderBoardType, bool isSync);
};

std::string_view ToString(GamesServiceManager::LeaderBoardType type);

} // namespace tessmoor
