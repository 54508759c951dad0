/*
 * Turns the operations of the games service into HTTP requests and their answers into typed
 * results for the caller's callback. Scores, saved games and the silent sign-in go through Call,
 * which parses the body and runs a reader over it; sign-in, sign-out and linking use Send with
 * handlers of their own. Requests wait in pending_ until Poll finds them done, so no callback runs
 * unless Poll is called. The session is the stored token together with account_: a sign-in fills
 * both, Forget clears both, and a silent sign-in fills account_ from the stored token.
 */
#include "cloud/AccountService.h"

#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "protocol/AccountLimits.h"
#include "weekly/InternetUtility.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tessmoor {

using nlohmann::json;

namespace {

void SaveStore() {
    if (Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
}

// A saved game's or board's name as the service takes it in a path; anything else is refused
// here rather than sent.
bool IsPathName(const std::string& name) {
    // The name is later joined into the request path without escaping, so a slash, question mark,
    // percent sign or space must not get through: "board_1" passes, "board/1" and an empty name do
    // not. The length is counted in bytes.
    if (name.empty() || name.size() > protocol::maxSavedGameNameLength)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '-'))
            return false;
    return true;
}

ServiceError BadName(const std::string& name) {
    return {0, "bad_request", "not a name the service takes: \"" + name + "\"", 0};
}

ServiceError BadAnswer(const HttpRequest& answer, const std::string& what) {
    return {answer.status, "bad_answer", "the service's answer cannot be read: " + what, 0};
}

std::optional<json> ParseJson(const std::string& text) {
    // With exceptions switched off by the last argument, broken or empty text gives a discarded
    // value instead of a throw, and that becomes nullopt here.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

// Reads a member of an object with a fallback when it is absent, null or of another type.
template <class T> T Member(const json& object, const char* name, T fallback) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->get<std::string>() : fallback;
    } else if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else {
        // Only numbers written as integers count: 12 is taken, while 12.0 and "12" give the
        // fallback.
        return it->is_number_integer() ? it->get<T>() : fallback;
    }
}

SavedGameMetadata MetadataOf(const json& o) {
    SavedGameMetadata m;
    m.name = Member<std::string>(o, "name", "");
    m.version = Member<int64_t>(o, "version", 0);
    m.description = Member<std::string>(o, "description", "");
    m.progress = Member<int64_t>(o, "progress", 0);
    m.playedTimeMs = Member<int64_t>(o, "playedTimeMs", 0);
    m.modified = Member<std::string>(o, "modified", "");
    m.size = Member<int64_t>(o, "size", 0);
    m.hasCover = Member<bool>(o, "hasCover", false);
    return m;
}

std::optional<LeaderboardPageData> PageOf(const json& o) {
    // The checks must come before the indexing, since operator[] on a const json object is
    // undefined for a missing key. One entry that is no object refuses the whole page.
    if (!o.is_object() || !o.contains("entries") || !o["entries"].is_array())
        return std::nullopt;
    LeaderboardPageData page;
    page.board = Member<std::string>(o, "board", "");
    page.total = Member<int64_t>(o, "total", 0);
    for (const json& e : o["entries"]) {
        if (!e.is_object())
            return std::nullopt;
        page.entries.push_back(
            {Member<int32_t>(e, "rank", 0), Member<std::string>(e, "name", ""), Member<int64_t>(e, "score", 0)});
    }
    // rank and score are left untouched when the answer lacks them or sends null, instead of
    // getting a fallback of 0 like the fields above.
    if (o.contains("rank") && o["rank"].is_number_integer())
        page.rank = o["rank"].get<int32_t>();
    if (o.contains("score") && o["score"].is_number_integer())
        page.score = o["score"].get<int64_t>();
    return page;
}

// The account of a sign-in's answer, {"token", "account": {"id", "name"}}, and its token.
std::optional<std::pair<std::string, AccountData>> SessionOf(const json& o) {
    if (!o.is_object() || !o.contains("account") || !o["account"].is_object())
        return std::nullopt;
    // Later requests need the token, so a missing, null or empty one refuses the answer, while a
    // missing id or name only falls back to 0 or an empty text.
    std::string token = Member<std::string>(o, "token", "");
    if (token.empty())
        return std::nullopt;
    const json& a = o["account"];
    return std::make_pair(std::move(token),
                          AccountData{Member<int64_t>(a, "id", 0), Member<std::string>(a, "name", "")});
}

} // namespace

std::string AccountService::Token() const { return Preferences::Get().GetString(kTokenKey); }

