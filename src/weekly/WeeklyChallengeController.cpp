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

constexpr float kColumnWidth = 190;
constexpr float kSlotY = 40;
constexpr float kDayArrowDrop = 171;
constexpr int kOverlayLayer = 350;

float ColumnX(int column) {
    return (static_cast<float>(column) - 3.0f) * kColumnWidth;
}

std::string T(const char* term) {
    return Localization::Get(term);
}

// A saved weekly game of that day waits to be continued.
bool HasSavedWeeklyGame(int weekdayIndex) {
    const std::string text = GameSaveManager::StoredText();
    if (text.empty())
        return false;
    const Result<GameState> record = ReadGameState(text);
    return record && record.value().gameMode == GameMode::weekly && record.value().weekDayIndex == weekdayIndex;
}

} // namespace

WeeklyChallengeController& WeeklyChallengeController::Build(Node& container) {
    Node& root = container.CreateChild("WeeklyChallenge");
    Node& frame = look::Panel(root, "Frame", {0, 20}, {1420, 760}, kLayer);
    auto& panel = root.AddComponent<WeeklyChallengeController>();
    panel.internetUtility = &root.AddComponent<InternetUtility>();
    panel.headlineText = &look::Text(frame, "HeadlineText", {0, 310}, {1300, 80}, 54, kLayer + 1);
    panel.statusText = &look::Text(frame, "StatusText", {0, 240}, {1300, 70}, 34, kLayer + 1);
    panel.scoreText = &look::Text(frame, "ScoreText", {-560, 250}, {240, 50}, 30, kLayer + 1, TextAlign::Left);
    for (int d = 0; d < 6; ++d) {
        const std::string n = std::to_string(d + 1);
        const float x = ColumnX(d);
        panel.dayTexts[static_cast<std::size_t>(d)] =
            &look::Text(frame, "DayText" + n, {x, 160}, {180, 60}, 38, kLayer + 1);
        Node& place = frame.CreateChild("AverageSlot" + n);
        place.localPosition = {x, kSlotY};
        panel.averageSlots[static_cast<std::size_t>(d)] = &place;
        Node& slot = look::Panel(place, "ScoreSlot", {}, {170, 110}, kLayer + 1, "panelLight");
        panel.scoreTexts[static_cast<std::size_t>(d)] =
            &look::Text(slot, "ScoreText", {}, {150, 90}, 48, kLayer + 2);
        auto button = look::MakeButton(frame, "DailyHighscoreButton" + n, {x, -60}, {170, 80}, kLayer + 1,
                                       look::kMenuButtonTag,
                                       [&panel, d] { panel.DisplayDailyHighscoreForDay(d + 1); }, 30);
        button.label->drawable.text = "\xE2\x98\xB0"; // ☰, the board's mark
        panel.dailyHighscoreButtons[static_cast<std::size_t>(d)] = button.node;
    }
    Node& sunday = frame.CreateChild("HighscoreSlot");
    sunday.localPosition = {ColumnX(6), kSlotY};
    panel.highscoreSlot = &sunday;
    look::Text(frame, "SundayText", {ColumnX(6), 160}, {180, 60}, 38, kLayer + 1).drawable.text = "\xE2\x88\x91";
    Node& total = look::Panel(sunday, "TotalSlot", {}, {170, 110}, kLayer + 1, "panelLight");
    panel.totalScoreText = &look::Text(total, "TotalScoreText", {}, {150, 90}, 48, kLayer + 2, TextAlign::Center,
                                       look::kOwnLine);
    panel.dayArrow = &look::Text(frame, "DayArrow", {}, {120, 80}, 64, kLayer + 2, TextAlign::Center, look::kOwnLine);
    panel.dayArrow->drawable.text = "\xE2\x96\xB2"; // ▲
    panel.dayArrow->SetActive(false);
    auto play = look::MakeButton(frame, "WeeklyButton", {0, -260}, {640, 150}, kLayer + 1, look::kMenuButtonTag,
                                 [&panel] { panel.StartChallenge(); }, 44);
    panel.dailyButtonText = play.label;
    return panel;
}

