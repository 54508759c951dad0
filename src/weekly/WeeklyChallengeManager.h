#pragma once
// The weekly challenge of the app run: which week is being played and its six card pools.
// For now the week lives in memory only; the week check against the web service's time and
// the stored weekly data come on top of this.
#include "core/CardData.h"
#include "platform/Manager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessmoor {

// A calendar date; only the date of the week's Monday counts.
struct CalendarDate {
    int year = 1;
    int month = 1;
    int day = 1;

    bool operator==(const CalendarDate&) const = default;
    // "YYYY-MM-DD".
    std::string ToIsoText() const;
};

class WeeklyChallengeManager : public SingleInstance<WeeklyChallengeManager> {
public:
    // The Monday of the generated week.
    CalendarDate currentMonday;
    // The weekday being played, 1 Monday to 6 Saturday; 0 before any weekly game of the week.
    int32_t weekdayIndex = 0;
    // Pool k is the pool of weekday k + 1.
    std::vector<CardList> cardPools;
    bool wasGenerated = false;
    // The week held is known to be the current week.
    bool isInit = false;

    // Generates the week of that Monday from the card catalogue and makes it the current one,
    // which sets weekdayIndex back to 0. Without a loaded catalogue nothing changes.
    Co CoGenerateWeeklyChallenge(int year, int month, int day);
};

} // namespace tessmoor
