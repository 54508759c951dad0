#pragma once
// The task panel: the task line with its countdown ("Task (05:59:12)"), the task's goal, and
// a description line that the screen it stands on fills (what the task's reward is, that it
// was earned, or that the next task has come). The countdown ticks once a second; when the
// task has run out it asks the task manager to replace it.
#include "platform/Component.h"
#include "platform/Co.h"

#include <string>

namespace tessmoor {

class Node;
struct Task;

class TaskUIController : public Component {
public:
    Node* taskText = nullptr;
    Node* taskGoalText = nullptr;
    Node* taskDescText = nullptr;
    // Set while the countdown runs.
    bool timerRunning = false;

    void OnStart() override;
    void StartTimer();
    Co CoTimer();
    // Shows the task line now.
    void UpdateTaskLine();
    // The task line shows only this term from now on (the empty term clears it).
    void ShowTaskLineTerm(const std::string& term);
    void ShowDescription(const std::string& term);

    // The goal of a task in the current language.
    static std::string GoalText(const Task& task);

    static TaskUIController& Build(Node& parent, int order);

private:
    bool countdown_ = true;
    bool replacing_ = false;
};

} // namespace tessmoor