void AccountService::Forget() {
    account_.reset();
    // The store is written only when a token was there, so a second call, as happens when a
    // sign-out is refused with 401 and ErrorOf has already forgotten the session, costs no second
    // save.
    if (Preferences::Get().HasKey(kTokenKey)) {
        Preferences::Get().DeleteKey(kTokenKey);
        SaveStore();
    }
}

void AccountService::Send(const std::string& method, const std::string& path, std::string jsonBody, Auth auth,
                          Handler handler, const std::string& token) {
    // The Authorization text is fixed at sending time and stays with the request. ErrorOf compares
    // it with the token kept when the answer arrives, so both places must build it in the same
    // form.
    std::vector<std::string> headers{"Accept: application/json"};
    if (!jsonBody.empty())
        headers.emplace_back("Content-Type: application/json; charset=utf-8");
    if (auth == Auth::Bearer)
        headers.push_back("Authorization: Bearer " + (token.empty() ? Token() : token));
    pending_.push_back(
        {Http::Send(method, InternetUtility::BaseAddress() + path, std::move(jsonBody), std::move(headers)), auth,
         std::move(handler)});
}

void AccountService::Later(std::function<void()> answer) {
    pending_.push_back({nullptr, Auth::None, [answer = std::move(answer)](const HttpRequest&) { answer(); }});
}

void AccountService::Poll() {
    if (pending_.empty())
        return;
    Http::AdvanceFrame();
    // Handlers may start new requests: take the finished ones out first.
    std::vector<Pending> finished;
    // Finished entries move over in the order they were added. Their handlers run only after this
    // loop, since a push_back from one of them would invalidate the iterator; what they add waits
    // for a later Poll.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!it->request || it->request->done) {
            finished.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Handlers take a reference, so entries made by Later, which have no request, are given this
    // empty one.
    static const HttpRequest none;
    for (Pending& p : finished)
        p.handler(p.request ? *p.request : none);
}

// Builds the error in layers: no transfer gives no_connection with status 0; otherwise the code
// starts as "http_" plus the status, and the body's own error and message replace the defaults
// when present. A 404 with the error "not_found" ends as not_found, one with an unreadable body as
// http_404. OpenSavedGame relies on this code.
ServiceError AccountService::ErrorOf(const HttpRequest& answer, Auth auth) {
    if (!answer.transferred)
        return {0, "no_connection", answer.error.empty() ? "the service cannot be reached" : answer.error, 0};
    ServiceError error{answer.status, "http_" + std::to_string(answer.status), "the service refused the request", 0};
    if (const std::optional<json> body = ParseJson(answer.response); body && body->is_object()) {
        error.code = Member<std::string>(*body, "error", error.code);
        error.message = Member<std::string>(*body, "message", error.message);
    }
    // atoi reads whole seconds, so "30" gives 30; the date form of this header does not start with
    // a number and gives 0.
    if (const auto it = answer.responseHeaders.find("retry-after"); it != answer.responseHeaders.end())
        error.retryAfterSeconds = std::atoi(it->second.c_str());
    // Only the session the request was sent with is dead: an answer to a request of an
    // earlier session (signed out meanwhile, and signed in again) leaves the new one alone.
    if (auth == Auth::Bearer && answer.status == 401 &&
        std::find(answer.headers.begin(), answer.headers.end(), "Authorization: Bearer " + Token()) !=
            answer.headers.end()) {
        Log::Write("The service no longer knows this session: signed out");
        Forget();
    }
    return error;
}

template <class T>
void AccountService::Call(const std::string& method, const std::string& path, std::string body, Auth auth,
                          const char* expected, Reader<T> read, ServiceCallback<T> done) {
    // done is called once, on one of three paths: a failed request through ErrorOf, a body that is
    // no JSON object or that read rejects as bad_answer, or the value. Readers can therefore rely
    // on getting an object.
    Send(method, path, std::move(body), auth,
         [this, auth, expected, read = std::move(read), done = std::move(done)](const HttpRequest& answer) {
             if (!answer.Succeeded())
                 return done(ErrorOf(answer, auth));
             const std::optional<json> parsed = ParseJson(answer.response);
             std::optional<T> value = parsed && parsed->is_object() ? read(*parsed) : std::nullopt;
             if (!value)
                 return done(BadAnswer(answer, std::string("no ") + expected));
             done(std::move(*value));
         });
}

void AccountService::SignInSilently(ServiceCallback<AccountData> done) {
    if (Token().empty()) {
        // Answered on the next frame like every other operation.
        Later([done = std::move(done)] {
            done(ServiceError{0, "no_session", "no session is kept on this device", 0});
        });
        return;
    }
    // account_ is filled in the reader, so SignedInAccount already answers when done runs. A
    // refused token is forgotten in ErrorOf, and the next silent sign-in then ends at the check
    // above.
    Call<AccountData>(
        "GET", "/api/account", "", Auth::Bearer, "account",
        [this](const json& o) -> std::optional<AccountData> {
            account_ = AccountData{Member<int64_t>(o, "id", 0), Member<std::string>(o, "name", "")};
            return account_;
        },
        std::move(done));
}

