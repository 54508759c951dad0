#include "weekly/WeeklyChallengeManager.h"

#include "core/GameDataManager.h"
#include "core/SceneNames.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyPools.h"

#include <cstdio>

namespace tessmoor {

namespace {

constexpr const char* dailyUploadPath =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php";
constexpr const char* weeklyUploadPath =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeLeaderboardWithCallback.php";
constexpr const char* dailyDownloadPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php";
constexpr const char* weeklyDownloadPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeLeaderboard.php";

// The fields of an upload in the order the service lists them, the secret last.
HttpForm UploadForm(const PlayerIdentity& player, std::string score,
                    std::pair<std::string, std::string> dayField, std::string date) {
    HttpForm form;
    form.emplace_back("action", "update");
    form.emplace_back("username", player.userName());
    form.emplace_back("userid", player.userID());
    form.emplace_back("score", std::move(score));
    form.push_back(std::move(dayField));
    form.emplace_back("date", std::move(date));
    form.emplace_back(userSecretField, player.userSecret());
    return form;
}

} // namespace

std::string CalendarDate::ToIsoText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string CalendarDate::ToWeekDateText() const {
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

void WeeklyChallengeManager::OnStart() {
    if (internetUtility != nullptr) {
        isInit = false;
        Start(CoCheckWeeklyChallengeGeneration(true));
    }
}

void WeeklyChallengeManager::OnApplicationPause(bool paused) {
    if (!paused && firstCheckDone && internetUtility != nullptr) {
        Start(CoCheckWeeklyChallengeGeneration(false));
    }
}

Co WeeklyChallengeManager::CoGenerateWeeklyChallenge(int year, int month, int day) {
    const GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr || !data->dataIsLoaded) {
        Log::Error("The weekly challenge cannot be generated: the card catalogue is not loaded.");
        co_return;
    }
    const CalendarDate monday{year, month, day};
    Log::Write("Weekly Challenge for " + monday.ToIsoText());
    // The whole week is replaced in one step, so nobody sees a half-built one.
    cardPools = GenerateWeeklyCardPools(data->cardDatabase, year, month, day);
    currentMonday = monday;
    weekdayIndex = 0;
    wasGenerated = true;
    isInit = true;
    co_await NextFrame();
}

Co WeeklyChallengeManager::CoCheckWeeklyChallengeGeneration(bool isFirstCheck) {
    Log::Write("Check weekly Challenge...");
    InternetUtility& utility = *internetUtility;
    utility.isRequestingDate = true;
    co_await utility.CoRequestDate();
    if (!utility.requestingDatehasSucceeded) {
        firstCheckDone = true;
        co_return;
    }
    const CalendarDate monday = MondayOfWeek(utility.currentDate);
    if (!(monday == currentMonday)) {
        co_await CoGenerateWeeklyChallenge(monday.year, monday.month, monday.day);
        // FIXME: goes through the load overlay once the scene flow has one.
        SceneManager& scenes = Engine::Get().scenes();
        if (!isFirstCheck && scenes.ActiveSceneName() == kMainScene) {
            scenes.LoadScene(kMainScene);
        }
        firstCheckDone = true;
        co_return;
    }
    isInit = true;
    firstCheckDone = true;
}

Co WeeklyChallengeManager::CoGetWeeklyChallengeDailyLeaderboard(std::string date) {
    co_await CoDownload(dailyDownloadPath, std::move(date), true);
}

Co WeeklyChallengeManager::CoGetWeeklyChallengeLeaderboard(std::string date) {
    co_await CoDownload(weeklyDownloadPath, std::move(date), false);
}

Co WeeklyChallengeManager::CoDownload(const char* path, std::string date, bool daily) {
    weeklyChallengeHighscore.reset();
    co_await internetUtility->CoCheckConnection();
    if (!internetUtility->hasInternetConnection) {
        Log::Error("no internet");
        co_return;
    }
    HttpForm form;
    form.emplace_back("action", "get");
    form.emplace_back("date", date);
    const auto request = internetUtility->PostForm(path, form);
    co_await WaitUntil([r = request.get()] { return r->done; });
    if (!request->Succeeded()) {
        Log::Error("upload error");
        co_return;
    }
    Log::Write(daily ? "Highscore recived: " + request->response : std::string("Highscore recived"));
    weeklyChallengeHighscore = ParseWeeklyChallengeHighscore(request->response);
}

Co WeeklyChallengeManager::CoUpload(const char* path, HttpForm fields, DoneLine doneLine) {
    lastUploadDone = false;
    const auto request = internetUtility->PostForm(path, fields);
    co_await WaitUntil([r = request.get()] { return r->done; });
    Log::Write("RESULT: " + request->response);
    if (request->Succeeded() && request->response.find("RESULT_OK") != std::string::npos) {
        lastUploadDone = true;
        if (doneLine == DoneLine::ErrorLevel) {
            Log::Error("upload done");
        } else {
            Log::Write("upload done");
        }
    }
}

Co WeeklyChallengeManager::CoUpdateWeeklyChallengeDailyLeaderboard(int64_t totalScore) {
    lastUploadDone = false;
    co_await internetUtility->CoCheckConnection();
    if (!internetUtility->hasInternetConnection) {
        co_return;
    }
    const PlayerIdentity& player = PlayerIdentity::Current();
    co_await CoUpload(dailyUploadPath,
                      UploadForm(player, std::to_string(totalScore),
                                 {"weekdayIndex", std::to_string(weekdayIndex)},
                                 currentMonday.ToWeekDateText()),
                      DoneLine::Plain);
}

Co WeeklyChallengeManager::CoUpdateWeeklyChallengeLeaderboard() {
    lastUploadDone = false;
    co_await internetUtility->CoCheckConnection();
    if (!internetUtility->hasInternetConnection) {
        co_return;
    }
    const std::string date = currentMonday.ToWeekDateText();
    co_await CoGetWeeklyChallengeDailyLeaderboard(date);
    if (!weeklyChallengeHighscore) {
        co_return;
    }
    const PlayerIdentity& player = PlayerIdentity::Current();
    const WeeklyEntry entry = MakeWeeklyEntry(*weeklyChallengeHighscore, player.userID());
    if (submitWeeklyScore) {
        submitWeeklyScore(entry.average);
    }
    co_await CoUpload(
        weeklyUploadPath,
        UploadForm(player, std::to_string(entry.average), {"weeklyScores", entry.weeklyScores}, date),
        DoneLine::ErrorLevel);
}

} // namespace tessmoor
