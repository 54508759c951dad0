/*
 * Builds and runs the leaderboard menu: it signs the player in if needed, loads one board's top
 * scores into a scrolling list and then asks for the player's own rank. Display shows the panel
 * and starts Init, which ends in a message or in the request for the first board. Three pieces of
 * state steer the loading: the board chosen last, the board being loaded, and
 * canRequestHighscores, which lets one top-score load run at a time. Answers come on later frames,
 * so each callback checks that the menu still exists and, for scores, that the answer still
 * belongs to the chosen board.
 */
#include "cloud/HighscoreMenuController.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/LocalizedText.h"
#include "ui/ScrollView.h"
#include "ui/Widgets.h"

namespace tessmoor {

namespace {
// Lines are placed by their centres, so the view starts half a line above kListTop, at 290 + 39 =
// 329. Down to -700 that leaves 1029 units, room for 13 whole lines of 78.
constexpr float kLineHeight = 78;
constexpr float kListTop = 290;
constexpr float kListBottom = -700;
} // namespace

// Each name forms the end of a text key: DisplayErrorText shows "error." plus the name, so
// nointernet becomes "error.nointernet". A renamed entry needs its text renamed with it. The name
// "empty" is not looked up there, as that type hides the text.
std::string_view ToString(HighscoreMenuController::ErrorType type) {
    using E = HighscoreMenuController::ErrorType;
    switch (type) {
    case E::loading: return "loading";
    case E::authFailed: return "authFailed";
    case E::authFailediOS: return "authFailediOS";
    case E::highscoreempty: return "highscoreempty";
    case E::nointernet: return "nointernet";
    case E::leaderboardLoadFail: return "leaderboardLoadFail";
    case E::empty: return "empty";
    }
    return "empty";
}

std::string HighscoreMenuController::RankText(int32_t rank) { return std::to_string(rank) + "."; }

// Creates the whole panel and stores the nodes in the component's fields. The other methods use
// these pointers without testing them, so a menu has to come from here or have the same fields
// set.
HighscoreMenuController& HighscoreMenuController::Build(Node& parent) {
    const int L = kLayer;
    Node& panel = widgets::Panel(parent, kPanelName, {1240, 1900}, L);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    HighscoreMenuController& menu = panel.AddComponent<HighscoreMenuController>();
    menu.canvas = &panel;
    menu.headlineText = &widgets::TermText(panel, "headline", {0, 830}, 84, "button.leaderboard", L + 3, {900, 120});
    widgets::IconButton(
        panel, "closeButton", {500, 830}, "closeIcon", [&menu] { menu.Close(); }, L + 3, 120);

    widgets::ButtonLook look;
    look.size = {540, 120};
    look.fontSize = 46;
    look.sprite = "menuButtonGrey";
    struct TypeButton {
        LeaderBoardType type;
        const char* name;
        const char* term;
        Vec3 at;
        // Points at the menu field that receives the button's label, so that one loop can fill the
        // four fields TypeButtonText later reads.
        Node** text;
    };
    const TypeButton buttons[] = {
        {LeaderBoardType::highscoreBestScore,
         "bestScoreButton",
         "button.bestscore",
         {-285, 680},
         &menu.bestScoreButtonText},
        {LeaderBoardType::highscoreBestGameScore,
         "bestGameButton",
         "button.bestgame",
         {285, 680},
         &menu.bestGameButtonText},
        {LeaderBoardType::highscoreBestCreatureScore,
         "bestCreatureButton",
         "button.bestgod",
         {-285, 540},
         &menu.bestCreatureButtonText},
        {LeaderBoardType::highscoreTasksCompleted,
         "taskCompletedButton",
         "button.tasksCompleted",
         {285, 540},
         &menu.taskCompletedButtonText},
    };
    for (const TypeButton& b : buttons) {
        // The click handler holds its own copy of the name, because the buttons table is gone once
        // Build returns.
        const std::string typeName(ToString(b.type));
        Node& button = widgets::LabelButton(
            panel, b.name, b.at, b.term, [&menu, typeName] { menu.RequestHighscore(typeName); }, L + 3, look);
        *b.text = &widgets::Label(button);
        (*b.text)->color = menu.buttonTextInactive;
    }
    menu.playerRankText = &widgets::Text(panel, "playerRankText", {0, 410}, 48, "", L + 3, {1100, 90});
    menu.playerRankText->color = widgets::kTextSoft;
    menu.errorText = &widgets::TermText(panel, "errorText", {0, 100}, 52, "error.loading", L + 3, {1050, 200});

    Node& list = panel.CreateChild("scrollUI");
    menu.scrollUI = &list.AddComponent<ScrollView>();
    menu.scrollUI->content = &list.CreateChild("content");
    menu.scrollUI->viewLeft = -580;
    menu.scrollUI->viewRight = 580;
    menu.scrollUI->viewTop = kListTop + kLineHeight / 2;
    menu.scrollUI->viewBottom = kListBottom;
    menu.scrollUI->rowHalfHeight = kLineHeight / 2;
    return menu;
}

Node& HighscoreMenuController::TypeButtonText(LeaderBoardType type) const {
    switch (type) {
    case LeaderBoardType::highscoreBestScore: return *bestScoreButtonText;
    case LeaderBoardType::highscoreBestGameScore: return *bestGameButtonText;
    case LeaderBoardType::highscoreBestCreatureScore: return *bestCreatureButtonText;
    case LeaderBoardType::highscoreTasksCompleted: break;
    }
    return *taskCompletedButtonText;
}

void HighscoreMenuController::Display() {
    node().SetName(kPanelName);
    node().localPosition = {0, UIUtility::kMenuParkedY, 0};
    LocalizedText::Show(*headlineText, "button.leaderboard");
    // The loading text comes before Init, since Init can fail at once and put its own error there;
    // the other way round, "loading" would cover that error.
    DisplayErrorText(ErrorType::loading);
    Init();
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

// Tries the cheapest way first: the account already signed in, then the kept session, then the
// dialog. Unlike the start-up sign-in it does not look at autoConnectDisabled, and a success here
// clears it, because opening this menu counts as the player's own choice.
void HighscoreMenuController::Init() {
    HighscoreAchievementManager* games = HighscoreAchievementManager::Instance();
    GamesService* service = GamesService::Current();
    if (!games || !service) {
        DisplayErrorText(ErrorType::nointernet);
        return;
    }
    if (service->SignedInAccount()) {
        SignedIn();
        return;
    }
    service->SignInSilently([self = Handle<HighscoreMenuController>(this)](ServiceResult<AccountData> silent) {
        if (!self)
            return;
        if (silent) {
            HighscoreAchievementManager::RememberSignIn(true);
            if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance())
                games->PlayerSignedIn();
            self->SignedIn();
            return;
        }
        Log::Write("SilentSignIn Failed with code: " + silent.error().code);
        // Without a connection the dialog is skipped, as a name and password could not be checked
        // either.
        if (silent.error().code == "no_connection") {
            self->DisplayErrorText(ErrorType::nointernet);
            return;
        }
        HighscoreAchievementManager* games = HighscoreAchievementManager::Instance();
        if (!games)
            return;
        games->SignInInteractively([self](ServiceResult<AccountData> signedIn) {
            if (!self)
                return;
            if (!signedIn) {
                Log::Write("SignIn failed: " + signedIn.error().FullMessage());
                self->DisplayErrorText(ErrorType::authFailed);
                return;
            }
            HighscoreAchievementManager::RememberSignIn(true);
            if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance())
                games->PlayerSignedIn();
            self->SignedIn();
        });
    });
}

