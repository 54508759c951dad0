#pragma once
// The paths of the weekly leaderboards on the web service, which the game calls and the
// service answers: both sides include this header.
namespace tessmoor::protocol {

// Every weekly route, the board page among them, lies below this path.
inline constexpr const char* weeklyChallengePath = "/Tessmoor/WeeklyChallenge/";
// Uploads of a day's score and of a week's scores.
inline constexpr const char* dailyUploadPath =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php";
inline constexpr const char* weeklyUploadPath =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeLeaderboardWithCallback.php";
// The boards of a day and of a week.
inline constexpr const char* dailyDownloadPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php";
inline constexpr const char* weeklyDownloadPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeLeaderboard.php";

} // namespace tessmoor::protocol
