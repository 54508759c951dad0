/*
 * Shows the end of a game in two stages: Open builds the panel in its portrait places and ends
 * with Setup, which records the game and writes the numbers into the slots; CoTally then reveals
 * the slots through CoAppear on timed waits. Both stages share recorded, whose mode tells ScoreSet
 * which set to read or change. A full set leads either to the remove buttons, handled by
 * RemoveScoreWithIndex, or to the set being closed. Restart and Quit are the ways out, and
 * leaving_ lets one of them run once.
 */
#include "shell/ResultMenuController.h"

#include "audio/AudioManager.h"
#include "cloud/CloudSaveManager.h"
#include "core/Feedback.h"
#include "core/GameController.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "persist/TaskManager.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "shell/LoadManager.h"
#include "shell/MenuWidgets.h"
#include "shell/TaskUIController.h"
#include "ui/LayerManager.h"
#include "ui/PanelFit.h"
#include "ui/UIUtility.h"

namespace tessmoor {
namespace {
// Base of the drawing orders in this screen; SetPanelLayer later lifts everything built from it by
// the same amount.
constexpr int o = ResultMenuController::kSortingOrder;
constexpr float kSlotSpacing = 190;

// A slot: a badge with its value text; the text's parent is what shows and hides.
Node& MakeSlot(Node& parent, const std::string& name, Vec3 position, Vec2 size, float fontSize) {
    Node& slot = menu::MakeSprite(parent, name, "badge", position, size, o + 2);
    return menu::MakeText(slot, "value", {0, 0, 0}, fontSize, "", o + 4, {size.x - 20, size.y - 16});
}

// In a landscape window the panel must be drawn larger for its task line to be read, and
// the window's height is what limits it: the average and the best stand beside this game's
// score, with their captions beside its caption, so that the panel is 340 units less tall.
void PlaceForLandscape(Node& panel) {
    constexpr float kHeight = 1560;
    PanelFit::Arrangement a;
    a.frameSize = {1560, kHeight};
    const auto move = [&](const std::string& name, Vec3 at) {
        // Parts are found by the names Open gives them, so a renamed part would silently keep its
        // portrait place.
        if (Node* part = panel.FindChild(name))
            a.moves.push_back({part, at});
    };
    move("resultText", {0, 650, 0});
    move("scoreText", {0, 490, 0});
    // The average and best captions are children of their slots and travel with them, so they need
    // no moves of their own.
    move("currentSlot", {0, 380, 0});
    move("totalSlot", {-470, 380, 0});
    move("highscoreSlot", {470, 380, 0});
    move("setCaption", {0, 220, 0});
    // The wide card spreads the set, so that each drop button's label has room at a size
    // that reads in a short window.
    constexpr float kSpacing = 250;
    for (int i = 0; i < ScoreSet::kSize; ++i) {
        // Centres six columns on x 0: index 0 stands at -2.5 * 250 = -625 and index 5 at 625.
        // Buttons 240 wide leave gaps of 10, and the outermost edge, 745, stays inside the card's
        // half width of 780.
        const float x = (static_cast<float>(i) - 2.5f) * kSpacing;
        move("setSlot" + std::to_string(i), {x, 110, 0});
        const std::string remove = "removeButton" + std::to_string(i);
        if (Node* button = panel.FindChild(remove)) {
            a.moves.push_back({button, {x, -15, 0}, {240, 90}});
            // The label is a separate node, so it gets its own entry; 180 by 60 keeps the margins
            // MakeButton uses, 60 across and 30 down.
            a.moves.push_back({button->FindChild("Text"), {0, 0, 0}, {180, 60}});
        }
    }
    move("taskUI", {0, -260, 0});
    move("restartButton", {-290, -590, 0});
    move("quitButton", {290, -590, 0});
    panel.GetComponent<PanelFit>()->SetLandscape(std::move(a));
}

void ShowSlot(Node* text, bool shown) {
    text->Parent()->SetActive(shown);
}

void SetNumber(Node* text, int32_t value) {
    text->drawable.text = std::to_string(value);
}
} // namespace

ResultMenuController& ResultMenuController::Open(GameController& gc) {
    Node& panel = menu::MakePanel(gc.node(), "ResultMenu", {1320, 1900}, o);
    ResultMenuController& result = panel.AddComponent<ResultMenuController>();
    result.GC = &gc;
    result.resultText = &menu::MakeText(panel, "resultText", {0, 820, 0}, 84, "", o + 4);
    result.resultText->color = menu::kTextGold;
    result.scoreText = &menu::MakeText(panel, "scoreText", {0, 690, 0}, 48, "", o + 4);
    result.scoreText->color = menu::kTextSoft;
    result.currentResultText = &MakeSlot(panel, "currentSlot", {0, 560, 0}, {360, 170}, 110);

    menu::MakeTermText(panel, "setCaption", {0, 410, 0}, 44, "result.set", o + 4).color = menu::kTextSoft;
    for (int i = 0; i < ScoreSet::kSize; ++i) {
        // Columns run from -475 to 475, and slots 170 wide leave 20 between neighbours.
        const float x = (static_cast<float>(i) - 2.5f) * kSlotSpacing;
        result.aveScoreTexts[static_cast<std::size_t>(i)] =
            &MakeSlot(panel, "setSlot" + std::to_string(i), {x, 300, 0}, {170, 120}, 60);
        menu::ButtonLook remove;
        remove.size = {150, 90};
        remove.sprite = "menuButtonGrey";
        remove.fontSize = 36;
        // The handler holds a reference to this component and its own copy of i, so each button
        // keeps the index of the slot above it.
        result.scoreRemoveButtons[static_cast<std::size_t>(i)] = &menu::MakeButton(
            panel, "removeButton" + std::to_string(i), {x, 175, 0}, "result.remove",
            [&result, i] { result.RemoveScoreWithIndex(i); }, o + 2, remove);
    }

    // The captions belong to their slots: they show and hide with them.
    result.totalResultText = &MakeSlot(panel, "totalSlot", {-300, -70, 0}, {300, 140}, 84);
    menu::MakeTermText(*result.totalResultText->Parent(), "totalCaption", {0, 110, 0}, 44, "result.average", o + 4,
                       {560, 80})
        .color = menu::kTextSoft;
    result.highscoreText = &MakeSlot(panel, "highscoreSlot", {300, -70, 0}, {300, 140}, 84);
    menu::MakeTermText(*result.highscoreText->Parent(), "highscoreCaption", {0, 110, 0}, 44, "result.best", o + 4,
                       {560, 80})
        .color = menu::kTextSoft;

    Node& task = panel.CreateChild("taskUI");
    task.localPosition = {0, -380, 0};
    menu::MakeSprite(task, "taskFrame", "panelLight", {0, 0}, {1180, 300}, o + 1);
    result.taskUIController = &TaskUIController::Build(task, o + 4);
    result.taskUIController->StartTimer();

    menu::ButtonLook look;
    look.size = {540, 160};
    result.restartButtonText = &menu::ButtonLabel(menu::MakeButton(
        panel, "restartButton", {-290, -740, 0}, "", [&result] { result.Restart(); }, o + 2, look));
    look.sprite = "menuButtonBlue";
    result.quitButtonText = &menu::ButtonLabel(
        menu::MakeButton(panel, "quitButton", {290, -740, 0}, "", [&result] { result.Quit(); }, o + 2, look));
    // These last steps depend on their order: the lift reaches only pieces already built,
    // PlaceForLandscape looks parts up by name, and Setup writes through the node pointers filled
    // in above.
    menu::SetPanelLayer(panel, o);
    PlaceForLandscape(panel);
    result.Setup();
    return result;
}

void ResultMenuController::Setup() {
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Scoreboard");
    node().SetName("ResultMenu");
    node().localPosition = {0, UIUtility::kMenuParkedY, 0};
    GC->canTap = false;
    menu::SetTerm(*resultText, "result.headline");
    menu::SetTerm(*scoreText, "result.score");
    menu::SetTerm(*quitButtonText, "button.quit");
    menu::SetTerm(*restartButtonText, "button.restart");

    for (Node* slot : aveScoreTexts)
        ShowSlot(slot, false);
    ShowSlot(currentResultText, false);
    ShowSlot(totalResultText, false);
    ShowSlot(highscoreText, false);
    const PersistentDataManager* data = PersistentDataManager::Instance();
    // Read before the game is recorded, so this is the best from earlier games. At 0 the best slot
    // stays hidden unless this game sets a new best.
    const int32_t bestBefore = data ? data->highscores.bestGameHighscore : 0;
    if (bestBefore > 0) {
        ShowSlot(highscoreText, true);
        SetNumber(highscoreText, bestBefore);
    }
    for (Node* button : scoreRemoveButtons)
        button->SetActive(false);
    canShowNewHighscore = false;
    SetNumber(currentResultText, GC->score);

    // The task is tested against the finished board before anything is counted.
    if (TaskManager* tasks = TaskManager::Instance())
        if (tasks->CheckIfCurrentTaskIsCompleted(true))
            Log::Write("Task completed");
    if (CloudSaveManager* cloud = CloudSaveManager::Instance())
        cloud->TakeCover(*GC);
    // The finished game enters its set here, before the tally starts; CoTally reads that set again
    // by recorded.mode.
    recorded = ScoreSet::RecordFinishedGame(GC->score, GC->gameMode, ScoreSet::BestGodValue(*GC));
    for (std::size_t i = 0; i < recorded.set.size() && i < aveScoreTexts.size(); ++i)
        SetNumber(aveScoreTexts[i], recorded.set[i]);
    // Without an average the total slot keeps its blank text and the best slot keeps bestBefore.
    if (recorded.average) {
        SetNumber(totalResultText, *recorded.average);
        SetNumber(highscoreText, recorded.best);
        if (recorded.newBest) {
            canShowNewHighscore = true;
            ShowSlot(highscoreText, true);
        }
    }
    if (GC->layerManager)
        GC->layerManager->ResetSortingOrder();
    Log::Write("Result screen: score " + std::to_string(GC->score));
    Start(UIUtility::CoToggleDisplay(node(), true, true));
    // Runs alongside the panel's transition; the tally's own first wait holds the slots back for a
    // second.
    Start(CoTally());
}

// Pops a slot in: it grows from nothing to 1.2 while rising 50 units, then drops back to its place
// and former scale, 0.9 seconds in all. The target is the value text, and its parent is what
// moves. The resting scale is taken from the slot at the start, so a second run must not begin
// while one is under way.
Co ResultMenuController::CoAppear(Node* target, bool counter) {
    Node& slot = *target->Parent();
    // The slot may be destroyed during a wait, so this handle is tested after each one before the
    // slot is touched again.
    Handle<Node> alive(&slot);
    AudioManager::PlaySoundEvent(counter ? SoundEvent::MenuScoreCounterAppear : SoundEvent::MenuScoreAppear);
    const Vec3 scale = slot.localScale;
    const Vec3 at = slot.localPosition;
    slot.localScale = {0, 0, 1};
    slot.SetActive(true);
    DoLocalMove(slot, at + Vec3{0, 50, 0}, 0.6f).SetEase(Ease::OutBack);
    DoScale(slot, 1.2f, 0.6f).SetEase(Ease::OutBack);
    co_await Wait(0.7f);
    if (!alive)
        co_return;
    const PanelFit* fit = node().GetComponent<PanelFit>();
    // The resting place is asked for now rather than reused from the start, because the panel may
    // have changed its arrangement since then.
    DoLocalMove(slot, fit ? fit->PlaceOf(slot, at) : at, 0.2f).SetEase(Ease::InQuad);
    DoScale(slot, scale, 0.2f).SetEase(Ease::InQuad);
    co_await Wait(0.2f);
    if (!alive)
        co_return;
    // The window may have turned while the slot was in the air.
    if (fit)
        slot.localPosition = fit->PlaceOf(slot, at);
    AudioManager::PlaySoundEvent(counter ? SoundEvent::MenuScoreCounterFall : SoundEvent::MenuScoreFall);
    if (GC->gameAnchor) {
        GC->Start(UIUtility::CoShake(8, 0.2f, *GC->gameAnchor));
        // Order 300 + 20 + 500 = 820 draws the particle above the lifted badges at 802 and their
        // values at 804.
        SpawnParticle("ScoreAppearParticle", slot.WorldPosition(), *GC->gameAnchor, o + 20 + menu::kPanelLift);
    }
}

Co ResultMenuController::CoTally() {
    co_await Wait(1.0f);
    // From here on the panel hangs under the anchor that CoAppear shakes, so it moves with each
    // landing.
    if (GC->gameAnchor)
        node().SetParent(*GC->gameAnchor, true);
    Start(CoAppear(currentResultText, false));
    // Longer than the 0.9 seconds of one CoAppear, so this game's score has landed before the set
    // begins.
    co_await Wait(1.0f);
    const std::vector<int32_t> scores = ScoreSet::ScoresOf(recorded.mode);
    for (std::size_t i = 0; i < scores.size() && i < aveScoreTexts.size(); ++i) {
        Start(CoAppear(aveScoreTexts[i], true));
        // The set's slots overlap on purpose of this short wait: with six scores the last starts
        // at 0.5 seconds and lands at 1.4, before the wait after the loop ends at 1.6.
        co_await Wait(0.1f);
    }
    co_await Wait(1.0f);
    // An unfinished set skips the reward, the closing and the average.
    const bool complete = scores.size() == static_cast<std::size_t>(ScoreSet::kSize);
    if (complete) {
        AudioManager::PlaySoundEvent(SoundEvent::TaskComplete);
        const PersistentDataManager* data = PersistentDataManager::Instance();
        // The reward is open only with saved data, an active task, and a removal that task has not
        // used yet.
        const bool rewardOpen = data && data->generalSaveData.currentActiveTask &&
                                !data->generalSaveData.currentActiveTask->taskCompletedScoreRemoved;
        if (rewardOpen) {
            taskUIController->ShowDescription("task.completed.desc");
            const std::size_t count = ScoreSet::ScoresOf(recorded.mode).size();
            // One button appears per score, 0.1 seconds apart, so slots without a score get none.
            for (std::size_t j = 0; j < count && j < scoreRemoveButtons.size(); ++j) {
                scoreRemoveButtons[j]->SetActive(true);
                co_await Wait(0.1f);
            }
        } else {
            taskUIController->ShowTaskLineTerm("");
            taskUIController->ShowDescription("task.next");
            ScoreSet::CloseSet(recorded.mode);
        }
        Start(CoAppear(totalResultText, false));
        co_await Wait(1.0f);
    }
    // Set by Setup only when there is an average and it is a new best. The slot is already visible
    // then, and CoAppear shrinks it to nothing and pops it in again.
    if (canShowNewHighscore) {
        AudioManager::PlaySoundEvent(SoundEvent::NewHighscore);
        SpawnParticle("HighscorePart", node().WorldPosition(), node(), o + 10 + menu::kPanelLift);
        Start(CoAppear(highscoreText, false));
    }
    Log::Write("Result screen: tally done");
}

void ResultMenuController::RemoveScoreWithIndex(int index) {
    ScoreSet::RemoveScore(recorded.mode, index);
    AudioManager::PlaySoundEvent(SoundEvent::MenuScoreRemove);
    // The index is checked before it is used on the array. The other slots keep their places,
    // leaving a gap where the score stood.
    if (index >= 0 && index < ScoreSet::kSize)
        ShowSlot(aveScoreTexts[static_cast<std::size_t>(index)], false);
    for (Node* button : scoreRemoveButtons)
        button->SetActive(false);
}

// Both exits call this because they can be pressed before the tally reaches its own closing of the
// set.
void ResultMenuController::ResetScoreSet() {
    ScoreSet::CloseFullSet(recorded.mode);
}

void ResultMenuController::Restart() {
    if (leaving_)
        return;
    // Shared by Restart, Quit and the back key, and not set back here, so a second press during
    // the way out does nothing.
    leaving_ = true;
    Log::Write("Result screen: restart");
    ResetScoreSet();
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "InGame");
    // The restart runs on the game controller, not on this panel, which is being hidden meanwhile.
    GC->Start(GC->CoRestart());
    Hide();
}

void ResultMenuController::Quit() {
    if (leaving_)
        return;
    leaving_ = true;
    Log::Write("Result screen: quit");
    ResetScoreSet();
    // The save is made before the scene load is requested. With no data manager only the save is
    // skipped, and the screen is still left.
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->generalSaveData.gameState = std::string();
        data->Save();
    }
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Menu");
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kMainScene, LoadManager::kLayer);
}

void ResultMenuController::Hide() {
    // Marked before the transition starts, so that the back key no longer reaches this panel while
    // it moves away.
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
