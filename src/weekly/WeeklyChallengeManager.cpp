#include "weekly/WeeklyChallengeManager.h"

#include "core/GameDataManager.h"
#include "platform/Log.h"
#include "weekly/WeeklyPools.h"

#include <cstdio>

namespace tessmoor {

std::string CalendarDate::ToIsoText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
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

} // namespace tessmoor