void AccountService::SignInWith(const std::string& path, const std::string& name, const std::string& password,
                                ServiceCallback<AccountData> done) {
    // The replace handler used for the dump writes invalid UTF-8 as U+FFFD; the default one would
    // throw on such a name or password.
    const json body{{"name", name}, {"password", password}};
    Send("POST", path, body.dump(-1, ' ', false, json::error_handler_t::replace), Auth::None,
         [this, run = signInRun_, done = std::move(done)](const HttpRequest& answer) {
             // run is the count at sending time. When a request goes out at 3 and CancelSignIn
             // raises the count to 4, its answer must not store a token. The check comes first, so
             // even a failed answer to a cancelled sign-in is reported as cancelled.
             if (run != signInRun_)
                 return GiveUpSession(answer, done);
             if (!answer.Succeeded())
                 return done(ErrorOf(answer, Auth::None));
             const std::optional<json> parsed = ParseJson(answer.response);
             auto session = parsed ? SessionOf(*parsed) : std::nullopt;
             if (!session)
                 return done(BadAnswer(answer, "no session"));
             // Token and account are in place before done runs, so the callback may send Bearer
             // requests at once.
             Preferences::Get().SetString(kTokenKey, session->first);
             SaveStore();
             account_ = session->second;
             done(*account_);
         });
}

// Nothing is aborted: the request stays in pending_ and its callback still comes, with the code
// cancelled. A sign-in started afterwards takes the new count and is not affected.
void AccountService::CancelSignIn() { ++signInRun_; }

void AccountService::GiveUpSession(const HttpRequest& answer, const ServiceCallback<AccountData>& done) {
    // The device keeps nothing of a sign-in that was given up; a session the service made for
    // it anyway is ended there, so that no token of it lives on anywhere.
    const std::optional<json> parsed = answer.Succeeded() ? ParseJson(answer.response) : std::nullopt;
    if (const auto session = parsed ? SessionOf(*parsed) : std::nullopt) {
        Log::Write("A sign-in given up before its answer is signed out again");
        // The token is passed explicitly because it was never stored; without it Send would use
        // the kept session's token and end the wrong session. done below does not wait for this
        // request.
        Send(
            "DELETE", "/api/sessions", "", Auth::Bearer,
            [](const HttpRequest& ended) {
                if (!ended.Succeeded())
                    Log::Write("The given-up session was not ended: " + std::to_string(ended.status) + " " +
                               ended.error);
            },
            session->first);
    }
    done(ServiceError{0, "cancelled", "the sign-in was given up before the service answered", 0});
}

void AccountService::SignIn(const std::string& name, const std::string& password, ServiceCallback<AccountData> done) {
    SignInWith("/api/sessions", name, password, std::move(done));
}

void AccountService::CreateAccount(const std::string& name, const std::string& password,
                                   ServiceCallback<AccountData> done) {
    SignInWith("/api/accounts", name, password, std::move(done));
}

void AccountService::SignOut(ServiceCallback<Unit> done) {
    Send("DELETE", "/api/sessions", "", Auth::Bearer, [this, done = std::move(done)](const HttpRequest& answer) {
        // The device forgets the session whatever the answer: the player asked to sign out.
        const bool ok = answer.Succeeded();
        ServiceError error = ok ? ServiceError{} : ErrorOf(answer, Auth::Bearer);
        Forget();
        // A 401 counts as success, since the service no longer accepts the session that was to be
        // ended.
        if (ok || error.status == 401)
            return done(Unit{});
        done(error);
    });
}

void AccountService::LinkWeeklyPlayer(const std::string& playerId, const std::string& userSecret,
                                      ServiceCallback<Unit> done) {
    const json body{{"playerId", playerId}, {"usersecret", userSecret}};
    Send("PUT", "/api/account/weekly-player", body.dump(-1, ' ', false, json::error_handler_t::replace), Auth::Bearer,
         [this, done = std::move(done)](const HttpRequest& answer) {
             if (!answer.Succeeded())
                 return done(ErrorOf(answer, Auth::Bearer));
             done(Unit{});
         });
}

bool AccountService::RefuseBadName(const std::string& name, const std::function<void(ServiceError)>& refuse) {
    if (IsPathName(name))
        return false;
    // The lambda holds copies of name and refuse, since the references may be gone by the next
    // Poll. Callers make this test before moving done, and return on true so that done is not
    // called twice.
    Later([refuse, name] { refuse(BadName(name)); });
    return true;
}

