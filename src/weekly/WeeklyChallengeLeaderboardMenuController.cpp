/*
 * Builds the leaderboard panel at its hidden position, then fills it while it slides into view.
 * Setup writes the headline and the loading texts and starts two coroutines, one for the slide and
 * one for the download. The download leaves its document in the manager, and CoSetup hands a copy
 * of the wanted entries to the ranked list, which picks out the player's own line. Setup relies on
 * the child pointers that Build stores, so Build comes first.
 */
#include "weekly/WeeklyChallengeLeaderboardMenuController.h"

#include "platform/Localization.h"
#include "platform/Node.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyChallengeManager.h"
#include "weekly/WeeklyRankedListController.h"
#include "ui/PanelFit.h"
#include "ui/UIUtility.h"
#include "weekly/WeeklyScreenLook.h"

namespace tessmoor {

namespace look = weeklylook;

WeeklyChallengeLeaderboardMenuController& WeeklyChallengeLeaderboardMenuController::Build(Node& parent) {
    Node& root = parent.CreateChild("WeeklyLeaderboardMenu");
    root.localPosition = {0, look::kHiddenY};
    auto& menu = root.AddComponent<WeeklyChallengeLeaderboardMenuController>();
    look::BlockInputBehind(root, kLayer - 1);
    Node& canvas = look::Panel(root, "Canvas", {}, {1400, 2060}, kLayer, "menuFrame");
    menu.canvas = &canvas;
    menu.resultText = &look::Text(canvas, "ResultText", {0, 870}, {1250, 250}, 60, kLayer + 1);
    menu.loadText = &look::Text(canvas, "LoadText", {0, 250}, {1100, 120}, 52, kLayer + 1);
    menu.scrollUI = &WeeklyRankedListController::Build(canvas, 680, 12, kLayer + 1);
    // Stands where the list puts the player's own line: 680 - 96 * 12 - 10 - 120 gives -602,
    // against -598 here. The two are therefore shown in turn, and moving one means moving the
    // other.
    menu.playerLoadText = &look::Text(canvas, "PlayerLoadText", {0, -598}, {1100, 90}, 44, kLayer + 1);
    look::MakeButton(canvas, "Close", {0, -900}, {420, 130}, kLayer + 1, look::kPanelButtonTag, [&menu] {
        menu.Quit();
    }).label->drawable.text = Localization::Get("button.ok");
    // A landscape window: the headline and the button in a column left of the list, so that
    // the panel is less tall and can be drawn large enough for the day scores to be read.
    PanelFit::Attach(root, canvas)
        .SetLandscape({{2180, 1560},
                       {{menu.resultText, {-660, 250, 0}, {740, 400}},
                        {canvas.FindChild("Close"), {-660, -400, 0}},
                        {&menu.scrollUI->node(), {450, 0, 0}},
                        {menu.loadText, {450, 250, 0}},
                        {menu.playerLoadText, {450, -598, 0}}}});
    return menu;
}

void WeeklyChallengeLeaderboardMenuController::Setup(int wDI, bool isEndOfWeekLeaderboard) {
    // Stored before CoSetup starts, which reads it after the download to filter the daily board.
    weekDayIndex = wDI;
    loadText->drawable.text = Localization::Get("error.loading");
    playerLoadText->drawable.text = Localization::Get("error.loading");
    loadText->SetActive(true);
    playerLoadText->SetActive(true);
    const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    std::string title = Localization::Get("button.leaderboard") + "\n" + Localization::Get("challenge.headline");
    if (weekly != nullptr)
        title += " " + look::ShortDate(weekly->weeklyChallengeData().currentMonday);
    // The day the board belongs to, so that six boards are told apart.
    if (!isEndOfWeekLeaderboard && wDI >= 1 && wDI <= 6)
        title += " \xE2\x80\x93 " + Localization::Get(std::string("challenge.") + kWeekdayTerms[wDI - 1]);
    resultText->drawable.text = title;
    scrollUI->playerResultItem->node().SetActive(false);
    Start(UIUtility::CoToggleDisplay(node(), true, true));
    Start(CoSetup(isEndOfWeekLeaderboard));
}

Co WeeklyChallengeLeaderboardMenuController::CoSetup(bool isEndOfWeekLeaderboard) {
    // With no manager or no internet utility there is nothing to ask, so the coroutine ends here
    // and the loading texts stay.
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    if (weekly == nullptr || weekly->internetUtility == nullptr)
        co_return;
    const std::string date = weekly->CurrentMonday().ToWeekDateText();
    if (isEndOfWeekLeaderboard)
        co_await weekly->CoGetWeeklyChallengeLeaderboard(date);
    else
        co_await weekly->CoGetWeeklyChallengeDailyLeaderboard(date);
    // No suspension point follows, so whoever polls IsSetUp between frames finds the texts and the
    // list already filled in.
    setUp_ = true;
    if (!weekly->weeklyChallengeHighscore)
        co_return;
    // A reference into the manager's document, which the next download empties. The entries are
    // copied out of it because the list takes them over and keeps them.
    const WeeklyChallengeHighscore& board = *weekly->weeklyChallengeHighscore;
    // A daily board whose entries all belong to other days is as empty as one without any.
    std::vector<WeeklyChallengeHighscoreData> entries =
        isEndOfWeekLeaderboard ? board.weeklyChallengeHighscoreData : EntriesOfWeekday(board, weekDayIndex);
    if (entries.empty()) {
        loadText->drawable.text = Localization::Get("error.highscoreempty");
        playerLoadText->drawable.text = Localization::Get("error.highscoreempty");
        co_return;
    }
    loadText->SetActive(false);
    // Show has to come before HasOwnLine, which reports on the entries shown last.
    scrollUI->Show(std::move(entries), PlayerIdentity::Current().userID(), isEndOfWeekLeaderboard);
    if (scrollUI->HasOwnLine())
        playerLoadText->SetActive(false);
    else
        playerLoadText->drawable.text = Localization::Get("error.noscore");
}

void WeeklyChallengeLeaderboardMenuController::Quit() {
    // The button and the back key both end here; without the flag a second press would start a
    // second closing slide.
    if (quitting_)
        return;
    quitting_ = true;
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
