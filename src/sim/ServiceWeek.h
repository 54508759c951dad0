#pragma once
// The simulator's use of the web service: a weekly game takes its week and day from the
// service's time and uploads its score as a player would, with an id of its own.
#include "platform/Result.h"
#include "sim/Options.h"

#include <string>

namespace tessmoor::sim {

struct ServiceDay {
    Date monday;
    // 1 Monday ... 6 Saturday.
    int weekday = 1;
};

// The service's time in the device's zone; Sunday, the result day, has no game.
Result<ServiceDay> FetchServiceDay(const std::string& serverUrl);
// The daily upload of the score, and after a Saturday game the weekly upload; the first
// upload of a run asks the service for a player id.
Result<void> UploadScore(const std::string& serverUrl, const ServiceDay& day, int score);

} // namespace tessmoor::sim
