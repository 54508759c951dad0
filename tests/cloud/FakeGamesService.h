/*
 * Each request packs its arguments and callback into a closure and queues it, and Poll runs the
 * queue, so no callback runs inside the call that asked. The counters go up at the call, while the
 * switches and the stored state are read when the answer runs, so a test can change them in
 * between. Sign-ins set the account that score submissions and player links require. Saved games
 * are guarded by a version that an open hands out and a commit must bring back.
 */
#pragma once
// A games service in memory, for the managers' tests: accounts, the best score per board and
// one saved game per name with versions, answering on the next Poll like the real one.
// Switches make it unreachable or refuse chosen operations, and it counts what was asked.
#include "cloud/GamesService.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessmoor::test {

class FakeGamesService final : public GamesService {
public:
    // The service's side.
    std::map<std::string, std::string> passwords; // name -> password
    std::map<std::string, int64_t> best;          // board -> the signed-in player's best
    std::map<std::string, SavedGameData> saved;   // name -> the stored saved game
    // Read when an answer runs, not when the request is made. SignOut and LinkWeeklyPlayer do not
    // look at it and answer as if connected.
    bool reachable = true;
    bool keepsSession = false; // a silent sign-in finds a session
    std::string sessionName = "ada";
    std::set<std::string> refusedBoards; // submissions to these fail
    bool refuseCommits = false;
    // SignIn alone reads this, after reachability and before the password, so even right
    // credentials get this error while it is set.
    std::optional<ServiceError> signInRefusal; // every sign-in is refused so

    // What was asked.
    int submissions = 0;
    int opens = 0;
    int commits = 0;
    std::vector<std::string> submitted; // "board=score"

    std::optional<AccountData> account;

    std::optional<AccountData> SignedInAccount() const override { return account; }

    void SignInSilently(ServiceCallback<AccountData> done) override {
        Later([this, done] {
            if (!reachable)
                return done(Offline());
            if (!keepsSession)
                return done(ServiceError{0, "no_session", "no session", 0});
            account = AccountData{1, sessionName};
            done(*account);
        });
    }
    void SignIn(const std::string& name, const std::string& password, ServiceCallback<AccountData> done) override {
        // The count is copied at the call. If CancelSignIn runs before the answer, the copy is
        // behind (say 0 against 1) and the player stays signed out even with the right password.
        Later([this, name, password, done, run = signInRun] {
            if (run != signInRun)
                return done(ServiceError{0, "cancelled", "given up", 0});
            if (!reachable)
                return done(Offline());
            if (signInRefusal)
                return done(*signInRefusal);
            const auto it = passwords.find(name);
            if (it == passwords.end() || it->second != password)
                return done(ServiceError{401, "wrong_credentials", "wrong name or password", 0});
            account = AccountData{1, name};
            done(*account);
        });
    }
    void CreateAccount(const std::string& name, const std::string& password,
                       ServiceCallback<AccountData> done) override {
        Later([this, name, password, done, run = signInRun] {
            if (!reachable)
                return done(Offline());
            // A creation given up on still leaves the name registered, yet sets no account: a
            // later SignIn with that name and password can succeed.
            if (run != signInRun) {
                passwords[name] = password;
                return done(ServiceError{0, "cancelled", "given up", 0});
            }
            if (passwords.count(name))
                return done(ServiceError{409, "name_taken", "taken", 0});
            passwords[name] = password;
            account = AccountData{1, name};
            done(*account);
        });
    }
    // Removes nothing from the queue: sign-ins already waiting still call back but no longer sign
    // anyone in, and those made afterwards carry the new count and are unaffected.
    void CancelSignIn() override { ++signInRun; }
    int signInRun = 0; // sign-ins answered under an older count were given up
    void SignOut(ServiceCallback<Unit> done) override {
        Later([this, done] {
            account.reset();
            done(Unit{});
        });
    }

    void LinkWeeklyPlayer(const std::string& playerId, const std::string&, ServiceCallback<Unit> done) override {
        Later([this, playerId, done] {
            if (!account)
                return done(ServiceError{401, "unauthorized", "not signed in", 0});
            linkedPlayer = playerId;
            done(Unit{});
        });
    }
    std::string linkedPlayer;

