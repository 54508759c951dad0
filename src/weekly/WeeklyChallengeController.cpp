/*
 * Fills the main menu's weekly panel and runs its main button. CoStart clears the panel, asks the
 * service for the time, waits for the manager's week and then fills the slots from the day board,
 * with the week's result added on Sunday. CoStartChallenge asks for time and board anew and ends
 * in the name dialog, the game or a leaderboard. Both sequences borrow the manager's
 * InternetUtility and read board answers from the manager's weeklyChallengeHighscore, so each
 * request has to be awaited before that member is read.
 */
#include "weekly/WeeklyChallengeController.h"

#include "core/GameTypes.h"
#include "core/SceneNames.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "shell/LoadManager.h"
#include "state/GameState.h"
#include "ui/Button.h"
#include "ui/LocalizedText.h"
#include "ui/UIUtility.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/UsernameMenuController.h"
#include "weekly/WeeklyChallengeLeaderboardMenuController.h"
#include "weekly/WeeklyChallengeManager.h"
#include "weekly/WeeklyLeaderboard.h"
#include "weekly/WeeklyScreenLook.h"

namespace tessmoor {

namespace look = weeklylook;

namespace {

constexpr float kColumnWidth = 174;
constexpr float kDayNameY = 46;
constexpr float kSlotY = -6;
// The middle of the band between the headline and the frame's bottom.
constexpr float kStatusY = -30;
// Measured from the day names: 46 - 171 puts the arrow at -125, just above the frame's bottom edge
// at -131.
constexpr float kDayArrowDrop = 171;
// 1350, well above the name dialog, whose layers start at about 651.
constexpr int kOverlayLayer = 350 + 1000;

// Seven columns right of the score caption.
float ColumnX(int column) {
    // Column 3 is the middle one at 90; column 0 lies at 90 - 522 = -432 and column 6, the week's
    // result, at 90 + 522 = 612.
    return 90 + (static_cast<float>(column) - 3.0f) * kColumnWidth;
}

std::string T(const char* term) {
    return Localization::Get(term);
}

// Asks about the hierarchy because CoStart hides the slot around a score, not the score text
// itself.
bool Visible(const Node& node) {
    return node.ActiveInHierarchy();
}

// A saved weekly game of that day waits to be continued.
bool HasSavedWeeklyGame(int weekdayIndex) {
    const std::string text = GameSaveManager::StoredText();
    if (text.empty())
        return false;
    // A stored text that cannot be read as a game state counts as no saved game.
    const Result<GameState> record = ReadGameState(text);
    return record && record.value().gameMode == GameMode::weekly && record.value().weekDayIndex == weekdayIndex;
}

} // namespace

WeeklyChallengeController& WeeklyChallengeController::Build(Node& container, Node* mainWeeklyButtonLabel) {
    // A band of seven columns, Monday to Saturday and the week's result, under a headline; the
    // day marker lies under the columns. It fits between the main menu's title and its buttons.
    Node& root = container.CreateChild("WeeklyChallenge");
    Node& frame = look::Panel(root, "Frame", {0, -kFrameDrop}, {kFrameWidth, 2 * kFrameHalfHeight}, kLayer,
                              "menuFrame");
    auto& panel = root.AddComponent<WeeklyChallengeController>();
    panel.headlineText = &look::Text(frame, "HeadlineText", {0, 88}, {1300, 44}, 34, kLayer + 1);
    panel.scoreText = &look::Text(frame, "ScoreText", {-640, kSlotY}, {170, 90}, 30, kLayer + 1);
    // Under the headline, over the rows of days and scores, which are hidden while it says
    // something: it has the band down to the frame's bottom for its two lines.
    panel.statusText = &look::Text(frame, "StatusText", {0, kStatusY}, {1400, 150}, 30, kLayer + 3);
    for (int d = 0; d < 6; ++d) {
        const std::string n = std::to_string(d + 1);
        const float x = ColumnX(d);
        const auto i = static_cast<std::size_t>(d);
        panel.dayTexts[i] = &look::Text(frame, "DayText" + n, {x, kDayNameY}, {160, 40}, 30, kLayer + 1);
        // The column's place: the day marker goes 171 below it.
        Node& place = frame.CreateChild("AverageSlot" + n);
        place.localPosition = {x, kDayNameY};
        panel.averageSlots[i] = &place;
        Node& slot = look::Panel(frame, "ScoreSlot" + n, {x, kSlotY}, {150, 74}, kLayer + 1, "panelLight");
        panel.scoreTexts[i] = &look::Text(slot, "ScoreText", {-8, 0}, {120, 60}, 40, kLayer + 2);
        // The slot is the day's board button; the mark in its corner says so.
        Node& button = frame.CreateChild("DailyHighscoreButton" + n);
        // The button is a sibling of the slot, not its child, so whoever hides or shows a day has
        // to switch both.
        button.localPosition = {x, kSlotY};
        button.SetTag(look::kMenuButtonTag);
        button.collider = Collider2D{};
        button.collider->size = {150, 74};
        // Columns count from 0 and weekdays from 1: column 0 opens the board of day 1, Monday. d
        // is captured by value, as the loop variable is gone when the click comes.
        button.AddComponent<Button>().onClick = [&panel, d] { panel.DisplayDailyHighscoreForDay(d + 1); };
        look::Text(button, "Mark", {58, -18}, {30, 30}, 26, kLayer + 3, TextAlign::Center, look::kOwnLine)
            .drawable.text = "\xE2\x98\xB0"; // ☰
        panel.dailyHighscoreButtons[i] = &button;
    }
    // Draws nothing; it only gives CoStart a position for the arrow on Sunday, as the AverageSlot
    // nodes do for the other days.
    Node& sunday = frame.CreateChild("HighscoreSlot");
    sunday.localPosition = {ColumnX(6), kDayNameY};
    panel.highscoreSlot = &sunday;
    panel.weekNameText_ = &look::Text(frame, "SundayText", {ColumnX(6), kDayNameY}, {160, 40}, 30, kLayer + 1);
    LocalizedText::Show(*panel.weekNameText_, "challenge.week");
    Node& total = look::Panel(frame, "TotalSlot", {ColumnX(6), kSlotY}, {150, 74}, kLayer + 1, "panelLight");
    panel.totalScoreText = &look::Text(total, "TotalScoreText", {}, {130, 60}, 40, kLayer + 2, TextAlign::Center,
                                       look::kOwnLine);
    panel.dayArrow = &look::Text(frame, "DayArrow", {}, {60, 44}, 40, kLayer + 3, TextAlign::Center, look::kOwnLine);
    panel.dayArrow->drawable.text = "\xE2\x96\xB2"; // ▲
    panel.dayArrow->SetActive(false);
    if (mainWeeklyButtonLabel != nullptr) {
        // Only the label is taken over, for CoStart to set its text. No click handler is attached
        // to the menu's button here.
        panel.dailyButtonText = mainWeeklyButtonLabel;
    } else {
        auto play = look::MakeButton(frame, "WeeklyButton", {0, -268}, {640, 150}, kLayer + 1, look::kMenuButtonTag,
                                     [&panel] { panel.StartChallenge(); }, 44);
        panel.dailyButtonText = play.label;
    }
    return panel;
}

void WeeklyChallengeController::OnStart() {
    // Keeps a parent that was set before the start. The dialog, the board panel and the panel's
    // own overlay are all built under it.
    if (panelParent == nullptr)
        panelParent = &Engine::Get().scenes().SceneRoot();
    Start(CoStart());
}

void WeeklyChallengeController::OnApplicationPause(bool paused) {
    // The day or week may have changed in the background, so everything is asked for again; a run
    // still waiting is replaced by the new one.
    if (!paused)
        Start(CoStart());
}

// Needs a borrowed utility and a successful time request. Before the first one currentDate holds
// its defaults, and this would answer 1, Monday.
int WeeklyChallengeController::Today() const {
    return internetUtility->currentDate.weekday;
}

bool WeeklyChallengeController::BorrowInternetUtility() {
    // The app's own utility, which outlives this menu; an app without one has no service.
    const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    internetUtility = weekly != nullptr ? weekly->internetUtility : nullptr;
    if (internetUtility == nullptr)
        SetStatus("challenge.noservice");
    return internetUtility != nullptr;
}

// Takes a localization key. An empty one hides the status and brings the caption and the day names
// back.
void WeeklyChallengeController::SetStatus(const std::string& term) {
    statusText->SetActive(!term.empty());
    // The caption of the scores and the names of the days give way to what the status says:
    // without the week there is nothing under them.
    scoreText->SetActive(term.empty());
    for (Node* day : dayTexts)
        day->SetActive(term.empty());
    weekNameText_->SetActive(term.empty());
    if (!term.empty())
        LocalizedText::Show(*statusText, term);
}

Co WeeklyChallengeController::CoStart() {
    // Taking a new number retires the earlier runs: each run compares its own copy after every
    // wait and stops when they differ.
    const int run = ++startRun_;
    shown_ = false;
    sundayScoreIsDisplay = false;
    for (int d = 0; d < 6; ++d) {
        LocalizedText::Show(*dayTexts[static_cast<std::size_t>(d)], std::string("challenge.") + kWeekdayTerms[d]);
        // The parent is the slot panel, so its background disappears together with the number.
        scoreTexts[static_cast<std::size_t>(d)]->Parent()->SetActive(false);
        dailyHighscoreButtons[static_cast<std::size_t>(d)]->SetActive(false);
    }
    totalScoreText->Parent()->SetActive(false);
    dayArrow->SetActive(false);
    LocalizedText::Show(*scoreText, "challenge.score");
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    // The stored week's Monday; only a stored week has one.
    LocalizedText::Show(*headlineText, [weekly] {
        std::string headline = T("challenge.headline");
        if (weekly != nullptr && weekly->weeklyChallengeData().wasGenerated)
            headline += " (" + look::ShortDate(weekly->weeklyChallengeData().currentMonday) + ")";
        return headline;
    });
    LocalizedText::Show(*dailyButtonText, [] { return T("challenge.headline") + "\n" + T("button.play"); });
    SetStatus("challenge.waiting");

    if (!BorrowInternetUtility())
        co_return;
    internetUtility->isRequestingDate = true;
    co_await internetUtility->CoRequestDate();
    // Comes before the success test, so that a replaced run cannot write its status over that of
    // the newer one.
    if (run != startRun_)
        co_return;
    if (!internetUtility->requestingDatehasSucceeded || weekly == nullptr) {
        SetStatus("challenge.noservice");
        co_return;
    }
    const int today = Today();
    // Weekdays 1 to 6 use index today - 1, and Sunday has its own place. On Wednesday, 3, the
    // arrow takes averageSlots[2] and lands at x = 90 - 174 = -84.
    Node* todayPlace = today == 0 ? highscoreSlot : averageSlots[static_cast<std::size_t>(today - 1)];
    dayArrow->localPosition = todayPlace->localPosition - Vec3{0, kDayArrowDrop, 0};
    dayArrow->SetActive(true);

    // The week's own check decides the week; until it has, nothing of it is shown.
    co_await WaitUntil([weekly, this, run] {
        // A first check that ended without a week shows the message but does not end the wait. If
        // isInit becomes true later, the run goes on from here and clears the status.
        if (!weekly->isInit && weekly->firstCheckDone && run == startRun_)
            SetStatus("challenge.noservice");
        // The changed run number has to end the wait too, or a replaced run would keep polling for
        // as long as no week arrives.
        return weekly->isInit || run != startRun_;
    });
    if (run != startRun_)
        co_return;
    SetStatus("");
    // The week may have been generated during the wait, so the headline is formed again, now with
    // its Monday.
    headlineText->GetComponent<LocalizedText>()->Refresh();
    // Offers the board when the manager's weekday is today and no saved game is left to continue,
    // or on Sunday, which has no day game. This sets only the label; CoStartChallenge decides anew
    // from the service's board.
    if ((weekly->WeekdayIndex() == today && !HasSavedWeeklyGame(today)) || today == 0)
        LocalizedText::Show(*dailyButtonText, [] { return T("challenge.headline") + "\n" + T("button.leaderboard"); });

    co_await weekly->CoGetWeeklyChallengeDailyLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    // Without a board answer the slots stay hidden and IsShown stays false, while the day names
    // remain visible.
    if (run != startRun_ || !weekly->weeklyChallengeHighscore)
        co_return;
    const WeeklyChallengeHighscore board = *weekly->weeklyChallengeHighscore;
    const std::string userID = PlayerIdentity::Current().userID();
    for (int d = 1; d <= 6; ++d) {
        const auto i = static_cast<std::size_t>(d - 1);
        bool own = false;
        for (const WeeklyChallengeHighscoreData& entry : EntriesOfWeekday(board, d)) {
            // An empty id matches no entry, so a player without an id is never taken for the owner
            // of an entry with an empty userid. If there are several own entries, the last one is
            // shown.
            if (!userID.empty() && entry.userid == userID) {
                scoreTexts[i]->drawable.text = std::to_string(ScoreOf(entry));
                own = true;
            }
        }
        // With today = 3, days 1 and 2 show "0" if the player has no entry, day 3 appears only
        // with an own entry, and days 4 to 6 stay hidden unless the board holds one. On Sunday all
        // six are shown.
        if (!own && (d < today || today == 0))
            scoreTexts[i]->drawable.text = "0";
        const bool shown = own || d < today || today == 0;
        scoreTexts[i]->Parent()->SetActive(shown);
        dailyHighscoreButtons[i]->SetActive(shown);
    }
    if (today == 0)
        co_await CoShowSundayResult();
    if (run != startRun_)
        co_return;
    // Reached only by a run that was not replaced and got its day board.
    shown_ = true;
    // What the slots show, "-" for a hidden one, for whoever reads the log.
    std::string shownScores;
    // On Wednesday with 120 points on Monday and no other entry the log reads "today 3, scores
    // 120,0,-,-,-,-, week -".
    for (std::size_t i = 0; i < scoreTexts.size(); ++i)
        shownScores += (i ? "," : "") + (Visible(*scoreTexts[i]) ? scoreTexts[i]->drawable.text : std::string("-"));
    Log::Write("Weekly panel: today " + std::to_string(today) + ", scores " + shownScores + ", week " +
               (sundayScoreIsDisplay ? totalScoreText->drawable.text : std::string("-")));
}

// Callers must have made sure that the manager exists and has its week, as neither is tested here.
// If the request fails or the player is not on the board, the total stays as it was.
Co WeeklyChallengeController::CoShowSundayResult() {
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    co_await weekly->CoGetWeeklyChallengeLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    if (!weekly->weeklyChallengeHighscore)
        co_return;
    const std::string userID = PlayerIdentity::Current().userID();
    for (const WeeklyChallengeHighscoreData& entry : weekly->weeklyChallengeHighscore->weeklyChallengeHighscoreData) {
        if (!userID.empty() && entry.userid == userID) {
            // CoStartChallenge reads this flag to avoid fetching a result that is already on the
            // panel.
            sundayScoreIsDisplay = true;
            totalScoreText->drawable.text = std::to_string(ScoreOf(entry));
            totalScoreText->Parent()->SetActive(true);
            break;
        }
    }
}

void WeeklyChallengeController::ShowWaitOverlay(bool shown) {
    // With a load manager the overlay's coroutines are started on that manager, and the panel
    // keeps no state of its own for them.
    if (LoadManager* loads = LoadManager::Instance()) {
        if (shown)
            loads->Start(loads->CoDisplayLoadOverlayWithoutLoad(LoadManager::kLayer));
        else
            loads->Start(loads->CoHideLoadOverlay(LoadManager::kLayer, true));
        return;
    }
    // ownOverlay_ tells whether the overlay exists, so showing it twice builds only one and hiding
    // it twice destroys nothing more.
    if (shown && ownOverlay_ == nullptr) {
        Node& overlay = look::Panel(*panelParent, "WaitOverlay", {}, {4200, 4200}, kOverlayLayer);
        overlay.color = {0.1f, 0.08f, 0.06f, 0.5f};
        overlay.collider = Collider2D{};
        overlay.collider->size = {4200, 4200};
        look::Text(overlay, "LoadText", {}, {1200, 120}, 56, kOverlayLayer + 1, TextAlign::Center, look::kLightInk)
            .drawable.text = T("error.loading");
        ownOverlay_ = &overlay;
    } else if (!shown && ownOverlay_ != nullptr) {
        ownOverlay_->Destroy();
        ownOverlay_ = nullptr;
    }
}

void WeeklyChallengeController::StartChallenge() {
    // One sequence at a time: a second call while one is under way is ignored.
    if (starting_)
        return;
    starting_ = true;
    UIUtility::ToggleButtons(false, look::kMenuButtonTag);
    ShowWaitOverlay(true);
    Start(CoStartChallenge());
}

// Undoes the three steps of StartChallenge. Each exit of CoStartChallenge that stays on the menu
// has to pass through here, or the buttons stay off; the exceptions are the name dialog and the
// change to the game scene.
void WeeklyChallengeController::EndStartChallenge() {
    ShowWaitOverlay(false);
    UIUtility::ToggleButtons(true, look::kMenuButtonTag);
    starting_ = false;
}

Co WeeklyChallengeController::CoStartChallenge() {
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    if (!BorrowInternetUtility()) {
        EndStartChallenge();
        co_return;
    }
    // No id yet means that the name dialog comes first. This sequence ends there, with starting_
    // cleared so that StartChallenge can be called again afterwards. The menu's buttons remain off
    // behind the dialog, whose own buttons use kPanelButtonTag.
    if (PlayerIdentity::Current().userID().empty()) {
        ShowWaitOverlay(false);
        starting_ = false;
        UsernameMenuController& menu = UsernameMenuController::Build(*panelParent, *internetUtility);
        usernameMenu = &menu;
        menu.Display(UserNameMenuType::setup);
        co_return;
    }
    internetUtility->isRequestingDate = true;
    co_await internetUtility->CoRequestDate();
    // A week that the service's time has not confirmed is not played: it may be an old one.
    if (weekly != nullptr && internetUtility->requestingDatehasSucceeded)
        co_await WaitUntil([weekly] { return weekly->firstCheckDone; });
    // firstCheckDone says only that the check has ended; isInit says whether it produced a week,
    // so it is tested as well.
    if (weekly == nullptr || !internetUtility->requestingDatehasSucceeded || !weekly->isInit) {
        SetStatus("challenge.noservice");
        EndStartChallenge();
        co_return;
    }
    const int today = Today();
    co_await weekly->CoGetWeeklyChallengeDailyLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    // Without the day board it cannot be told whether today's game was already played, so none is
    // started.
    if (!weekly->weeklyChallengeHighscore) {
        EndStartChallenge();
        co_return;
    }
    const std::string userID = PlayerIdentity::Current().userID();
    bool playedToday = false;
    for (const WeeklyChallengeHighscoreData& entry : EntriesOfWeekday(*weekly->weeklyChallengeHighscore, today))
        playedToday = playedToday || entry.userid == userID;
    // The service's board decides whether the day is still open. The range test keeps Sunday, 0,
    // out of this branch, whatever the loop above found.
    if (today >= 1 && today <= 6 && !playedToday) {
        // A new game of the day is played on a day ticket, so that the service can check its
        // score; a saved game of the day goes on with the ticket it was saved with.
        if (!HasSavedWeeklyGame(today)) {
            // CoRequestDayTicket takes no day, so the day is chosen first. PlayWeekly chooses it
            // again, which also covers the path with a saved game.
            weekly->ChooseDay(today);
            co_await weekly->CoRequestDayTicket();
        }
        PlayWeekly(today);
        co_return;
    }
    if (today == 0) {
        co_await weekly->CoGetWeeklyChallengeLeaderboard(weekly->CurrentMonday().ToWeekDateText());
        if (!weekly->weeklyChallengeHighscore) {
            EndStartChallenge();
            co_return;
        }
        bool onWeeklyBoard = false;
        for (const WeeklyChallengeHighscoreData& entry : weekly->weeklyChallengeHighscore->weeklyChallengeHighscoreData)
            onWeeklyBoard = onWeeklyBoard || entry.userid == userID;
        // The board read above predates the update, so the player's result is fetched again after
        // it, unless the panel already shows one.
        if (!onWeeklyBoard) {
            co_await weekly->CoUpdateWeeklyChallengeLeaderboard();
            if (!sundayScoreIsDisplay)
                co_await CoShowSundayResult();
        }
        EndStartChallenge();
        OpenLeaderboard(0, true);
        co_return;
    }
    // Only a weekday whose game is already on the board gets this far, so its day board is opened.
    EndStartChallenge();
    OpenLeaderboard(today, false);
}

void WeeklyChallengeController::PlayWeekly(int weekdayIndex) {
    if (WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance())
        weekly->ChooseDay(weekdayIndex);
    PreferenceStore& store = Preferences::Get();
    store.SetString(prefs::gameMode, "weekly");
    // A failed save is logged and the game scene is loaded all the same.
    if (const Result<void> saved = store.Save(); !saved)
        Log::Error(saved.error());
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kGameScene, LoadManager::kLayer);
    else
        Engine::Get().scenes().LoadScene(kGameScene);
}

void WeeklyChallengeController::DisplayDailyHighscoreForDay(int dayIndex) {
    OpenLeaderboard(dayIndex, false);
}

// Needs panelParent, which OnStart fills in at the latest. Each call builds a new panel and
// leaderboardMenu then refers to that one; weekday 0 is used together with the end-of-week board.
void WeeklyChallengeController::OpenLeaderboard(int weekdayIndex, bool isEndOfWeekLeaderboard) {
    WeeklyChallengeLeaderboardMenuController& menu = WeeklyChallengeLeaderboardMenuController::Build(*panelParent);
    leaderboardMenu = &menu;
    menu.Setup(weekdayIndex, isEndOfWeekLeaderboard);
}

} // namespace tessmoor
