#pragma once
// A day ticket of the weekly challenge, as the web service gave it: the game plays its rule
// choices with the ticket's seed, and the daily upload sends the ticket back with the moves.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor {

struct DayTicketData {
    std::string ticket;
    int32_t seed = 0;
    // The day it was given for: the week date ("2024-1-8") and the weekday 1 to 6.
    std::string weekDate;
    int32_t weekdayIndex = 0;
};

// The service's answer {"ticket":"...","seed":"..."}; nothing when it is not one.
std::optional<DayTicketData> ReadDayTicketAnswer(std::string_view answer);

} // namespace tessmoor
