#include "cloud/GamesServiceManager.h"

#include "platform/Log.h"

#include <string>

namespace tessmoor {

std::string_view ToString(GamesServiceManager::LeaderBoardType type) {
    switch (type) {
    case GamesServiceManager::LeaderBoardType::highscoreBestScore:
        return "highscoreBestScore";
    case GamesServiceManager::LeaderBoardType::highscoreBestGameScore:
        return "highscoreBestGameScore";
    case GamesServiceManager::LeaderBoardType::highscoreBestCreatureScore:
        return "highscoreBestCreatureScore";
    }
    return "unknown";
}

void GamesServiceManager::SubmitScore(int32_t score, LeaderBoardType leaderBoardType, bool isSync) {
    // FIXME: the accounts work brings the leaderboards of our web service; until then a
    // submission is only logged.
    Log::Write("Submit score " + std::to_string(score) + " to " + std::string(ToString(leaderBoardType)) +
               (isSync ? " (sync)" : "") + ": no games service");
}

} // namespace tessmoor
