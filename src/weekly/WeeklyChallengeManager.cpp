/*
 * Keeps the stored week in step with the service's time and carries scores, boards and day tickets
 * to and from the service. A check compares the Monday of the service's date with the stored one
 * and, when they differ, generates and saves a new week. Requests first test the connection, then
 * post a form and wait for the answer. Results are left in shared members
 * (weeklyChallengeHighscore, dayTicket, lastUploadDone), which are cleared at the start of each
 * new request of their kind, so callers read them after awaiting the coroutine.
 */
#include "weekly/WeeklyChallengeManager.h"

#include "core/GameDataManager.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "protocol/DayTicket.h"
#include "protocol/LeaderboardPaths.h"
#include "shell/LoadManager.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyPools.h"

#include <cstdio>

namespace tessmoor {

namespace {

using protocol::dailyDownloadPath;
using protocol::dailyUploadPath;
using protocol::weeklyDownloadPath;
using protocol::weeklyUploadPath;

// The fields of an upload in the order the service lists them, the secret last.
HttpForm UploadForm(const PlayerIdentity& player, std::string score,
                    std::pair<std::string, std::string> dayField, std::string date) {
    // dayField is the one field whose name differs between the two uploads: "weekdayIndex" for the
    // daily board, "weeklyScores" for the weekly one. DailyUploadForm appends the ticket fields
    // after these.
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

// 8 January 2024 gives "2024-01-08"; requests use ToWeekDateText instead.
std::string CalendarDate::ToIsoText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Downloads, uploads and ticket requests all send this form, and TakeDayTicket compares it as
// text, so a change here must reach all of them alike.
std::string CalendarDate::ToWeekDateText() const {
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

CalendarDate DateOf(const DateTime& value) {
    return {value.year, value.month, value.day};
}

DateTime AtMidnight(const CalendarDate& date) {
    DateTime value;
    value.year = date.year;
    value.month = date.month;
    value.day = date.day;
    return value;
}

// The instance is looked up on each call, so the answer moves from ownData_ to the stored record
// once a persistent data manager exists.
WeeklyChallengeData& WeeklyChallengeManager::weeklyChallengeData() {
    PersistentDataManager* persistent = PersistentDataManager::Instance();
    return persistent != nullptr ? persistent->weeklyChallengeData : ownData_;
}

const WeeklyChallengeData& WeeklyChallengeManager::weeklyChallengeData() const {
    const PersistentDataManager* persistent = PersistentDataManager::Instance();
    return persistent != nullptr ? persistent->weeklyChallengeData : ownData_;
}

CalendarDate WeeklyChallengeManager::CurrentMonday() const {
    return DateOf(weeklyChallengeData().currentMonday);
}

// The static empty list gives callers a reference that stays valid when no week has been
// generated.
const std::vector<CardList>& WeeklyChallengeManager::CardPools() const {
    static const std::vector<CardList> none;
    const auto& pools = weeklyChallengeData().cardPools;
    return pools ? *pools : none;
}

void WeeklyChallengeManager::SaveWeeklyData() {
    if (PersistentDataManager* persistent = PersistentDataManager::Instance()) {
        persistent->Save();
    }
}

// DailyUploadForm, CoRequestDayTicket and TakeDayTicket read the day stored here, so it has to be
// chosen before a ticket is requested.
void WeeklyChallengeManager::ChooseDay(int32_t day) {
    weeklyChallengeData().weekdayIndex = day;
    SaveWeeklyData();
}

// A week read from storage may be an old one, so isInit is cleared until the check has confirmed
// or replaced it.
void WeeklyChallengeManager::OnStart() {
    if (internetUtility != nullptr) {
        isInit = false;
        Start(CoCheckWeeklyChallengeGeneration(true));
    }
}

// Waiting for firstCheckDone keeps a return from the background from starting a second check while
// the one from start-up is still running.
void WeeklyChallengeManager::OnApplicationPause(bool paused) {
    if (!paused && firstCheckDone && internetUtility != nullptr) {
        Start(CoCheckWeeklyChallengeGeneration(false));
    }
}

Co WeeklyChallengeManager::CoGenerateWeeklyChallenge(DateTime monday) {
    const GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr || !data->dataIsLoaded) {
        Log::Error("The weekly challenge cannot be generated: the card catalogue is not loaded.");
        co_return;
    }
    const CalendarDate date = DateOf(monday);
    Log::Write("Weekly Challenge for " + date.ToIsoText());
    // The whole week is replaced in one step, so nobody sees a half-built one.
    WeeklyChallengeData week;
    // The record starts fresh, so fields not set here, such as weekdayIndex, fall back to their
    // defaults.
    week.currentMonday = monday;
    // Only the date is passed on, not the time of day, so checks at different hours of one week
    // ask for the same pools.
    week.cardPools = GenerateWeeklyCardPools(data->cardDatabase, date.year, date.month, date.day);
    week.wasGenerated = true;
    weeklyChallengeData() = std::move(week);
    SaveWeeklyData();
    isInit = true;
    co_await NextFrame();
}

// Callers make sure that internetUtility is set, as it is dereferenced here without a test.
// firstCheckDone is set on each way out, so a failed check can be repeated at the next return from
// the background.
Co WeeklyChallengeManager::CoCheckWeeklyChallengeGeneration(bool isFirstCheck) {
    // The stored week is compared, so the player's data must have been read first.
    co_await WaitUntil([] {
        const PersistentDataManager* persistent = PersistentDataManager::Instance();
        return persistent == nullptr || persistent->isInit;
    });
    Log::Write("Check weekly Challenge...");
    InternetUtility& utility = *internetUtility;
    utility.isRequestingDate = true;
    co_await utility.CoRequestDate();
    if (!utility.requestingDatehasSucceeded) {
        firstCheckDone = true;
        co_return;
    }
    const LocalDateTime& now = utility.currentDate;
    const CalendarDate monday = MondayOfWeek(now);
    // Only the dates are compared. A service time on Wednesday 10 January 2024 leads to Monday
    // 2024-1-8; if that is the stored Monday, the week stays, whatever time of day was stored with
    // it.
    if (!(monday == CurrentMonday())) {
        DateTime mondayTime;
        mondayTime.year = monday.year;
        mondayTime.month = monday.month;
        mondayTime.day = monday.day;
        mondayTime.hour = now.hour;
        mondayTime.minute = now.minute;
        mondayTime.second = now.second;
        // The service's offset is in seconds and the stored one in minutes: 7200 becomes 120.
        mondayTime.offsetMinutes = static_cast<int32_t>(now.utcOffsetSeconds / 60);
        co_await CoGenerateWeeklyChallenge(mondayTime);
        // The menus show the new week.
        SceneManager& scenes = Engine::Get().scenes();
        // The first check skips the reload, and so does a later one outside the main scene, so a
        // running game is not interrupted by a new week.
        if (!isFirstCheck && scenes.ActiveSceneName() == kMainScene) {
            if (LoadManager* loads = LoadManager::Instance()) {
                loads->LoadScene(kMainScene, LoadManager::kLayer);
            } else {
                scenes.LoadScene(kMainScene);
            }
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

// The old board is dropped first, so after a failure callers find an empty value and not the board
// of an earlier request. The daily flag only changes the log line.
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
    // The service sends the first entries of a board and, when it knows who asks, the
    // player's own wherever they stand.
    if (const std::string userid = PlayerIdentity::Current().userID(); !userid.empty()) {
        form.emplace_back("userid", userid);
    }
    const auto request = internetUtility->PostForm(path, form);
    // The coroutine holds request until it ends, so the raw pointer in the condition stays valid
    // through the wait.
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
    // A completed request is not enough: the answer must also contain RESULT_OK, at whatever
    // position, before the upload counts as done.
    if (request->Succeeded() && request->response.find("RESULT_OK") != std::string::npos) {
        lastUploadDone = true;
        if (doneLine == DoneLine::ErrorLevel) {
            Log::Error("upload done");
        } else {
            Log::Write("upload done");
        }
    }
}

Co WeeklyChallengeManager::CoRequestDayTicket() {
    dayTicket.reset();
    const PlayerIdentity& player = PlayerIdentity::Current();
    if (!internetUtility || player.userID().empty())
        co_return;
    co_await internetUtility->CoCheckConnection();
    if (!internetUtility->hasInternetConnection) {
        Log::Error("no internet");
        co_return;
    }
    // Week and day are read once, before the wait, and stamped on the ticket afterwards. If day 3
    // is asked for and the player picks day 4 meanwhile, the ticket still says 3 and TakeDayTicket
    // drops it.
    const std::string date = CurrentMonday().ToWeekDateText();
    const int32_t day = WeekdayIndex();
    HttpForm form;
    form.emplace_back("userid", player.userID());
    form.emplace_back(userSecretField, player.userSecret());
    form.emplace_back("date", date);
    form.emplace_back("weekdayIndex", std::to_string(day));
    const auto request = internetUtility->PostForm(protocol::dayTicketPath, form);
    co_await WaitUntil([r = request.get()] { return r->done; });
    std::optional<DayTicketData> ticket;
    if (request->Succeeded())
        ticket = ReadDayTicketAnswer(request->response);
    if (!ticket) {
        // The service's own answer is logged when there is one, otherwise the request's error
        // text.
        Log::Error("day ticket error: " + (request->response.empty() ? request->error : request->response));
        co_return;
    }
    ticket->weekDate = date;
    ticket->weekdayIndex = day;
    dayTicket = std::move(ticket);
}

std::optional<DayTicketData> WeeklyChallengeManager::TakeDayTicket() {
    std::optional<DayTicketData> ticket = std::move(dayTicket);
    // Moving out of an optional leaves it holding a moved-from value, so it is reset explicitly; a
    // second call then gets no ticket.
    dayTicket.reset();
    if (ticket && (ticket->weekDate != CurrentMonday().ToWeekDateText() || ticket->weekdayIndex != WeekdayIndex()))
        ticket.reset();
    return ticket;
}

Co WeeklyChallengeManager::CoUpdateWeeklyChallengeDailyLeaderboard(int64_t totalScore, std::string ticket,
                                                                   std::string moves) {
    // Cleared here as well as in CoUpload, because without a connection CoUpload is not reached
    // and an earlier success would remain.
    lastUploadDone = false;
    co_await internetUtility->CoCheckConnection();
    if (!internetUtility->hasInternetConnection) {
        co_return;
    }
    co_await CoUpload(dailyUploadPath, DailyUploadForm(totalScore, std::move(ticket), std::move(moves)),
                      DoneLine::Plain);
}

// Sends nothing itself. Moves go out only together with a ticket; with an empty ticket they are
// left out.
HttpForm WeeklyChallengeManager::DailyUploadForm(int64_t totalScore, std::string ticket, std::string moves) const {
    HttpForm form = UploadForm(PlayerIdentity::Current(), std::to_string(totalScore),
                               {"weekdayIndex", std::to_string(WeekdayIndex())}, CurrentMonday().ToWeekDateText());
    if (!ticket.empty()) {
        form.emplace_back(protocol::ticketField, std::move(ticket));
        form.emplace_back(protocol::movesField, std::move(moves));
    }
    return form;
}

Co WeeklyChallengeManager::CoUpdateWeeklyChallengeLeaderboard() {
    lastUploadDone = false;
    co_await internetUtility->CoCheckConnection();
    if (!internetUtility->hasInternetConnection) {
        co_return;
    }
    // The date is taken once, so the daily board that is read and the weekly entry built from it
    // name the same week even if a check replaces the week during the download.
    const std::string date = CurrentMonday().ToWeekDateText();
    // This download also replaces weeklyChallengeHighscore, so the week's daily board is what it
    // holds afterwards. If it fails, no weekly entry is sent.
    co_await CoGetWeeklyChallengeDailyLeaderboard(date);
    if (!weeklyChallengeHighscore) {
        co_return;
    }
    const PlayerIdentity& player = PlayerIdentity::Current();
    const WeeklyEntry entry = MakeWeeklyEntry(*weeklyChallengeHighscore, player.userID());
    // The average is handed over before the upload, so it goes out even when the upload then
    // fails.
    if (submitWeeklyScore) {
        submitWeeklyScore(entry.average);
    }
    co_await CoUpload(
        weeklyUploadPath,
        UploadForm(player, std::to_string(entry.average), {"weeklyScores", entry.weeklyScores}, date),
        DoneLine::ErrorLevel);
}

} // namespace tessmoor