void AccountService::SubmitScore(const std::string& leaderboardId, int64_t score,
                                 ServiceCallback<SubmittedScoreData> done) {
    if (RefuseBadName(leaderboardId, done))
        return;
    Call<SubmittedScoreData>(
        "POST", "/api/leaderboards/" + leaderboardId + "/scores", json{{"score", score}}.dump(), Auth::Bearer, "score",
        [](const json& o) -> std::optional<SubmittedScoreData> {
            return SubmittedScoreData{Member<int64_t>(o, "best", 0), Member<int32_t>(o, "rank", 0)};
        },
        std::move(done));
}

void AccountService::LoadTopScores(const std::string& leaderboardId, int limit,
                                   ServiceCallback<LeaderboardPageData> done) {
    if (RefuseBadName(leaderboardId, done))
        return;
    // Sent without a token, unlike the around-me page, so no session is needed to ask and a 401
    // here cannot end one.
    Call<LeaderboardPageData>("GET",
                              "/api/leaderboards/" + leaderboardId + "?limit=" + std::to_string(limit) + "&offset=0",
                              "", Auth::None, "board", PageOf, std::move(done));
}

void AccountService::LoadScoresAroundMe(const std::string& leaderboardId, int span,
                                        ServiceCallback<LeaderboardPageData> done) {
    if (RefuseBadName(leaderboardId, done))
        return;
    Call<LeaderboardPageData>("GET", "/api/leaderboards/" + leaderboardId + "/around-me?span=" + std::to_string(span),
                              "", Auth::Bearer, "board", PageOf, std::move(done));
}

void AccountService::ListSavedGames(ServiceCallback<std::vector<SavedGameMetadata>> done) {
    Call<std::vector<SavedGameMetadata>>(
        "GET", "/api/savedgames", "", Auth::Bearer, "list of saved games",
        [](const json& o) -> std::optional<std::vector<SavedGameMetadata>> {
            const auto games = o.find("savedGames");
            if (games == o.end() || !games->is_array())
                return std::nullopt;
            std::vector<SavedGameMetadata> list;
            // Entries that are no objects are left out and the rest is kept, unlike in PageOf.
            for (const json& entry : *games)
                if (entry.is_object())
                    list.push_back(MetadataOf(entry));
            return list;
        },
        std::move(done));
}

void AccountService::OpenSavedGame(const std::string& name, bool createIfMissing, ServiceCallback<SavedGameData> done) {
    if (RefuseBadName(name, done))
        return;
    // A saved game the account does not have yet opens empty when it may be created.
    auto answer = [name, createIfMissing, done = std::move(done)](ServiceResult<SavedGameData> opened) {
        // Only not_found opens an empty game. Errors such as no_connection are passed on, so that
        // a failed read is not mistaken for an account without this save.
        if (!opened && opened.error().code == "not_found" && createIfMissing) {
            SavedGameData fresh;
            fresh.metadata.name = name;
            return done(std::move(fresh));
        }
        done(std::move(opened));
    };
    Call<SavedGameData>(
        "GET", "/api/savedgames/" + name, "", Auth::Bearer, "saved game with Base64 data",
        [](const json& o) -> std::optional<SavedGameData> {
            std::optional<std::string> bytes = base64::Decode(Member<std::string>(o, "data", ""));
            if (!bytes)
                return std::nullopt;
            return SavedGameData{MetadataOf(o), std::move(*bytes)};
        },
        std::move(answer));
}

void AccountService::CommitAndClose(const SavedGameData& opened, std::string bytes, const SavedGameChange& change,
                                    ServiceCallback<SavedGameMetadata> done) {
    const std::string& name = opened.metadata.name;
    if (RefuseBadName(name, done))
        return;
    // baseVersion is the version the caller opened and tells the service which state the new data
    // was built on, so opened has to be passed on as OpenSavedGame delivered it. The bytes go as
    // Base64 because a JSON string cannot carry arbitrary bytes.
    json body{{"baseVersion", opened.metadata.version},
              {"description", change.description},
              {"progress", change.progress},
              {"playedTimeMs", change.playedTimeMs},
              {"data", base64::Encode(bytes)}};
    if (!change.coverPng.empty())
        body["cover"] = base64::Encode(change.coverPng);
    Call<SavedGameMetadata>(
        "PUT", "/api/savedgames/" + name, body.dump(-1, ' ', false, json::error_handler_t::replace), Auth::Bearer,
        "metadata", [](const json& o) -> std::optional<SavedGameMetadata> { return MetadataOf(o); }, std::move(done));
}

} // namespace tessmoor
