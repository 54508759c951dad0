/*
 * Shows the score of a finished weekly game at once, then works through the service calls in one
 * coroutine: the daily upload, on Saturday the weekly upload, and last the download of the daily
 * board. Each call is awaited before the next, because the later ones build on what the earlier
 * ones sent. The downloaded document sits in the manager, and the current weekday's entries are
 * copied from it into the ranked list. Quit clears the stored game state and then loads the main
 * scene or slides the panel out, depending on the active scene.
 */
#include "weekly/WeeklyChallengeResultMenuController.h"

#include "audio/AudioManager.h"
#include "cloud/CloudSaveManager.h"
#include "cloud/HighscoreAchievementManager.h"
#include "core/GameController.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "shell/LoadManager.h"
#include "shell/ScoreSet.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyChallengeManager.h"
#include "weekly/WeeklyRankedListController.h"
#include "ui/PanelFit.h"
#include "ui/UIUtility.h"
#include "weekly/WeeklyScreenLook.h"

namespace tessmoor {

namespace look = weeklylook;

WeeklyChallengeResultMenuController& WeeklyChallengeResultMenuController::Build(Node& parent) {
    Node& root = parent.CreateChild("WeeklyResultMenu");
    root.localPosition = {0, look::kHiddenY};
    auto& menu = root.AddComponent<WeeklyChallengeResultMenuController>();
    look::BlockInputBehind(root, kLayer - 1);
    Node& canvas = look::Panel(root, "Canvas", {}, {1400, 2060}, kLayer, "menuFrame");
    menu.canvas = &canvas;
    menu.resultText = &look::Text(canvas, "ResultText", {0, 900}, {1200, 120}, 64, kLayer + 1);
    menu.scoreText = &look::Text(canvas, "ScoreText", {0, 760}, {600, 160}, 120, kLayer + 1);
    menu.loadText = &look::Text(canvas, "LoadText", {0, 200}, {1100, 120}, 52, kLayer + 1);
    // With ten lines from 600 the page buttons stand at 600 - 960 - 10 = -370, the own line at
    // -490 and the legend at -600, all above the done button at -900.
    menu.scrollUI = &WeeklyRankedListController::Build(canvas, 600, 10, kLayer + 1);
    auto done = look::MakeButton(canvas, "DoneButton", {0, -900}, {460, 140}, kLayer + 1, look::kPanelButtonTag,
                                 [&menu] { menu.Quit(); });
    menu.doneButtonText = done.label;
    // A landscape window: the headline, the score and the button in a column left of the
    // list, so that the panel is less tall and can be drawn larger.
    PanelFit::Attach(root, canvas)
        .SetLandscape({{2180, 1400},
                       {{menu.resultText, {-660, 300, 0}, {740, 200}},
                        {menu.scoreText, {-660, 80, 0}},
                        {done.node, {-660, -350, 0}},
                        {&menu.scrollUI->node(), {450, 0, 0}},
                        {menu.loadText, {450, 200, 0}}}});
    return menu;
}

void WeeklyChallengeResultMenuController::Setup(int32_t score, bool canSubmitScore) {
    // Nothing in this class sets canTap back; in the game scene Quit leaves the scene altogether.
    if (GameController* game = GameController::Instance())
        game->canTap = false;
    resultText->drawable.text = Localization::Get("challenge.result");
    loadText->drawable.text = Localization::Get("error.loading");
    scoreText->drawable.text = std::to_string(score);
    doneButtonText->drawable.text = Localization::Get("button.ok");
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Scoreboard");
    Start(UIUtility::CoToggleDisplay(node(), true, true));
    Start(CoSetup(score, canSubmitScore));
}

Co WeeklyChallengeResultMenuController::CoSetup(int32_t score, bool canSubmitScore) {
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    // Counts as set up although nothing was sent, so that a caller waiting on IsSetUp can go on.
    // The cloud save and the games service scores further down are skipped as well.
    if (weekly == nullptr || weekly->internetUtility == nullptr) {
        setUp_ = true;
        co_return;
    }
    if (canSubmitScore) {
        // A game played on a day ticket sends it with its moves (named first: GCC 12 mishandles
        // temporaries made inside a co_await's arguments).
        std::string ticket, moves;
        // Without a game controller both texts stay empty and the score is uploaded without ticket
        // or moves.
        if (GameController* game = GameController::Instance()) {
            ticket = game->dayTicket;
            moves = game->playedMoves;
            if (CloudSaveManager* cloud = CloudSaveManager::Instance()) {
                cloud->TakeCover(*game);
                cloud->SaveCurrentSaveWithProgressCheck();
            }
            if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance()) {
                games->SubmitScore(score, LeaderBoardType::highscoreBestGameScore, false);
                games->SubmitScore(ScoreSet::BestGodValue(*game), LeaderBoardType::highscoreBestCreatureScore, false);
            }
        }
        co_await weekly->CoUpdateWeeklyChallengeDailyLeaderboard(score, std::move(ticket), std::move(moves));
        // The weekly entry is built from the week's daily board, so the Saturday score has to be
        // uploaded before it. After a Friday game, index 5, this step is skipped.
        if (weekly->WeekdayIndex() == 6)
            co_await weekly->CoUpdateWeeklyChallengeLeaderboard();
    }
    // Runs after the uploads so that the board can include the game just played. When
    // canSubmitScore is false this is the only request.
    co_await weekly->CoGetWeeklyChallengeDailyLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    setUp_ = true;
    if (!weekly->weeklyChallengeHighscore)
        co_return;
    std::vector<WeeklyChallengeHighscoreData> day =
        EntriesOfWeekday(*weekly->weeklyChallengeHighscore, weekly->WeekdayIndex());
    if (day.empty()) {
        loadText->drawable.text = Localization::Get("error.highscoreempty");
        co_return;
    }
    loadText->SetActive(false);
    // This screen has no text for a missing own score; the list then simply hides the own line.
    scrollUI->Show(std::move(day), PlayerIdentity::Current().userID(), false);
}

void WeeklyChallengeResultMenuController::Quit() {
    if (quitting_)
        return;
    quitting_ = true;
    MarkClosing();
    // Cleared and saved before either way out, so the stored data no longer holds the finished
    // game's state.
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->generalSaveData.gameState = std::string();
        data->Save();
    }
    if (Engine::Get().scenes().ActiveSceneName() == kGameScene) {
        AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Menu");
        if (LoadManager* loads = LoadManager::Instance())
            loads->LoadScene(kMainScene, LoadManager::kLayer);
        else
            Engine::Get().scenes().LoadScene(kMainScene);
        // The scene change takes the place of the closing slide.
        return;
    }
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
