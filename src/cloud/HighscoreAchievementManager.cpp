/*
 * Signs the player in to the games service at start-up and sends scores to its leaderboards,
 * keeping a score that cannot be sent in the player data's queue. OnStart fills the board ids
 * before it starts the start-up coroutine, because a successful sign-in replays the queue and
 * needs them. A score goes through SubmitScore to the service, to a sign-in that then submits
 * again, or to SaveSyncData. Replays pass through SubmitScore too, marked as sync, and their entry
 * stays queued until the service has accepted it. Answers arrive on later frames through Update's
 * polling, so the callbacks test a handle to the manager first.
 */
#include "cloud/HighscoreAchievementManager.h"

#include "cloud/CloudSaveManager.h"
#include "cloud/SignInMenuController.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneManager.h"
#include "shell/LoadManager.h"
#include "weekly/PlayerIdentity.h"

#include <charconv>

namespace tessmoor {

namespace {

void SaveStore() {
    if (Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
}

// Accepts the text only when all of it is one number in the range of int64_t. The test of the end
// position is what refuses trailing characters: "120" gives 120, while "120x" stops after three
// characters and gives nothing. Empty text and an overflowing number give nothing through the
// error code.
std::optional<int64_t> ParseScore(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// These names are also data: they serve as the service's board ids, are stored in the queue and
// are read back by ParseLeaderBoardType. If a name changes, entries already queued under the old
// one can no longer be matched to a board.
std::string_view ToString(LeaderBoardType type) {
    switch (type) {
    case LeaderBoardType::highscoreBestScore: return "highscoreBestScore";
    case LeaderBoardType::highscoreBestGameScore: return "highscoreBestGameScore";
    case LeaderBoardType::highscoreBestCreatureScore: return "highscoreBestCreatureScore";
    case LeaderBoardType::highscoreTasksCompleted: return "highscoreTasksCompleted";
    }
    return "unknown";
}

// Looks for an exact, case-sensitive match among the names ToString gives. A new board must be
// added to kLeaderBoardTypes as well, or its name is not recognised here and its queued scores are
// not replayed.
std::optional<LeaderBoardType> ParseLeaderBoardType(std::string_view name) {
    for (const LeaderBoardType type : HighscoreAchievementManager::kLeaderBoardTypes)
        if (ToString(type) == name)
            return type;
    return std::nullopt;
}

void HighscoreAchievementManager::OnStart() {
    // The boards of the game's own service carry the types' names.
    leaderBoardIDhighscoreBestScore = std::string(ToString(LeaderBoardType::highscoreBestScore));
    leaderBoardIDhighscoreBestGameScore = std::string(ToString(LeaderBoardType::highscoreBestGameScore));
    leaderBoardIDhighscoreBestCreatureScore = std::string(ToString(LeaderBoardType::highscoreBestCreatureScore));
    leaderBoardIDhighscoreTasksCompleted = std::string(ToString(LeaderBoardType::highscoreTasksCompleted));
    Start(CoStartUp());
}

void HighscoreAchievementManager::Update(float) {
    if (GamesService* service = GamesService::Current())
        service->Poll();
}

// Returns a reference to a member, empty until OnStart has run. The last type leaves the switch by
// break so that a path through the function always ends in a return.
const std::string& HighscoreAchievementManager::LeaderBoardId(LeaderBoardType type) const {
    switch (type) {
    case LeaderBoardType::highscoreBestScore: return leaderBoardIDhighscoreBestScore;
    case LeaderBoardType::highscoreBestGameScore: return leaderBoardIDhighscoreBestGameScore;
    case LeaderBoardType::highscoreBestCreatureScore: return leaderBoardIDhighscoreBestCreatureScore;
    case LeaderBoardType::highscoreTasksCompleted: break;
    }
    return leaderBoardIDhighscoreTasksCompleted;
}

bool HighscoreAchievementManager::IsSignedIn() const {
    const GamesService* service = GamesService::Current();
    return service && service->SignedInAccount();
}

// With byPlayer false, autoConnectDisabled keeps its value, so an automatic sign-in does not
// override a choice stored there. The store is saved at once, so that the next start can find the
// flags.
void HighscoreAchievementManager::RememberSignIn(bool byPlayer) {
    PreferenceStore& store = Preferences::Get();
    store.SetBool(prefs::authBefore, true);
    if (byPlayer)
        store.SetBool(prefs::autoConnectDisabled, false);
    SaveStore();
}

// These calls only start their work: the replay's answers come on later frames, so the link and
// the cloud check do not wait for the scores to be accepted.
void HighscoreAchievementManager::PlayerSignedIn() {
    SynchHighscores();
    LinkWeeklyPlayer();
    if (CloudSaveManager* cloud = CloudSaveManager::Instance())
        cloud->OnPlayerConnected();
}

void HighscoreAchievementManager::LinkWeeklyPlayer() {
    GamesService* service = GamesService::Current();
    const PlayerIdentity& player = PlayerIdentity::Current();
    if (!service || player.userID().empty() || player.userSecret().empty())
        return;
    // The id is copied because the callback uses it after this function has returned.
    const std::string id = player.userID();
    service->LinkWeeklyPlayer(id, player.userSecret(), [id](ServiceResult<Unit> linked) {
        if (linked)
            Log::Write("Weekly player " + id + " linked to the account");
        else
            Log::Write("Weekly player not linked: " + linked.error().FullMessage());
    });
}

Co HighscoreAchievementManager::CoStartUp() {
    // The queue lives in the player's data.
    co_await WaitUntil([] {
        const PersistentDataManager* data = PersistentDataManager::Instance();
        return data && data->isInit;
    });
    PreferenceStore& store = Preferences::Get();
    GamesService* service = GamesService::Current();
    if (!store.GetBool(prefs::authBefore, false) || !service)
        co_return;
    // Tested before autoConnectDisabled: that preference stops new automatic sign-ins, but an
    // account that is already signed in still gets its queue replayed.
    if (service->SignedInAccount()) {
        PlayerSignedIn();
        co_return;
    }
    if (store.GetBool(prefs::autoConnectDisabled, false))
        co_return;
    Log::Write("Let's try Silent SignIn first");
    // Two stages: the kept session is tried first, and the dialog follows only when the service
    // answered with a refusal. Either success ends in RememberSignIn(false) and PlayerSignedIn.
    service->SignInSilently([self = Handle<HighscoreAchievementManager>(this)](ServiceResult<AccountData> result) {
        if (!self)
            return;
        if (result) {
            Log::Write("SilentSignIn Succeeded");
            RememberSignIn(false);
            self->PlayerSignedIn();
            return;
        }
        Log::Write("SilentSignIn Failed with code: " + result.error().code);
        if (result.error().code == "no_connection") {
            // Asking the player for a name and password cannot help while the service
            // cannot be reached.
            Log::Write("The games service cannot be reached; no sign-in this time");
            return;
        }
        Log::Write("Starting the default Sign in flow");
        self->SignInInteractively([self](ServiceResult<AccountData> signedIn) {
            if (!self)
                return;
            if (!signedIn) {
                Log::Write("SignIn failed: " + signedIn.error().FullMessage());
                return;
            }
            Log::Write("SignIn Succeeded");
            RememberSignIn(false);
            self->PlayerSignedIn();
        });
    });
}

// Keeps each caller's callback in waitingSignIn_ and lets only the first open the dialog. If three
// scores are submitted while nobody is signed in, the first makes the size 1 and opens it, the
// second and third make it 2 and 3 and return, and the one answer then goes to all three in order.
void HighscoreAchievementManager::SignInInteractively(ServiceCallback<AccountData> done) {
    // Several submissions at once share one dialog.
    waitingSignIn_.push_back(std::move(done));
    if (waitingSignIn_.size() > 1)
        return;
    auto answer = [self = Handle<HighscoreAchievementManager>(this)](ServiceResult<AccountData> result) {
        if (!self)
            return;
        // The list is moved out and emptied before the callbacks run. A callback may ask for a
        // sign-in again, and it must find an empty list to open a new dialog, without changing the
        // vector being walked.
        std::vector<ServiceCallback<AccountData>> waiting = std::move(self->waitingSignIn_);
        self->waitingSignIn_.clear();
        for (auto& callback : waiting)
            callback(result);
    };
    if (interactiveSignIn)
        interactiveSignIn(std::move(answer));
    else
        Start(CoOpenSignIn(std::move(answer)));
}

Co HighscoreAchievementManager::CoOpenSignIn(ServiceCallback<AccountData> answer) {
    // The dialog belongs to a scene that stays: not the splash, not while another loads.
    SceneManager& scenes = Engine::Get().scenes();
    // The active scene is read again after each half-second wait, since it can change meanwhile;
    // both conditions must hold in the same round.
    while (scenes.ActiveSceneName() == kSplashScene || !LoadManager::SceneSettled(scenes.ActiveSceneName()))
        co_await Wait(0.5f);
    SignInMenuController::Open(std::move(answer));
}

// When signed in, submits at once. Otherwise it either queues the score or signs in and calls
// itself again, which then takes the first branch if the account is still there. The sign-in
// dialog is considered only for a player who has signed in before and has not disabled automatic
// connection.
void HighscoreAchievementManager::SubmitScore(int64_t score, LeaderBoardType leaderBoardType, bool isSync) {
    GamesService* service = GamesService::Current();
    if (service && service->SignedInAccount()) {
        service->SubmitScore(
            LeaderBoardId(leaderBoardType), score,
            [self = Handle<HighscoreAchievementManager>(this), score, leaderBoardType,
             isSync](ServiceResult<SubmittedScoreData> result) {
                if (!self)
                    return;
                if (!result) {
                    Log::Write("Score Report failed! Code: " + result.error().code +
                               " Message: " + result.error().message);
                    // A replayed score is still in the queue at this point, so only a first
                    // submission has to be stored.
                    if (!isSync)
                        self->SaveSyncData(score, leaderBoardType);
                    return;
                }
                Log::Write("Score " + std::to_string(score) + " reported to " + std::string(ToString(leaderBoardType)));
                if (!isSync)
                    return;
                PersistentDataManager* data = PersistentDataManager::Instance();
                if (!data)
                    return;
                // A higher score queued while this one was on its way stays for the next replay.
                auto& queue = data->generalSaveData.highscoreSynchData;
                // Finds the entry that this success settles. If 500 was being replayed and 700 was
                // queued meanwhile, 700 <= 500 is false and the entry stays; an entry of 500 or
                // less is removed. An entry of this board whose number cannot be read is removed
                // too.
                const auto it = std::find_if(queue.begin(), queue.end(), [&](const HighscoreSynchData& entry) {
                    const std::optional<int64_t> waiting = ParseScore(entry.score);
                    return entry.leaderBoardType == ToString(leaderBoardType) && (!waiting || *waiting <= score);
                });
                if (it != queue.end()) {
                    queue.erase(it);
                    data->Save();
                }
            });
        return;
    }
    const PreferenceStore& store = Preferences::Get();
    if (!service || !store.GetBool(prefs::authBefore, false) || store.GetBool(prefs::autoConnectDisabled, false)) {
        SaveSyncData(score, leaderBoardType);
        return;
    }
    SignInInteractively([self = Handle<HighscoreAchievementManager>(this), score, leaderBoardType,
                         isSync](ServiceResult<AccountData> result) {
        if (!self)
            return;
        if (!result) {
            Log::Write("SignIn failed: " + result.error().FullMessage());
            self->SaveSyncData(score, leaderBoardType);
            return;
        }
        RememberSignIn(false);
        self->SubmitScore(score, leaderBoardType, isSync);
    });
}

void HighscoreAchievementManager::SaveSyncData(int64_t score, LeaderBoardType leaderBoardType) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data) {
        Log::Error("No player data: the score " + std::to_string(score) + " cannot wait for the games service");
        return;
    }
    auto& queue = data->generalSaveData.highscoreSynchData;
    HighscoreSynchData entry{std::string(ToString(leaderBoardType)), std::to_string(score)};
    const auto it = std::find_if(queue.begin(), queue.end(), [&](const HighscoreSynchData& e) {
        return e.leaderBoardType == entry.leaderBoardType;
    });
    if (it == queue.end()) {
        queue.push_back(std::move(entry));
    } else {
        // Scores are stored as text but compared as numbers, since as text "900" would rank above
        // "1000". With 700 waiting, 500 or another 700 changes nothing, while 900 takes its place;
        // an unreadable entry is replaced by whatever comes.
        const std::optional<int64_t> waiting = ParseScore(it->score);
        if (waiting && *waiting >= score)
            return; // the better score keeps its place
        *it = std::move(entry);
    }
    Log::Write("Score " + std::to_string(score) + " of " + std::string(ToString(leaderBoardType)) +
               " waits for the games service");
    data->Save();
}

// Must run after a sign-in to be of use as a replay: SubmitScore with nobody signed in leads back
// to the dialog or the queue. An entry with an unknown board or an unreadable number is logged and
// skipped, and the others still go out.
void HighscoreAchievementManager::SynchHighscores() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || data->generalSaveData.highscoreSynchData.empty())
        return;
    // The entries leave the queue as their submissions succeed: go over a copy.
    const std::vector<HighscoreSynchData> queue = data->generalSaveData.highscoreSynchData;
    for (const HighscoreSynchData& entry : queue) {
        const std::optional<LeaderBoardType> type = ParseLeaderBoardType(entry.leaderBoardType);
        const std::optional<int64_t> score = ParseScore(entry.score);
        if (!type || !score) {
            Log::Error("A waiting score cannot be read and stays where it is: " + entry.leaderBoardType + " " +
                       entry.score);
            continue;
        }
        SubmitScore(*score, *type, true);
    }
}

} // namespace tessmoor
