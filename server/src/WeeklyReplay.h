#pragma once
// The checks of the weekly challenge that go beyond the form's fields: a day may be played
// only near the service's own day, a daily score counts only when the service has played the
// game again from its moves on the player's day ticket and reached it, and a weekly entry is
// made by the service from its own stored daily entries. The replay is the game's own code
// (the headless game), so the service holds no copy of a rule.
#include "Calendar.h"
#include "Store.h"
#include "sim/WeeklyReplay.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessmoor::server {

// Plays a submitted weekly game again.
using WeeklyReplayer = std::function<sim::WeeklyReplayOutcome(const sim::WeeklyReplayRequest&)>;

// Why an upload or a ticket request is refused: the answer's status and its reason.
struct Refusal {
    unsigned status = 400;
    std::string reason;
};

// The weekday (1 to 6) of the week of `monday`, against the service's day at `nowSeconds`
// (UTC): a day is open from the service's day minus one to plus one, for the time zones.
std::optional<Refusal> CheckDayOpen(const WeekDate& monday, int weekday, int64_t nowSeconds);

// The first day still open at `nowSeconds`: an upload of an earlier day is refused, so the
// tickets of earlier days are of no further use and are swept from the store.
int64_t FirstOpenDay(int64_t nowSeconds);

// A new ticket of the player for that day, with a fresh random seed.
DayTicket NewDayTicket(const std::string& userid, const WeekDate& monday, int weekday);
// The service's answer that hands the ticket over.
std::string DayTicketAnswer(const DayTicket& ticket);

// A daily upload on a ticket: the ticket must be the player's, of that day and not yet taken;
// the moves are played from the day's start with the ticket's seed, and the finished game's
// score must be the one claimed. The replayed score, or why the upload is refused.
// `replay` plays the game (sim::ReplayWeeklyGame, or a test's stand-in); without one nothing is
// taken.
std::variant<int64_t, Refusal> ReplayDailyUpload(const std::optional<DayTicket>& ticket, const std::string& userid,
                                                 const WeekDate& monday, int weekday, int64_t claimedScore,
                                                 const std::string& moves, const WeeklyReplayer& replay);

// The weekly entry of a player from the player's daily entries of the week, as the game makes
// it from its board: the average of all daily scores (their sum divided by 6) and the scores
// joined day by day. Checked when every daily entry is.
struct WeeklySum {
    int64_t average = 0;
    std::string weeklyScores;
    bool checked = true;
};
WeeklySum WeeklySumOf(const std::vector<DailyEntry>& own);

} // namespace tessmoor::server