void HighscoreMenuController::SignedIn() { RequestHighscore(ToString(LeaderBoardType::highscoreBestScore)); }

// An unknown name is ignored and leaves the current board as it is. A known one is recorded as the
// chosen board even while a load is running, and that record is how the running load learns of the
// change. If best game is tapped while best score loads, this call returns early, and the callback
// then finds the two types different and loads best game.
void HighscoreMenuController::RequestHighscore(std::string_view leaderBoardTypeString) {
    const std::optional<LeaderBoardType> type = ParseLeaderBoardType(leaderBoardTypeString);
    if (!type)
        return;
    activeLeaderBoardType = *type;
    // The load under way goes on; when it ends, the board chosen last is loaded.
    if (!canRequestHighscores)
        return;
    // The pointers are dropped together with the nodes, so that nothing destroys a line twice; the
    // emptied list also makes the names of the new lines start at "line1" again.
    for (Node* item : resultItems)
        item->Destroy();
    resultItems.clear();
    for (const LeaderBoardType t : HighscoreAchievementManager::kLeaderBoardTypes)
        TypeButtonText(t).color = buttonTextInactive;
    DisplayErrorText(ErrorType::loading);
    playerRankText->drawable.text.clear();
    // Closed before the request goes out, because RequestHighscores may open it again at once when
    // there is no service.
    canRequestHighscores = false;
    TypeButtonText(*type).color = buttonTextActive;
    const HighscoreAchievementManager* games = HighscoreAchievementManager::Instance();
    // Without the manager the type's name is used, which is the same text OnStart stores as the
    // board's id.
    selectedLeaderBoardID = games ? games->LeaderBoardId(*type) : std::string(ToString(*type));
    loadingType_ = *type;
    RequestHighscores(selectedLeaderBoardID, LeaderBoardReach::global);
}

