#pragma once
// The games service's sign-in and leaderboards for the game: signs the player in at start-up
// when the player has signed in on this device before, submits scores to the four global
// leaderboards, and keeps a score whose submission failed (or that came while nobody was
// signed in) in the persistent data's queue until the next sign-in replays it.
//
// The queue holds at most one score per leaderboard, the higher one: a lower score never
// replaces a better one that is still waiting.
#include "cloud/GamesService.h"
#include "platform/Co.h"
#include "platform/Manager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class HighscoreAchievementManager : public SingleInstance<HighscoreAchievementManager> {
public:
    enum class LeaderBoardType : int32_t {
        highscoreBestScore = 0,
        highscoreBestGameScore = 1,
        highscoreBestCreatureScore = 2,
        highscoreTasksCompleted = 3,
    };
    static constexpr std::array<LeaderBoardType, 4> kLeaderBoardTypes{
        LeaderBoardType::highscoreBestScore, LeaderBoardType::highscoreBestGameScore,
        LeaderBoardType::highscoreBestCreatureScore, LeaderBoardType::highscoreTasksCompleted};

    // The service's identifiers of the four boards; set at start-up.
    std::string leaderBoardIDhighscoreBestScore;
    std::string leaderBoardIDhighscoreBestGameScore;
    std::string leaderBoardIDhighscoreBestCreatureScore;
    std::string leaderBoardIDhighscoreTasksCompleted;

    // Replaces the interactive sign-in, which otherwise opens the sign-in dialog once a
    // scene that stays is shown (tests give their own).
    std::function<void(ServiceCallback<AccountData>)> interactiveSignIn;

    void SubmitScore(int64_t score, LeaderBoardType leaderBoardType, bool isSync);
    void SynchHighscores();
    void SaveSyncData(int64_t score, LeaderBoardType leaderBoardType);
    void SignInInteractively(ServiceCallback<AccountData> done);
    // Sets the preferences of a successful sign-in from the player's own choice (settings,
    // leaderboard menu): "authBefore" on, "autoConnectDisabled" off.
    static void RememberSignIn(bool byPlayer);

    // After every successful sign-in: the queue's replay, the weekly player's link to the
    // account (when the player has a weekly id), then the cloud save's check.
    void PlayerSignedIn();

    const std::string& LeaderBoardId(LeaderBoardType type) const;
    bool IsSignedIn() const;

    // Advances the service's answers.
    void Update(float deltaTime) override;

protected:
    void OnStart() override;

private:
    Co CoStartUp();
    Co CoOpenSignIn(ServiceCallback<AccountData> answer);
    void LinkWeeklyPlayer();
    std::vector<ServiceCallback<AccountData>> waitingSignIn_;
};

using LeaderBoardType = HighscoreAchievementManager::LeaderBoardType;

std::string_view ToString(LeaderBoardType type);
std::optional<LeaderBoardType> ParseLeaderBoardType(std::string_view name);

} // namespace tessmoor
