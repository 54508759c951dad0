#pragma once
// The games service on the game's own web service: accounts and sessions, the global
// leaderboards and the saved games, as JSON over HTTP under the service's base address.
//
// The session token of the last sign-in is kept in the preference store (the store is the
// user's own), so that the next start can sign in silently; signing out, or the service
// refusing the token, forgets it. Answers are delivered by Poll, once per frame.
#include "cloud/GamesService.h"
#include "platform/Http.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tessmoor {

class AccountService final : public GamesService {
public:
    // The preference key of the session token.
    static constexpr const char* kTokenKey = "accountToken";

    std::optional<AccountData> SignedInAccount() const override { return account_; }
    void SignInSilently(ServiceCallback<AccountData> done) override;
    void SignIn(const std::string& name, const std::string& password, ServiceCallback<AccountData> done) override;
    void CreateAccount(const std::string& name, const std::string& password,
                       ServiceCallback<AccountData> done) override;
    void SignOut(ServiceCallback<Unit> done) override;
    void CancelSignIn() override;
    void LinkWeeklyPlayer(const std::string& playerId, const std::string& userSecret,
                          ServiceCallback<Unit> done) override;

    void SubmitScore(const std::string& leaderboardId, int64_t score,
                     ServiceCallback<SubmittedScoreData> done) override;
    void LoadTopScores(const std::string& leaderboardId, int limit, ServiceCallback<LeaderboardPageData> done) override;
    void LoadScoresAroundMe(const std::string& leaderboardId, int span,
                            ServiceCallback<LeaderboardPageData> done) override;

    void ListSavedGames(ServiceCallback<std::vector<SavedGameMetadata>> done) override;
    void OpenSavedGame(const std::string& name, bool createIfMissing, ServiceCallback<SavedGameData> done) override;
    void CommitAndClose(const SavedGameData& opened, std::string bytes, const SavedGameChange& change,
                        ServiceCallback<SavedGameMetadata> done) override;

    void Poll() override;

private:
    using Handler = std::function<void(const HttpRequest&)>;
    enum class Auth { None, Bearer };
    // A Bearer request carries `token`, or the kept session's when it is empty.
    void Send(const std::string& method, const std::string& path, std::string jsonBody, Auth auth, Handler handler,
              const std::string& token = "");
    // Answers on the next Poll without a request (a call refused before anything is sent).
    void Later(std::function<void()> answer);
    // The error of a failed answer; a refused token also signs the player out here.
    ServiceError ErrorOf(const HttpRequest& answer, Auth auth);
    template <class T> using Reader = std::function<std::optional<T>(const nlohmann::json& body)>;
    // Sends a request whose successful answer `read` turns into the value (nothing when it is
    // not what the service sends, reported as a bad answer naming what was `expected`).
    template <class T>
    void Call(const std::string& method, const std::string& path, std::string body, Auth auth, const char* expected,
              Reader<T> read, ServiceCallback<T> done);
    // A saved game's or board's name the service would not take is refused here, on the
    // next Poll, rather than sent; true when it was.
    bool RefuseBadName(const std::string& name, const std::function<void(ServiceError)>& refuse);
    void SignInWith(const std::string& path, const std::string& name, const std::string& password,
                    ServiceCallback<AccountData> done);
    // Answers a sign-in that CancelSignIn gave up, and ends the session it may have got.
    void GiveUpSession(const HttpRequest& answer, const ServiceCallback<AccountData>& done);
    std::string Token() const;
    void Forget();

    struct Pending {
        std::shared_ptr<const HttpRequest> request;
        Auth auth;
        Handler handler;
    };
    std::vector<Pending> pending_;
    std::optional<AccountData> account_;
    // Counts CancelSignIn calls: a sign-in answered under an older count was given up.
    uint64_t signInRun_ = 0;
};

} // namespace tessmoor
