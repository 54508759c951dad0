#pragma once
// The games service as the game sees it: a signed-in account, leaderboards and named saved
// games with their metadata. The managers of the cloud save and of the leaderboards talk to
// this interface only, so they do not know which service answers (the game's own web
// service in the app, a fake in tests).
//
// Every operation answers once, through its callback, on the main loop (from a later frame,
// never from inside the call). A failed operation carries a ServiceError.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tessmoor {

struct ServiceError {
    // The HTTP status of the refusal; 0 when the service could not be reached.
    long status = 0;
    // The service's code ("wrong_credentials", "not_found", ...), or "no_connection".
    std::string code;
    std::string message;
    // Seconds to wait before the next try, for a lockout.
    int retryAfterSeconds = 0;

    // "message (code, status)", for the logs and the dialogs' details.
    std::string FullMessage() const;
};

template <class T> class ServiceResult {
public:
    ServiceResult(T value) : data_(std::move(value)) {}
    ServiceResult(ServiceError error) : data_(std::move(error)) {}
    bool ok() const { return std::holds_alternative<T>(data_); }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<T>(data_); }
    const T& value() const { return std::get<T>(data_); }
    const ServiceError& error() const { return std::get<ServiceError>(data_); }

private:
    std::variant<T, ServiceError> data_;
};

struct Unit {};

struct AccountData {
    int64_t id = 0;
    std::string name;
};

struct LeaderboardEntryData {
    int32_t rank = 0;
    std::string name;
    int64_t score = 0;
};

struct LeaderboardPageData {
    std::string board;
    int64_t total = 0;
    std::vector<LeaderboardEntryData> entries;
    // The player's own rank and score (around-me only; none when the player has no score).
    std::optional<int32_t> rank;
    std::optional<int64_t> score;
};

struct SubmittedScoreData {
    int64_t best = 0;
    int32_t rank = 0;
};

struct SavedGameMetadata {
    std::string name;
    int64_t version = 0;
    std::string description;
    int64_t progress = 0;
    int64_t playedTimeMs = 0;
    std::string modified;
    int64_t size = 0;
    bool hasCover = false;
};

// An opened saved game: its metadata and bytes as they were when it was opened. A saved game
// opened with create-if-missing that did not exist has version 0 and no bytes.
struct SavedGameData {
    SavedGameMetadata metadata;
    std::string data;
};

// What a commit writes beside the bytes.
struct SavedGameChange {
    std::string description;
    int64_t progress = 0;
    int64_t playedTimeMs = 0;
    // PNG bytes; empty sends no cover.
    std::string coverPng;
};

template <class T> using ServiceCallback = std::function<void(ServiceResult<T>)>;

class GamesService {
public:
    virtual ~GamesService() = default;

    // The account signed in now, if any.
    virtual std::optional<AccountData> SignedInAccount() const = 0;
    // Signs in with what the service remembers of the last sign-in (a kept session), asking
    // nothing; fails when there is none or it is no longer valid.
    virtual void SignInSilently(ServiceCallback<AccountData> done) = 0;
    virtual void SignIn(const std::string& name, const std::string& password, ServiceCallback<AccountData> done) = 0;
    virtual void CreateAccount(const std::string& name, const std::string& password,
                               ServiceCallback<AccountData> done) = 0;
    virtual void SignOut(ServiceCallback<Unit> done) = 0;
    // Gives up every sign-in and account creation under way: the device keeps no session of
    // theirs, whatever the service answers, and they answer "cancelled". An account created
    // meanwhile stays, signed out.
    virtual void CancelSignIn() = 0;
    // Links the weekly challenge's player id to the signed-in account once the service has
    // checked its secret; the weekly boards keep using the id.
    virtual void LinkWeeklyPlayer(const std::string& playerId, const std::string& userSecret,
                                  ServiceCallback<Unit> done) = 0;

    virtual void SubmitScore(const std::string& leaderboardId, int64_t score,
                             ServiceCallback<SubmittedScoreData> done) = 0;
    virtual void LoadTopScores(const std::string& leaderboardId, int limit,
                               ServiceCallback<LeaderboardPageData> done) = 0;
    virtual void LoadScoresAroundMe(const std::string& leaderboardId, int span,
                                    ServiceCallback<LeaderboardPageData> done) = 0;

    virtual void ListSavedGames(ServiceCallback<std::vector<SavedGameMetadata>> done) = 0;
    // Opens a saved game by name; without createIfMissing a missing one fails with the code
    // "not_found".
    virtual void OpenSavedGame(const std::string& name, bool createIfMissing, ServiceCallback<SavedGameData> done) = 0;
    // Writes `bytes` as the new content of the opened saved game, with the metadata. A write
    // based on a version that is no longer the current one fails ("conflict") and changes
    // nothing: the last good version stays.
    virtual void CommitAndClose(const SavedGameData& opened, std::string bytes, const SavedGameChange& change,
                                ServiceCallback<SavedGameMetadata> done) = 0;

    // The service the game uses; the app installs the web service, tests a fake.
    static GamesService* Current();
    static void Install(std::unique_ptr<GamesService> service);
    // Advances the service's transfers and delivers finished answers; the managers call it
    // once per frame.
    virtual void Poll() {}
};

} // namespace tessmoor
