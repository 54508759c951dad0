/*
 * Draws the player's timed task, measures its remaining time and tests its goal against the
 * running game. At start a coroutine waits for the loaded data and replaces a missing or expired
 * task. The task itself lives in the general save data, so creating and completing it both end in
 * a save. The goal test and the countdown text are free functions that work only on what they are
 * passed.
 */
#include "persist/TaskManager.h"

#include "core/BoardController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "persist/PersistentDataManager.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"

#include <cstdio>
#include <vector>

namespace tessmoor {
namespace {

template <typename T> T Pick(const std::vector<T>& items) {
    // This relies on Range leaving out its upper bound: three items give index 0, 1 or 2. The list
    // must not be empty.
    return items[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(items.size())))];
}

KingdomType PickKingdom() {
    return static_cast<KingdomType>(EngineRandom::Range(0, kingdomTypeCount));
}

} // namespace

void TaskManager::OnStart() {
    Start(CoCheckActiveTask());
}

void TaskManager::CreateNextTask() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data)
        return;
    Task task;
    task.taskCreationDate = LocalDateTimeAt(PlayerClock::Now());
    // Leaves out the type of the task being replaced: if that is type 2, the candidates are 0, 1,
    // 3, 4 and 5. With no active task all six are open, so the list is never empty.
    std::vector<TaskType> types;
    for (int32_t t = 0; t < taskTypeCount; ++t)
        if (!data->generalSaveData.currentActiveTask ||
            data->generalSaveData.currentActiveTask->taskType != static_cast<TaskType>(t))
            types.push_back(static_cast<TaskType>(t));
    task.taskType = Pick(types);
    switch (task.taskType) {
    case TaskType::ReachGodScore:
        task.godType = PickKingdom();
        // Asks for one to three gods, and the score each must reach falls as their number grows:
        // one god needs 20 to 30, three need 10 or 15 each.
        task.taskRequiredAmount = EngineRandom::Range(1, 4);
        task.taskRequiredScore = task.taskRequiredAmount == 1   ? Pick<int32_t>({20, 25, 30})
                                 : task.taskRequiredAmount == 2 ? Pick<int32_t>({10, 15, 20})
                                                                : Pick<int32_t>({10, 15});
        break;
    case TaskType::ReachCombinedGodScore:
        task.godType = PickKingdom();
        task.taskRequiredScore = Pick<int32_t>({30, 45, 60, 85});
        break;
    case TaskType::ReachTotalScore:
        task.taskRequiredScore = Pick<int32_t>({150, 200, 250, 300, 350});
        break;
    case TaskType::SummonAmountOfGods:
        task.godType = PickKingdom();
        task.taskRequiredAmount = Pick<int32_t>({5, 6, 7, 8});
        break;
    case TaskType::GainScoreFromCrystalCompletion:
        task.taskRequiredScore = Pick<int32_t>({20, 35, 40, 50});
        break;
    case TaskType::RefreshAmountOfTimes:
        task.taskRequiredAmount = Pick<int32_t>({5, 10, 15});
        break;
    }
    Log::Write("New Task created: " + std::string(taskTypeNames[static_cast<std::size_t>(task.taskType)]));
    // The old task is overwritten only here, because the choice of type above still reads it.
    data->generalSaveData.currentActiveTask = task;
    data->Save();
}

// Rounding goes up past the end too: half a second late still gives 0, and the result turns
// negative only after a full second.
std::chrono::seconds TaskManager::TimeLeft(const Task& task) {
    // A date that no clock can hold is no task that runs: it has no time left.
    if (!IsOnTheClock(task.taskCreationDate))
        return std::chrono::seconds{0};
    // Part of a second left counts as a second, so the countdown reaches 0 when the task expires.
    return std::chrono::ceil<std::chrono::seconds>(ToTimePoint(task.taskCreationDate) + kLifetime -
                                                   PlayerClock::Now());
}

Co TaskManager::CoCheckActiveTask() {
    co_await WaitUntil([] {
        const PersistentDataManager* data = PersistentDataManager::Instance();
        return data && data->isInit;
    });
    const auto& task = PersistentDataManager::Instance()->generalSaveData.currentActiveTask;
    // Zero counts as expired, so a task is replaced from the moment its countdown reaches 0.
    if (!task || TimeLeft(*task).count() <= 0) {
        CreateNextTask();
        co_return;
    }
    const long long left = TimeLeft(*task).count();
    Log::Write("Current Task time left: " + std::to_string(left / 3600) + ":" +
               std::to_string(left / 60 % 60) + ":" + std::to_string(left % 60));
}

bool IsTaskMet(const Task& task, const GameController& game) {
    // One pass gathers the tallies for all three god goals, counting only tiles of the task's
    // kingdom. With a required score of 20, tiles worth 12, 20 and 25 give count 3, sum 57 and
    // strong 2. Without a board all three stay 0.
    int32_t count = 0, sum = 0, strong = 0;
    if (game.boardController)
        for (const Handle<HexTile>& handle : game.boardController->gameHexTiles)
            if (const HexTile* god = handle.Get(); god && god->kingdomType == task.godType) {
                count += 1;
                sum += god->hextileValue;
                strong += god->hextileValue >= task.taskRequiredScore ? 1 : 0;
            }
    switch (task.taskType) {
    case TaskType::ReachGodScore:
        return strong >= task.taskRequiredAmount;
    case TaskType::ReachCombinedGodScore:
        return sum >= task.taskRequiredScore;
    case TaskType::ReachTotalScore:
        return game.score >= task.taskRequiredScore;
    case TaskType::SummonAmountOfGods:
        return count >= task.taskRequiredAmount;
    case TaskType::GainScoreFromCrystalCompletion:
        return game.crystalCompleteBonus >= task.taskRequiredScore;
    case TaskType::RefreshAmountOfTimes:
        return game.amountOfRefreshes >= task.taskRequiredAmount;
    }
    // Reached only when the type holds a number outside the enumeration; such a task is never met.
    return false;
}

bool TaskManager::CheckIfCurrentTaskIsCompleted(bool /*isUICheck*/) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    const GameController* game = GameController::Instance();
    if (!data || !game || !data->generalSaveData.currentActiveTask)
        return false;
    Task& task = *data->generalSaveData.currentActiveTask;
    // The goal is tested afresh on each call, whatever taskCompleted says, so a goal that still
    // holds returns true and saves again.
    if (!IsTaskMet(task, *game))
        return false;
    task.taskCompleted = true;
    data->Save();
    return true;
}

std::string TaskCountdownText(std::chrono::seconds left) {
    char text[40];
    const long long s = left.count();
    if (s >= 0) {
        // 3725 seconds gives "01:02:05".
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        return text;
    }
    // Past its end (until the next task is made) the time shows how long ago that was, with a
    // minus: minutes and seconds from an hour on, seconds below.
    const long long past = -s;
    // Minutes are not wrapped into hours, so 3725 seconds past gives "-62:05", while 125 seconds
    // past stays as plain seconds, "-125".
    if (past >= 3600)
        std::snprintf(text, sizeof text, "-%02lld:%02lld", past / 60, past % 60);
    else
        std::snprintf(text, sizeof text, "-%02lld", past);
    return text;
}

} // namespace tessmoor
