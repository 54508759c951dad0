#pragma once
// The weekly challenge of the app run: which week is being played, its six card pools, the
// week check against the web service's time and the leaderboard uploads and downloads.
//
// The week is decided by the service's time, never by the device clock alone. The check
// runs when the manager starts, if it has an internet utility by then, and again on every
// return from the background once the first check has finished. The week lives in the
// player's stored weekly data: a new week replaces it and is saved at once, and it stays
// across runs until a check finds a new Monday. Without the service's time nothing is
// generated and `isInit` stays false, so the weekly screens stay closed.
#include "core/CardData.h"
#include "persist/PersistentRecords.h"
#include "platform/Http.h"
#include "platform/Manager.h"
#include "weekly/DayTicket.h"
#include "weekly/WeeklyLeaderboard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessmoor {

class InternetUtility;

// A calendar date; only the date of the week's Monday counts.
struct CalendarDate {
    int year = 1;
    int month = 1;
    int day = 1;

    bool operator==(const CalendarDate&) const = default;
    // "YYYY-MM-DD".
    std::string ToIsoText() const;
    // The week date the web service knows a week by: "2024-1-8", without leading zeros.
    std::string ToWeekDateText() const;
};

// The date part of a stored date-time, and a date as a local date-time at midnight.
CalendarDate DateOf(const DateTime& value);
DateTime AtMidnight(const CalendarDate& date);

class WeeklyChallengeManager : public SingleInstance<WeeklyChallengeManager> {
public:
    // The stored week is known to be the current week.
    bool isInit = false;
    // The check at start-up has finished, whatever its outcome.
    bool firstCheckDone = false;
    // The app's utility, on a node that lives as long as the manager (the splash scene makes
    // it when the app uses the service); the weekly screens borrow it. Without one neither
    // the manager nor the screens ask the service anything.
    InternetUtility* internetUtility = nullptr;
    // The last leaderboard document downloaded; empty while a download runs and after a
    // failed one.
    std::optional<WeeklyChallengeHighscore> weeklyChallengeHighscore;
    // Hands the weekly average to the games service's best-score board when one is wired.
    std::function<void(int64_t average)> submitWeeklyScore;
    // Whether the last upload was answered "RESULT_OK"; for callers that report it.
    bool lastUploadDone = false;
    // The day ticket for the next game of the chosen day, once the service gave one.
    std::optional<DayTicketData> dayTicket;

    void OnStart() override;
    void OnApplicationPause(bool paused) override;

    // The stored weekly data: the persistent data manager's live record, or, in a headless
    // piece that has no player data, a record of the manager's own that is never stored.
    WeeklyChallengeData& weeklyChallengeData();
    const WeeklyChallengeData& weeklyChallengeData() const;
    // The date of the stored week's Monday.
    CalendarDate CurrentMonday() const;
    // The day being played, 1 Monday to 6 Saturday; 0 before any weekly game of the week.
    int32_t WeekdayIndex() const { return weeklyChallengeData().weekdayIndex; }
    // Pool k is the pool of weekday k + 1; empty before a week was generated.
    const std::vector<CardList>& CardPools() const;
    // The day the player chose: stored in the weekly data, which is saved.
    void ChooseDay(int32_t weekdayIndex);

    // Generates the week of that Monday from the card catalogue and makes it the stored one,
    // which sets weekdayIndex back to 0, and saves it. The Monday keeps the time of day of the
    // check that found it. Without a loaded catalogue nothing changes.
    Co CoGenerateWeeklyChallenge(DateTime monday);
    // The week check: the service's time, and a new week when its Monday is not the held one.
    Co CoCheckWeeklyChallengeGeneration(bool isFirstCheck);

    Co CoGetWeeklyChallengeDailyLeaderboard(std::string date);
    Co CoGetWeeklyChallengeLeaderboard(std::string date);
    // Asks the service for a ticket of the chosen day (the stored week and weekdayIndex) into
    // dayTicket; without an answer dayTicket stays empty and the game plays unchecked.
    Co CoRequestDayTicket();
    // The ticket for a new game of the chosen day, taken: a ticket of another day is dropped.
    std::optional<DayTicketData> TakeDayTicket();
    // The finished game's score as the player's entry for the current weekday; a game played
    // on a day ticket sends the ticket and its moves, for the service to play it again.
    Co CoUpdateWeeklyChallengeDailyLeaderboard(int64_t totalScore, std::string ticket = {},
                                               std::string moves = {});
    // The form that upload sends.
    HttpForm DailyUploadForm(int64_t totalScore, std::string ticket, std::string moves) const;
    // The player's weekly entry, built from the week's daily board.
    Co CoUpdateWeeklyChallengeLeaderboard();

private:
    // Saves the player's data when the record is the stored one.
    void SaveWeeklyData();
    Co CoDownload(const char* path, std::string date, bool daily);
    // The weekly upload's "upload done" is an error-level line, the daily one a plain line.
    enum class DoneLine { Plain, ErrorLevel };
    Co CoUpload(const char* path, HttpForm fields, DoneLine doneLine);

    WeeklyChallengeData ownData_;
};

} // namespace tessmoor
