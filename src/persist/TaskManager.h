#pragma once
// The player's timed task: one goal drawn at random that lives for six hours, kept in the
// general save data. It is replaced when it expires or when a full set of six scores closes;
// a new task never has the type of the one it replaces.
#include "persist/PersistentRecords.h"
#include "platform/Manager.h"

#include <chrono>
#include <string>

namespace tessmoor {

class BoardController;
class GameController;

class TaskManager : public SingleInstance<TaskManager> {
public:
    static constexpr std::chrono::hours kLifetime{6};

    // Makes a new active task and saves.
    void CreateNextTask();
    // Waits for the player's data, then replaces a missing or expired task.
    Co CoCheckActiveTask();
    // Tests the active task against the running game; when its goal is met, marks it completed,
    // saves and returns true. isUICheck does not change the test.
    bool CheckIfCurrentTaskIsCompleted(bool isUICheck);
    // The time left of the active task, negative once it has run out.
    static std::chrono::seconds TimeLeft(const Task& task);

protected:
    void OnStart() override;
};

// The countdown of the task line: hours, minutes and seconds as two-digit numbers joined by
// ":". A task that has run out (until its replacement is made) shows the time since with a
// minus: "-MM:SS" (whole minutes) from an hour on, "-SS" (whole seconds) below.
std::string TaskCountdownText(std::chrono::seconds left);
// The goal test on its own, over a board and a turn engine.
bool IsTaskMet(const Task& task, const GameController& game);

} // namespace tessmoor
