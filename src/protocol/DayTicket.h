#pragma once
// The day ticket of a weekly game: before a day's game starts the game asks the web service
// for one, and plays the game's unseeded rule choices (ability targets and the like) with the
// ticket's seed. The daily upload sends the ticket and the game's moves back, and the service
// plays the game again from the day's start with that seed and stores the score it reaches.
// A ticket belongs to one player and one day of one week and is taken once.
#include <cstddef>
#include <cstdint>

namespace tessmoor::protocol {

// A form request: `userid`, `usersecret`, `date` (the week date), `weekdayIndex`. The answer is
// {"ticket":"<32 hex digits>","seed":"<decimal>"}, or a 4xx status with the reason.
inline constexpr const char* dayTicketPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDayTicket.php";
inline constexpr const char* ticketMember = "ticket";
inline constexpr const char* seedMember = "seed";

// The fields the daily upload adds: the ticket, and the moves in the text of ReplayMoves.h.
inline constexpr const char* ticketField = "ticket";
inline constexpr const char* movesField = "moves";

// A ticket is this many hex digits.
inline constexpr std::size_t dayTicketLength = 32;

// A board entry's member that tells whether the service played the game again ("1") or took
// its score unchecked ("0"); documents and the board page show only checked entries unless
// the service takes unchecked scores.
inline constexpr const char* checkedMember = "checked";

// A day may be played from the service's day minus this many days to plus this many, so that
// players in every time zone reach it.
inline constexpr int dayTicketSlackDays = 1;

} // namespace tessmoor::protocol