void WeeklyChallengeController::OnStart() {
    if (panelParent == nullptr)
        panelParent = &Engine::Get().scenes().SceneRoot();
    if (WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance())
        if (weekly->internetUtility == nullptr)
            weekly->internetUtility = internetUtility;
    Start(CoStart());
}

void WeeklyChallengeController::OnApplicationPause(bool paused) {
    if (!paused)
        Start(CoStart());
}

int WeeklyChallengeController::Today() const {
    return internetUtility->currentDate.weekday;
}

void WeeklyChallengeController::SetStatus(const std::string& term) {
    statusText->SetActive(!term.empty());
    if (term.empty())
        statusText->drawable.text.clear();
    else
        LocalizedText::Show(*statusText, term);
}

Co WeeklyChallengeController::CoStart() {
    const int run = ++startRun_;
    shown_ = false;
    sundayScoreIsDisplay = false;
    for (int d = 0; d < 6; ++d) {
        LocalizedText::Show(*dayTexts[static_cast<std::size_t>(d)], std::string("challenge.") + kWeekdayTerms[d]);
        scoreTexts[static_cast<std::size_t>(d)]->Parent()->SetActive(false);
        dailyHighscoreButtons[static_cast<std::size_t>(d)]->SetActive(false);
    }
    totalScoreText->Parent()->SetActive(false);
    dayArrow->SetActive(false);
    LocalizedText::Show(*scoreText, "challenge.score");
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    std::string date;
    if (weekly != nullptr && weekly->weeklyChallengeData().wasGenerated)
        date = " (" + look::ShortDate(weekly->weeklyChallengeData().currentMonday) + ")";
    LocalizedText::Show(*headlineText, [date] { return T("challenge.headline") + date; });
    LocalizedText::Show(*dailyButtonText, [] { return T("challenge.headline") + "\n" + T("button.play"); });
    SetStatus("challenge.waiting");

    internetUtility->isRequestingDate = true;
    co_await internetUtility->CoRequestDate();
    if (run != startRun_)
        co_return;
    if (!internetUtility->requestingDatehasSucceeded || weekly == nullptr) {
        SetStatus("challenge.noservice");
        co_return;
    }
    const int today = Today();
    Node* todayPlace = today == 0 ? highscoreSlot : averageSlots[static_cast<std::size_t>(today - 1)];
    dayArrow->localPosition = todayPlace->localPosition - Vec3{0, kDayArrowDrop, 0};
    dayArrow->SetActive(true);

    // The week's own check decides the week; until it has, nothing of it is shown.
    co_await WaitUntil([weekly, this, run] {
        if (!weekly->isInit && weekly->firstCheckDone && run == startRun_)
            SetStatus("challenge.noservice");
        return weekly->isInit || run != startRun_;
    });
    if (run != startRun_)
        co_return;
    SetStatus("");
    LocalizedText::Show(*headlineText, [date = look::ShortDate(weekly->weeklyChallengeData().currentMonday)] {
        return T("challenge.headline") + " (" + date + ")";
    });
    if ((weekly->WeekdayIndex() == today && !HasSavedWeeklyGame(today)) || today == 0)
        LocalizedText::Show(*dailyButtonText, [] { return T("challenge.headline") + "\n" + T("button.leaderboard"); });

    co_await weekly->CoGetWeeklyChallengeDailyLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    if (run != startRun_ || !weekly->weeklyChallengeHighscore)
        co_return;
    const WeeklyChallengeHighscore board = *weekly->weeklyChallengeHighscore;
    const std::string userID = PlayerIdentity::Current().userID();
    for (int d = 1; d <= 6; ++d) {
        const auto i = static_cast<std::size_t>(d - 1);
        bool own = false;
        for (const WeeklyChallengeHighscoreData& entry : EntriesOfWeekday(board, d)) {
            if (!userID.empty() && entry.userid == userID) {
                scoreTexts[i]->drawable.text = std::to_string(ScoreOf(entry));
                own = true;
            }
        }
        if (!own && (d < today || today == 0))
            scoreTexts[i]->drawable.text = "0";
        const bool shown = own || d < today || today == 0;
        scoreTexts[i]->Parent()->SetActive(shown);
        dailyHighscoreButtons[i]->SetActive(shown);
    }
    if (today == 0)
        co_await CoShowSundayResult();
    if (run == startRun_)
        shown_ = true;
}

