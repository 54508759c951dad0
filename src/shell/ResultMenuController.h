#pragma once
// The result screen of a normal or chaos game: the game's score joins the mode's set of six,
// the set, its average and the best average are counted up one after the other, a full set
// offers the task's reward (removing one of its scores) or, when the reward was already
// used, closes at once; restart deals a new game and quit goes to the main menu.
#include "shell/MenuPanel.h"
#include "shell/ScoreSet.h"

#include <array>

namespace tessmoor {

class GameController;
class Node;
class TaskUIController;

class ResultMenuController : public MenuPanel {
public:
    static constexpr int kSortingOrder = 300;

    GameController* GC = nullptr;
    Node* resultText = nullptr;
    Node* scoreText = nullptr;
    Node* quitButtonText = nullptr;
    Node* restartButtonText = nullptr;
    Node* currentResultText = nullptr;
    std::array<Node*, ScoreSet::kSize> aveScoreTexts{};
    Node* totalResultText = nullptr;
    Node* highscoreText = nullptr;
    std::array<Node*, ScoreSet::kSize> scoreRemoveButtons{};
    TaskUIController* taskUIController = nullptr;
    bool canShowNewHighscore = false;
    // What Setup recorded.
    RecordedGame recorded;

    void Setup();
    void Restart();
    void Quit();
    void RemoveScoreWithIndex(int index);
    void Back() override { Quit(); }

    // Makes the screen under the game controller's node and sets it up.
    static ResultMenuController& Open(GameController& gc);

private:
    Co CoTally();
    Co CoAppear(Node* target, bool counter);
    void ResetScoreSet();
    void Hide();
    bool leaving_ = false;
};

} // namespace tessmoor