void HighscoreMenuController::RequestHighscores(const std::string& selectedleaderBoardID, LeaderBoardReach) {
    GamesService* service = GamesService::Current();
    if (!service) {
        canRequestHighscores = true;
        DisplayErrorText(ErrorType::nointernet);
        return;
    }
    service->LoadTopScores(selectedleaderBoardID, kTopScores,
                           [self = Handle<HighscoreMenuController>(this),
                            id = selectedleaderBoardID](ServiceResult<LeaderboardPageData> page) {
                               if (!self)
                                   return;
                               // Must be set before the comparison below: RequestHighscore returns
                               // early while it is false, and the board chosen meanwhile would not
                               // be loaded. The comparison in turn comes before the error check,
                               // so a failure of a board no longer wanted is not shown.
                               self->canRequestHighscores = true;
                               if (self->activeLeaderBoardType != self->loadingType_) {
                                   // Another board was chosen meanwhile: load that one.
                                   self->RequestHighscore(ToString(self->activeLeaderBoardType));
                                   return;
                               }
                               if (!page) {
                                   Log::Write("Failed to Load Top Scores " + page.error().FullMessage());
                                   self->DisplayErrorText(page.error().code == "no_connection"
                                                              ? ErrorType::nointernet
                                                              : ErrorType::leaderboardLoadFail);
                                   return;
                               }
                               self->currentScores = std::move(page.value().entries);
                               self->DisplayHighscore();
                               self->RequestAroundMe(id);
                           });
}

// Runs after the list is filled, so a failure here costs only the rank line and leaves the top
// scores on screen.
void HighscoreMenuController::RequestAroundMe(const std::string& id) {
    GamesService* service = GamesService::Current();
    if (!service || !service->SignedInAccount()) {
        LocalizedText::Show(*playerRankText, "highscore.signInForRank");
        return;
    }
    service->LoadScoresAroundMe(
        id, kAroundMeSpan, [self = Handle<HighscoreMenuController>(this), id](ServiceResult<LeaderboardPageData> page) {
            // Drops an answer that came too late. The id test catches a switch to another board;
            // the flag catches a new load of the same board, which will ask for the rank again
            // itself.
            if (!self || self->selectedLeaderBoardID != id || !self->canRequestHighscores)
                return;
            if (!page) {
                self->playerRankText->drawable.text.clear();
                return;
            }
            // A missing rank or score means the player has no result on this board, which is an
            // ordinary answer and gets its own text.
            if (!page.value().rank || !page.value().score) {
                LocalizedText::Show(*self->playerRankText, "error.noscore");
                return;
            }
            const int32_t rank = *page.value().rank;
            const int64_t score = *page.value().score;
            // The function captures copies of the two numbers, since the page ends with this
            // callback. Rank 12 and score 3400 read as the localized label followed by ": 12.
            // 3400".
            LocalizedText::Show(*self->playerRankText, [rank, score] {
                return Localization::Get("highscore.yourRank") + ": " + RankText(rank) + "  " + std::to_string(score);
            });
        });
}

void HighscoreMenuController::DisplayErrorText(ErrorType type) {
    if (type == ErrorType::empty) {
        errorText->SetActive(false);
        return;
    }
    errorText->SetActive(true);
    LocalizedText::Show(*errorText, "error." + std::string(ToString(type)));
}

// Adds lines to the list without removing old ones, so resultItems must be empty on entry;
// RequestHighscore sees to that. An empty board shows a message in place of the list.
void HighscoreMenuController::DisplayHighscore() {
    if (currentScores.empty()) {
        DisplayErrorText(ErrorType::highscoreempty);
        canRequestHighscores = true;
        return;
    }
    DisplayErrorText(ErrorType::empty);
    const int L = kLayer;
    // The first line sits at 290 and each next one 78 lower: 290, 212, 134.
    float y = kListTop;
    for (const LeaderboardEntryData& entry : currentScores) {
        Node& line = scrollUI->content->CreateChild("line" + std::to_string(resultItems.size() + 1));
        line.localPosition = {0, y, 0};
        widgets::Text(line, "rankText", {-450, 0}, 46, RankText(entry.rank), L + 3, {160, 70}).color =
            widgets::kTextSoft;
        widgets::Text(line, "scoreText", {-230, 0}, 46, std::to_string(entry.score), L + 3, {260, 70});
        // The name is fitted to 640, the width of its own box, at the same font size of 46, so the
        // three numbers have to change together.
        Node& name = widgets::Text(line, "nameText", {220, 0}, 46, widgets::FitToWidth(entry.name, 46, 640), L + 3,
                                   {640, 70});
        name.drawable.align = TextAlign::Left;
        resultItems.push_back(&line);
        y -= kLineHeight;
    }
    // Ten entries give a height of 780. The height is set before the scroll position, and the
    // position goes back to 0 so that a new board starts at its first line even if the last one
    // was scrolled down.
    scrollUI->contentHeight = kLineHeight * static_cast<float>(currentScores.size());
    scrollUI->SetScrollPosition(0);
    canRequestHighscores = true;
}

void HighscoreMenuController::Close() {
    // A second tap on the close button while the panel is moving away does nothing, so the closing
    // animation is started once.
    if (closing_)
        return;
    closing_ = true;
    MarkClosing();
    for (Node* item : resultItems)
        item->Destroy();
    resultItems.clear();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