    void SubmitScore(const std::string& id, int64_t score, ServiceCallback<SubmittedScoreData> done) override {
        ++submissions;
        Later([this, id, score, done] {
            if (!reachable)
                return done(Offline());
            if (!account)
                return done(ServiceError{401, "unauthorized", "not signed in", 0});
            if (refusedBoards.count(id))
                return done(ServiceError{503, "busy", "busy", 0});
            submitted.push_back(id + "=" + std::to_string(score));
            // Indexing a board without an entry starts it at 0. With 120 stored, a submission of
            // 80 leaves 120, and the answer reports 120 rather than the score sent.
            best[id] = std::max(best[id], score);
            done(SubmittedScoreData{best[id], 1});
        });
    }
    void LoadTopScores(const std::string& id, int, ServiceCallback<LeaderboardPageData> done) override {
        Later([this, id, done] {
            if (!reachable)
                return done(Offline());
            LeaderboardPageData page;
            page.board = id;
            if (best.count(id))
                page.entries.push_back({1, sessionName, best[id]});
            done(page);
        });
    }
    void LoadScoresAroundMe(const std::string& id, int, ServiceCallback<LeaderboardPageData> done) override {
        LoadTopScores(id, 1, std::move(done));
    }

    void ListSavedGames(ServiceCallback<std::vector<SavedGameMetadata>> done) override {
        Later([this, done] {
            if (!reachable)
                return done(Offline());
            std::vector<SavedGameMetadata> list;
            for (const auto& [name, game] : saved)
                list.push_back(game.metadata);
            done(list);
        });
    }
    void OpenSavedGame(const std::string& name, bool createIfMissing, ServiceCallback<SavedGameData> done) override {
        ++opens;
        Later([this, name, createIfMissing, done] {
            if (!reachable)
                return done(Offline());
            if (const auto it = saved.find(name); it != saved.end())
                return done(it->second);
            if (!createIfMissing)
                return done(ServiceError{404, "not_found", "no such saved game", 0});
            SavedGameData fresh;
            // The new game is handed out but not stored: it enters saved only with its first
            // commit, so opening alone leaves ListSavedGames unchanged.
            fresh.metadata.name = name;
            done(fresh);
        });
    }
    void CommitAndClose(const SavedGameData& opened, std::string bytes, const SavedGameChange& change,
                        ServiceCallback<SavedGameMetadata> done) override {
        ++commits;
        Later([this, opened, bytes, change, done] {
            if (!reachable)
                return done(Offline());
            const std::string& name = opened.metadata.name;
            const int64_t current = saved.count(name) ? saved[name].metadata.version : 0;
            // Take two opens of version 1 followed by two commits: the first raises the stored
            // version to 2, the second still brings 1 and is refused, so it cannot overwrite the
            // first. A name not stored counts as version 0.
            if (refuseCommits || opened.metadata.version != current)
                return done(ServiceError{409, "conflict", "the saved game has changed", 0});
            SavedGameData& game = saved[name];
            game.metadata.name = name;
            game.metadata.version = current + 1;
            game.metadata.description = change.description;
            game.metadata.progress = change.progress;
            game.metadata.playedTimeMs = change.playedTimeMs;
            game.metadata.hasCover = !change.coverPng.empty();
            game.data = bytes;
            lastCover = change.coverPng;
            done(game.metadata);
        });
    }

    void Poll() override {
        // The batch is taken out before it runs, because an answer may make a new request, and
        // adding to the vector being walked could invalidate the loop. Such requests wait for the
        // next Poll.
        std::vector<std::function<void()>> due = std::move(due_);
        due_.clear();
        for (auto& answer : due)
            answer();
    }

    std::string lastCover;

private:
    static ServiceError Offline() { return {0, "no_connection", "the service cannot be reached", 0}; }
    void Later(std::function<void()> answer) { due_.push_back(std::move(answer)); }
    // Holds the pending answers in request order. They capture this, and as the queue belongs to
    // the fake, answers still waiting at its destruction are dropped without calling back.
    std::vector<std::function<void()>> due_;
};

} // namespace tessmoor::test
