/*
 * Shows the active task with its remaining time and asks for a new one when the time is up.
 * StartTimer launches CoTimer, which redraws the lines through UpdateTaskLine and then checks for
 * expiry, once a second. ShowTaskLineTerm turns the countdown display off, after which the ticks
 * leave the line alone but still watch for expiry. The task is looked up in the player's data at
 * each use, not kept, since it can be replaced between ticks.
 */
#include "shell/TaskUIController.h"

#include "persist/PersistentDataManager.h"
#include "persist/TaskManager.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "shell/MenuWidgets.h"

namespace tessmoor {
namespace {
// The pointer leads into the player's data and is good only until the task is replaced, so do not
// hold it across a co_await.
const Task* ActiveTask() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || !data->generalSaveData.currentActiveTask)
        return nullptr;
    return &*data->generalSaveData.currentActiveTask;
}

// Replaces each "{name}" in the text by its value.
std::string Fill(std::string text, std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
        const std::string key = std::string("{") + name + "}";
        // Each search starts at the beginning again, so a value must not contain its own key, or
        // the loop would not end.
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    }
    return text;
}
} // namespace

std::string TaskUIController::GoalText(const Task& task) {
    // The task type is used as an index, so taskTypeNames must have an entry for it, in the enum's
    // order.
    const std::string type(taskTypeNames[static_cast<std::size_t>(task.taskType)]);
    const std::string kingdom = Localization::Get("kingdom." + std::string(ToString(task.godType)));
    return Fill(Localization::Get("task.goal." + type), {{"amount", std::to_string(task.taskRequiredAmount)},
                                                          {"score", std::to_string(task.taskRequiredScore)},
                                                          {"kingdom", kingdom}});
}

TaskUIController& TaskUIController::Build(Node& parent, int order) {
    TaskUIController& ui = parent.AddComponent<TaskUIController>();
    ui.taskText = &menu::MakeText(parent, "taskText", {0, 90, 0}, 50, "", order, {1100, 70});
    ui.taskText->color = menu::kTextGold;
    ui.taskGoalText = &menu::MakeText(parent, "taskGoalText", {0, 10, 0}, 44, "", order, {1100, 70});
    ui.taskDescText = &menu::MakeText(parent, "taskDescText", {0, -80, 0}, 36, "", order, {1100, 90});
    ui.taskDescText->color = menu::kTextSoft;
    return ui;
}

void TaskUIController::OnStart() {
    if (ActiveTask())
        ShowDescription("task.completed.pre.desc");
    UpdateTaskLine();
}

void TaskUIController::StartTimer() {
    // Keeps a second call from starting a second coroutine, which would double the ticks.
    if (timerRunning)
        return;
    timerRunning = true;
    Start(CoTimer());
}

void TaskUIController::ShowTaskLineTerm(const std::string& term) {
    // Must be cleared, or the next tick of CoTimer would write the countdown over this term.
    countdown_ = false;
    if (term.empty()) {
        menu::SetComposed(*taskText, [] { return std::string(); });
    } else {
        menu::SetTerm(*taskText, term);
    }
    taskGoalText->SetActive(false);
}

void TaskUIController::ShowDescription(const std::string& term) {
    menu::SetTerm(*taskDescText, term);
}

void TaskUIController::UpdateTaskLine() {
    if (!countdown_)
        return;
    const Task* task = ActiveTask();
    if (!task) {
        menu::SetComposed(*taskText, [] { return Localization::Get("task"); });
        taskGoalText->drawable.text.clear();
        return;
    }
    // The time is fixed here as text; the line counts down only because every tick composes it
    // anew.
    const std::string left = TaskCountdownText(TaskManager::TimeLeft(*task));
    menu::SetComposed(*taskText, [left] { return Localization::Get("task") + " (" + left + ")"; });
    // The composing function gets its own copy, as the task in the player's data may be gone when
    // it runs.
    const Task copy = *task;
    menu::SetComposed(*taskGoalText, [copy] {
        return GoalText(copy) + (copy.taskCompleted ? "  " + Localization::Get("task.done") : std::string());
    });
}

Co TaskUIController::CoTimer() {
    while (true) {
        UpdateTaskLine();
        const Task* task = ActiveTask();
        // Asks once per expired task: the first tick with no time left sets replacing_, later ones
        // are held back by it, and a task with time left clears it for the next expiry.
        if (task && TaskManager::TimeLeft(*task).count() <= 0 && !replacing_) {
            // The task has run out: the manager makes the next one.
            if (TaskManager* tasks = TaskManager::Instance()) {
                replacing_ = true;
                tasks->Start(tasks->CoCheckActiveTask());
            }
        } else if (task && TaskManager::TimeLeft(*task).count() > 0) {
            replacing_ = false;
        }
        // Waiting at the end of the loop lets the first update appear at once. The loop goes on
        // without a task too, so one that arrives later is picked up.
        co_await Wait(1.0f);
    }
}

} // namespace tessmoor
