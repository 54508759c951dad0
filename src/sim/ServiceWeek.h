#pragma once
// The simulator's use of the web service: a weekly game takes its week and day from the
// service's time and uploads its score as a player would, with an id of its own.
#include "platform/Result.h"
#include "sim/Options.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tessmoor::sim {

struct ServiceDay {
    Date monday;
    // 1 Monday ... 6 Saturday.
    int weekday = 1;
};

// The service's time in the device's zone; Sunday, the result day, has no game.
Result<ServiceDay> FetchServiceDay(const std::string& serverUrl);
// A day ticket of the service for that day: its ticket and seed. The first request of a run
// that needs the player asks the service for a player id.
Result<std::pair<std::string, int32_t>> RequestDayTicket(const std::string& serverUrl, const ServiceDay& day);
// The daily upload of the score, with the ticket and moves of a game played on a day ticket,
// and after a Saturday game the weekly upload.
Result<void> UploadScore(const std::string& serverUrl, const ServiceDay& day, int score, std::string ticket = {},
                         std::string moves = {});
// The daily upload's form body as UploadScore would send it, not sent: for load tests.
Result<std::string> DailyUploadBody(const std::string& serverUrl, const ServiceDay& day, int score, std::string ticket,
                                    std::string moves);

} // namespace tessmoor::sim