Co WeeklyChallengeController::CoShowSundayResult() {
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
    co_await weekly->CoGetWeeklyChallengeLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    if (!weekly->weeklyChallengeHighscore)
        co_return;
    const std::string userID = PlayerIdentity::Current().userID();
    for (const WeeklyChallengeHighscoreData& entry : weekly->weeklyChallengeHighscore->weeklyChallengeHighscoreData) {
        if (!userID.empty() && entry.userid == userID) {
            sundayScoreIsDisplay = true;
            totalScoreText->drawable.text = std::to_string(ScoreOf(entry));
            totalScoreText->Parent()->SetActive(true);
            break;
        }
    }
}

void WeeklyChallengeController::ShowWaitOverlay(bool shown) {
    if (waitOverlay) {
        waitOverlay(shown);
        return;
    }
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
    if (starting_)
        return;
    starting_ = true;
    UIUtility::ToggleButtons(false, look::kMenuButtonTag);
    ShowWaitOverlay(true);
    Start(CoStartChallenge());
}

void WeeklyChallengeController::EndStartChallenge() {
    ShowWaitOverlay(false);
    UIUtility::ToggleButtons(true, look::kMenuButtonTag);
    starting_ = false;
}

Co WeeklyChallengeController::CoStartChallenge() {
    WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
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
    if (weekly == nullptr || !internetUtility->requestingDatehasSucceeded || !weekly->isInit) {
        SetStatus("challenge.noservice");
        EndStartChallenge();
        co_return;
    }
    const int today = Today();
    co_await weekly->CoGetWeeklyChallengeDailyLeaderboard(weekly->CurrentMonday().ToWeekDateText());
    if (!weekly->weeklyChallengeHighscore) {
        EndStartChallenge();
        co_return;
    }
    const std::string userID = PlayerIdentity::Current().userID();
    bool playedToday = false;
    for (const WeeklyChallengeHighscoreData& entry : EntriesOfWeekday(*weekly->weeklyChallengeHighscore, today))
        playedToday = playedToday || entry.userid == userID;
    if (today >= 1 && today <= 6 && !playedToday) {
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
        if (!onWeeklyBoard) {
            co_await weekly->CoUpdateWeeklyChallengeLeaderboard();
            if (!sundayScoreIsDisplay)
                co_await CoShowSundayResult();
        }
        EndStartChallenge();
        OpenLeaderboard(0, true);
        co_return;
    }
    EndStartChallenge();
    OpenLeaderboard(today, false);
}

void WeeklyChallengeController::PlayWeekly(int weekdayIndex) {
    if (WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance())
        weekly->ChooseDay(weekdayIndex);
    PreferenceStore& store = Preferences::Get();
    store.SetString(prefs::gameMode, "weekly");
    if (const Result<void> saved = store.Save(); !saved)
        Log::Error(saved.error());
    if (loadScene)
        loadScene(kGameScene);
    else
        Engine::Get().scenes().LoadScene(kGameScene);
}

void WeeklyChallengeController::DisplayDailyHighscoreForDay(int dayIndex) {
    OpenLeaderboard(dayIndex, false);
}

void WeeklyChallengeController::OpenLeaderboard(int weekdayIndex, bool isEndOfWeekLeaderboard) {
    WeeklyChallengeLeaderboardMenuController& menu = WeeklyChallengeLeaderboardMenuController::Build(*panelParent);
    leaderboardMenu = &menu;
    menu.Setup(weekdayIndex, isEndOfWeekLeaderboard);
}

} // namespace tessmoor
