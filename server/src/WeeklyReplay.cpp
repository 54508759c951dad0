/*
 * Decides whether a weekly-challenge upload may count, without writing to the store itself. A day
 * must first lie near the service's own day; a ticket then ties one player, week and weekday to a
 * random seed, and an upload on it is replayed from that seed until its score is proven. Expected
 * failures come back as a Refusal with an HTTP status, while a breakdown of the replay itself is
 * thrown. The weekly figures are computed from the player's stored daily entries.
 */
#include "WeeklyReplay.h"

#include "Secrets.h"
#include "protocol/DayTicket.h"
#include "weekly/WeeklyLeaderboard.h"

#include <nlohmann/json.hpp>

namespace tessmoor::server {

// An empty result means the day is open. Both ends are inclusive: with a slack of 1 and today as
// day 20000, days 19999 to 20001 pass, and 20002 is refused as not begun.
std::optional<Refusal> CheckDayOpen(const WeekDate& monday, int weekday, int64_t nowSeconds) {
    const int64_t day = DayNumberOf(monday, weekday);
    const int64_t today = DayNumberAt(nowSeconds);
    const int64_t slack = protocol::dayTicketSlackDays;
    if (day >= today - slack && day <= today + slack)
        return std::nullopt;
    const WeekDate asked = CivilFromDays(day), service = CivilFromDays(today);
    return Refusal{403, "the day " + WeekDateText(asked) + (day > today ? " has not begun" : " is over") +
                            ": the service's day is " + WeekDateText(service) + ", and a day is open from " +
                            std::to_string(slack) + " day before it to " + std::to_string(slack) + " day after"};
}

// Must use the same slack as CheckDayOpen, or a sweep could remove tickets of a day that still
// accepts uploads.
int64_t FirstOpenDay(int64_t nowSeconds) {
    return DayNumberAt(nowSeconds) - protocol::dayTicketSlackDays;
}

// Only builds the ticket; the caller has to store it. The mask on the seed clears the top bit, so
// ffffffff becomes 2147483647, which lets ReplayDailyUpload narrow the seed to int32_t without
// loss.
DayTicket NewDayTicket(const std::string& userid, const WeekDate& monday, int weekday) {
    DayTicket ticket;
    ticket.ticket = RandomHex(protocol::dayTicketLength / 2);
    ticket.userid = userid;
    ticket.date = WeekDateText(monday);
    ticket.weekdayIndex = weekday;
    ticket.dayNumber = DayNumberOf(monday, weekday);
    // A seed from 0 to 2^31 - 1, the game's seeded generator's range.
    ticket.seed = static_cast<int64_t>(std::stoul(RandomHex(4), nullptr, 16) & 0x7fffffffu);
    return ticket;
}

std::string DayTicketAnswer(const DayTicket& ticket) {
    return nlohmann::json{{protocol::ticketMember, ticket.ticket}, {protocol::seedMember, std::to_string(ticket.seed)}}
        .dump();
}

// The cheap ticket checks come first, so a game is replayed only for a ticket that fits the
// upload.
std::variant<int64_t, Refusal> ReplayDailyUpload(const std::optional<DayTicket>& ticket, const std::string& userid,
                                                 const WeekDate& monday, int weekday, int64_t claimedScore,
                                                 const std::string& moves, const WeeklyReplayer& replay) {
    if (!ticket)
        return Refusal{403, "there is no such day ticket: ask for one before the day's game"};
    if (ticket->userid != userid)
        return Refusal{403, "the day ticket belongs to another player"};
    if (ticket->date != WeekDateText(monday) || ticket->weekdayIndex != weekday)
        return Refusal{409, "the day ticket is for day " + std::to_string(ticket->weekdayIndex) + " of the week " +
                                ticket->date + ", not this one"};
    // An early answer only: two uploads may both see the ticket unused here, and the store's
    // AddTicketedDailyEntry settles which one takes it.
    if (ticket->used)
        return Refusal{409, "the day ticket was used already: every game needs a ticket of its own"};
    sim::WeeklyReplayRequest request;
    request.year = monday.year;
    request.month = monday.month;
    request.day = monday.day;
    request.weekdayIndex = weekday;
    request.ticket = ticket->ticket;
    request.ticketSeed = static_cast<int32_t>(ticket->seed);
    request.moves = moves;
    request.claimedScore = claimedScore;
    // Calling an empty std::function would throw std::bad_function_call.
    if (!replay)
        return Refusal{503, "this service does not play weekly games again, so it takes no checked score"};
    const sim::WeeklyReplayOutcome replayed = replay(request);
    if (const auto* refusal = std::get_if<sim::ReplayRefusal>(&replayed)) {
        switch (refusal->fault) {
        case sim::ReplayFault::unreadableMoves:
            return Refusal{400, "the moves cannot be read: " + refusal->message};
        case sim::ReplayFault::impossibleMove:
        case sim::ReplayFault::notEnded:
            return Refusal{422, "the moves are not a game of that day: " + refusal->message};
        // Not the player's doing, so it leaves the switch and is thrown instead of returned as a
        // refusal.
        case sim::ReplayFault::gameFault:
            break;
        }
        throw std::runtime_error("the replay of a weekly game failed: " + refusal->message);
    }
    const int64_t score = std::get<sim::WeeklyReplayResult>(replayed).score;
    if (score != claimedScore)
        return Refusal{409, "the score " + std::to_string(claimedScore) + " is not the one the game's moves reach (" +
                                std::to_string(score) + ")"};
    return score;
}

WeeklySum WeeklySumOf(const std::vector<DailyEntry>& own) {
    // The game's own rule, on a board document that holds the player's entries.
    WeeklyChallengeHighscore document;
    WeeklySum sum;
    for (const DailyEntry& e : own) {
        WeeklyChallengeHighscoreData line;
        line.userid = e.userid;
        line.score = std::to_string(e.score);
        line.date = e.date;
        line.weekdayIndex = std::to_string(e.weekdayIndex);
        document.weeklyChallengeHighscoreData.push_back(std::move(line));
        // A single unchecked entry makes the whole sum unchecked; an empty list leaves it checked.
        sum.checked = sum.checked && e.checked;
    }
    // The qualified name is needed because plain WeeklyEntry here means the store's struct.
    const ::tessmoor::WeeklyEntry entry = MakeWeeklyEntry(document, own.empty() ? std::string() : own.front().userid);
    sum.average = entry.average;
    sum.weeklyScores = entry.weeklyScores;
    return sum;
}

} // namespace tessmoor::server
