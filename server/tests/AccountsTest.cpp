// Accounts, sessions, the global boards and the saved games over HTTP, against a service on
// loopback with each store. Passwords are hashed at the test cost; the clock is the fixture's.
#include "ServerFixture.h"
#include "protocol/AccountLimits.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <thread>

namespace tessmoor::server::test {
namespace {

using nlohmann::json;

// One answer in the forms the tests need. The body is parsed without exceptions, so an answer that
// is not JSON leaves a discarded value there instead of ending the test. The raw text is kept
// beside it for failure messages.
struct Reply {
    long status = 0;
    json body;
    std::map<std::string, std::string> headers;
    std::string raw;
};

// A 2x1 RGBA picture, written by hand outside this code base.
const std::string tinyPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
                          "\x00\x01\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63"
                          "\xf8\xcf\xc0\xf0\x1f\x84\x01\x11\xf7\x03\xfd\xe3\xc5\xf5\xef\x00\x00\x00\x00\x49\x45\x4e"
                          "\x44\xae\x42\x60\x82",
                          71);

// Standard Base64 with padding, kept apart from the service's own coding so that the tests compare
// against a second implementation. Three bytes become four digits: "two" gives "dHdv". Empty input
// gives an empty string.
std::string Base64(const std::string& bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because the size is unsigned and the
    // subtraction would wrap for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter for bytes from 0x80 up: where char is signed they
        // would be extended with one bits and spoil the higher digits.
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[(n >> 18) & 63], digits[(n >> 12) & 63], digits[(n >> 6) & 63], digits[n & 63]};
    }
    // One byte left over: its 8 bits fill one digit and the top two bits of a second, and two '='
    // complete the group. "x" gives "eA==".
    if (i + 1 == bytes.size()) {
        const auto n = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[(n >> 18) & 63], digits[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        // Two bytes left over are 16 bits, which need three digits, the last with two zero bits at
        // its end, and one '='.
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {digits[(n >> 18) & 63], digits[(n >> 12) & 63], digits[(n >> 6) & 63], '='};
    }
    return out;
}

// Each test gets its own store and its own running service, chosen by the StoreKind parameter. The
// helpers speak HTTP only, so a test sees what a client sees. Time moves only through Advance in
// these tests, which makes expiries and locks exact to the second.
class AccountsTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // The order is fixed: the store comes first because the options and the server point into it,
    // and both Configure hooks run before the server is built, since it receives the finished
    // options.
    void SetUp() override {
        storage = std::make_unique<TestStore>(GetParam());
        // GTEST_SKIP returns from SetUp and the test body is not run, so no test has to cope with
        // a server that is still null.
        if (!storage->store) {
            GTEST_SKIP() << "PostgreSQL tests skipped: " << storage->skipReason;
        }
        ServiceOptions options;
        // The per-minute limits are all set to 0, here and below for accounts and scores. The
        // tests rely on it: RanksHoldAcrossTheWholeRangeOfScores makes eleven accounts and posts
        // their scores without moving the clock and expects no refusal.
        options.rateLimitPerMinute = 0;
        options.accountStore = storage->accounts.get();
        options.accounts.passwordCost = PasswordCost::Test;
        options.accounts.accountsPerMinute = 0;
        options.accounts.scoresPerMinute = 0;
        // Swallows the service's log lines, so that the many refusals provoked on purpose do not
        // fill the test output.
        options.log = [](const std::string&) {};
        HttpOptions http;
        std::string problem;
        // Requests may say which address they come from, so that a test can be several clients.
        http.trustedProxies = *TrustedProxies::Parse("127.0.0.1", problem);
        // The hooks come after the defaults above, so a derived fixture can replace any of them.
        // They are called from SetUp and not from a constructor, which is why an override in a
        // derived class takes effect.
        ConfigureHttp(http);
        ConfigureAccounts(options.accounts);
        server = std::make_unique<RunningServer>(*storage->store, options, http);
    }
    // Both hooks do nothing by default; PasswordQueueTest overrides them to get a short queue and
    // a slower hash.
    virtual void ConfigureHttp(HttpOptions&) {}
    virtual void ConfigureAccounts(AccountOptions&) {}

    // Sends a JSON body, or none at all when body is nullopt. The serialised text lives in this
    // frame until CallRaw has returned, so passing its address is enough.
    Reply Call(const std::string& method, const std::string& path, const std::optional<json>& body = std::nullopt,
               const std::string& token = "", const std::string& from = "10.0.0.1") {
        const std::string text = body ? body->dump() : std::string();
        return CallRaw(method, path, body ? &text : nullptr, token, from);
    }
    // Takes the body as plain text, so that a test can send broken or oversized JSON that Call
    // could not express. A null pointer means no body, which differs from a pointer to an empty
    // string.
    Reply CallRaw(const std::string& method, const std::string& path, const std::string* body,
                  const std::string& token = "", const std::string& from = "10.0.0.1") {
        // The requests all come from loopback, which SetUp names as a trusted proxy, so the
        // address in X-Forwarded-For is the one the sign-in limits count against.
        std::vector<std::string> headers = {"X-Forwarded-For: " + from, "Expect:"};
        // An empty token sends no Authorization header at all; that is how the tests make a
        // request without a session.
        if (!token.empty()) {
            headers.push_back("Authorization: Bearer " + token);
        }
        HttpAnswer answer = HttpRequest(method, server->Url(path), body, headers);
        // The last argument of parse turns exceptions off. Without it the empty body of a 204
        // would throw here, before the test could look at the status.
        Reply reply{answer.status, json::parse(answer.body, nullptr, false), answer.headers, answer.body};
        return reply;
    }
    // A new account's token.
    std::string Create(const std::string& name, const std::string& password = "password1") {
        // Creating an account also opens its first session, whose token is returned. A status
        // other than 201 is recorded as a failure but does not stop the caller, because ASSERT
        // cannot be used in a function that returns a value.
        const Reply reply = Call("POST", "/api/accounts", json{{"name", name}, {"password", password}});
        EXPECT_EQ(reply.status, 201) << reply.raw;
        return reply.body.value("token", "");
    }
    // Returns the whole reply instead of a token, since many callers expect a refusal. The address
    // is a parameter because failed sign-ins are counted per address as well as per account.
    Reply SignIn(const std::string& name, const std::string& password, const std::string& from = "10.0.0.1") {
        return Call("POST", "/api/sessions", json{{"name", name}, {"password", password}}, "", from);
    }
    // Moves the running service's clock forward without waiting. Session ends, lock times and the
    // "modified" stamps of saved games all follow it.
    void Advance(int64_t seconds) { server->clockSeconds += seconds; }

    // Declared before the server so that it is destroyed after it: members go in reverse order,
    // and the server holds pointers into the store until its end.
    std::unique_ptr<TestStore> storage;
    std::unique_ptr<RunningServer> server;
};

TEST_P(AccountsTest, CreateSignInAndSignOut) {
    // The spaces around the name are trimmed before it is stored, while the inner space and the
    // capitals stay: "  Mara Quill " is shown as "Mara Quill".
    const Reply made = Call("POST", "/api/accounts", json{{"name", "  Mara Quill "}, {"password", "correct horse"}});
    ASSERT_EQ(made.status, 201) << made.raw;
    EXPECT_EQ(made.body["account"]["name"], "Mara Quill");
    const std::string first = made.body["token"];
    EXPECT_EQ(first.size(), 64u);
    // 2024-01-08 12:00 and 30 days.
    EXPECT_EQ(made.body["expires"], "2024-02-07T12:00:00Z");

    const Reply shown = Call("GET", "/api/account", std::nullopt, first);
    ASSERT_EQ(shown.status, 200) << shown.raw;
    // Compares the whole object, so a field added to the answer fails the test too. The extra
    // parentheses keep the commas inside the braces from being read as macro arguments.
    EXPECT_EQ(shown.body,
              (json{{"id", made.body["account"]["id"]}, {"name", "Mara Quill"}, {"weeklyPlayerId", nullptr}}));

    // The name is one account whatever the case of its letters.
    const Reply again = Call("POST", "/api/accounts", json{{"name", "MARA quill"}, {"password", "other password"}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body["error"], "name_taken");

    // A wrong password and an unknown name get the same status and the same error, so the answer
    // does not tell which names exist.
    const Reply wrong = SignIn("mara quill", "correct horsf");
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body["error"], "wrong_credentials");
    const Reply unknown = SignIn("Nobody", "correct horse");
    EXPECT_EQ(unknown.status, 401);
    EXPECT_EQ(unknown.body["error"], "wrong_credentials");

    // Signing in trims the name and ignores its case as creation does, yet the answer shows the
    // spelling given at creation.
    const Reply second = SignIn(" MARA QUILL", "correct horse");
    ASSERT_EQ(second.status, 200) << second.raw;
    EXPECT_EQ(second.body["account"]["name"], "Mara Quill");
    const std::string other = second.body["token"];
    // Each sign-in opens a session of its own and leaves the first token valid, which the sign-out
    // below depends on.
    EXPECT_NE(other, first);

    EXPECT_EQ(Call("DELETE", "/api/sessions", std::nullopt, first).status, 204);
    const Reply gone = Call("GET", "/api/account", std::nullopt, first);
    EXPECT_EQ(gone.status, 401);
    EXPECT_EQ(gone.body["error"], "unauthorized");
    // A token that has been signed out cannot authorise a second sign-out, so the repeat gives 401
    // and not another 204.
    EXPECT_EQ(Call("DELETE", "/api/sessions", std::nullopt, first).status, 401);
    // Signing out one session leaves the others.
    EXPECT_EQ(Call("GET", "/api/account", std::nullopt, other).status, 200);
}

TEST_P(AccountsTest, TokensThatDoNotOpenAnAccount) {
    const std::string token = Create("Holder");
    std::string upper = token;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string flipped = token;
    // Picks whichever of 'a' and 'b' is not already there, so the token is sure to differ in
    // exactly one character.
    flipped[10] = flipped[10] == 'a' ? 'b' : 'a';
    for (const std::vector<std::string>& headers : std::vector<std::vector<std::string>>{
             {},
             {"Authorization: Bearer"},
             {"Authorization: Bearer " + token.substr(0, 63)},
             {"Authorization: Bearer " + token + "0"},
             {"Authorization: Bearer " + flipped},
             {"Authorization: Bearer " + upper},
             {"Authorization: Basic " + token},
             {"Authorization: Bearer " + std::string(64, 'z')},
         }) {
        // Goes past Call, which can only write a well-formed "Bearer" header. The cases vary
        // length by one either way, content, letter case and scheme; each must give 401 and name
        // the expected scheme in WWW-Authenticate.
        HttpAnswer answer = HttpGet(server->Url("/api/account"), headers);
        EXPECT_EQ(answer.status, 401) << (headers.empty() ? "no header" : headers[0]);
        EXPECT_EQ(answer.headers["www-authenticate"], "Bearer");
    }
    // The scheme word is matched without regard to case, as HTTP requires, whereas the token
    // itself is not: the upper-case token above was refused.
    EXPECT_EQ(HttpGet(server->Url("/api/account"), {"Authorization: bearer " + token}).status, 200);

    // A session lasts 30 days from its sign-in, to the second.
    Advance(30 * 24 * 3600 - 1);
    // This request succeeds with one second left and the next fails one second later, so using a
    // session does not prolong it.
    EXPECT_EQ(Call("GET", "/api/account", std::nullopt, token).status, 200);
    Advance(1);
    EXPECT_EQ(Call("GET", "/api/account", std::nullopt, token).status, 401);
    EXPECT_EQ(Call("POST", "/api/leaderboards/highscoreBestScore/scores", json{{"score", 5}}, token).status, 401);
    // The board is still empty: the score sent with the expired token was refused before it was
    // recorded.
    EXPECT_EQ(Call("GET", "/api/leaderboards/highscoreBestScore", std::nullopt).body["total"], 0);
}

TEST_P(AccountsTest, AnAccountKeepsItsTenNewestSessions) {
    const std::string elsewhere = Create("Elsewhere");
    // tokens[0] is the session opened by creating the account; tokens[n] is the one from the n-th
    // sign-in after it. The indexes below rely on this order.
    std::vector<std::string> tokens = {Create("Traveller")};
    auto signIn = [&] {
        // One second between sign-ins gives each session a different time, so which one is the
        // oldest is never a tie.
        Advance(1);
        const Reply reply = SignIn("Traveller", "password1");
        EXPECT_EQ(reply.status, 200) << reply.raw;
        tokens.push_back(reply.body.value("token", ""));
    };
    // Reports whether the token still opens its account. Looking does not change which sessions
    // count as oldest, so the order of these checks does not matter.
    auto opens = [&](const std::string& token) { return Call("GET", "/api/account", std::nullopt, token).status == 200; };
    for (int i = 1; i <= 10; ++i)
        signIn();
    // Eleven sessions made: the first is ended, the ten after it live.
    EXPECT_FALSE(opens(tokens[0]));
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(opens(tokens[i])) << i;
    // After a sign-out the account holds nine, so the next sign-in ends none.
    EXPECT_EQ(Call("DELETE", "/api/sessions", std::nullopt, tokens[5]).status, 204);
    // This makes tokens[11] and brings the account back to ten, so tokens[1], the oldest, stays.
    // The next sign-in makes tokens[12], the eleventh, and tokens[1] is ended for it.
    signIn();
    EXPECT_TRUE(opens(tokens[1]));
    signIn();
    EXPECT_FALSE(opens(tokens[1]));
    EXPECT_TRUE(opens(tokens[2]));
    EXPECT_TRUE(opens(tokens[12]));
    // Another account's session is not one of them.
    EXPECT_TRUE(opens(elsewhere));
}

TEST_P(AccountsTest, BadAccountsAreRefusedAndNothingIsStored) {
    // Bodies with these strings pass the limit on the request's size, so they give 413. The name
    // of 2000 characters below is far too long as a name but fits in a request, and gives 400.
    const std::string huge(10'000, 'n');
    const std::string megabyte(1024 * 1024, 'p');
    // The body is kept as text, not as JSON, so that the last three cases can be an array, a
    // cut-off object and nothing at all.
    struct Case {
        std::string body;
        long status;
        const char* error;
    };
    // Each row has one defect. The bytes C2 85 are valid UTF-8 for a control character above
    // ASCII, so a check on single bytes below 0x20 would miss it. The limits are met one step
    // outside: 33 characters for a name, 257 for a password.
    const std::vector<Case> cases = {
        {json{{"name", "Tab\tName"}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", "Bell\x07"}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", "C1 \xc2\x85 control"}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", std::string(2000, 'n')}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", huge}, {"password", "password1"}}.dump(), 413, "too_large"},
        {json{{"name", std::string(33, 'x')}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", "   "}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", "Short"}, {"password", "seven77"}}.dump(), 400, "bad_request"},
        {json{{"name", "Long"}, {"password", std::string(257, 'p')}}.dump(), 400, "bad_request"},
        {json{{"name", "Huge"}, {"password", megabyte}}.dump(), 413, "too_large"},
        {json{{"name", 12}, {"password", "password1"}}.dump(), 400, "bad_request"},
        {json{{"name", "NoPassword"}}.dump(), 400, "bad_request"},
        {"[\"name\", \"password\"]", 400, "bad_request"},
        {"{\"name\": \"Broken\", ", 400, "bad_request"},
        {"", 400, "bad_request"},
    };
    for (const Case& c : cases) {
        const Reply reply = CallRaw("POST", "/api/accounts", &c.body);
        // The message shows only the first 60 bytes, because some of these bodies are as large as
        // a megabyte.
        EXPECT_EQ(reply.status, c.status) << c.body.substr(0, 60);
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.body.substr(0, 60);
        EXPECT_FALSE(reply.body.value("message", "").empty());
    }
    // The longest name that fits counts characters, not bytes: 32 of "ä" are 64 bytes.
    std::string umlauts;
    for (int i = 0; i < 32; ++i) {
        umlauts += "\xc3\xa4";
    }
    // Create itself expects 201, so these two calls are the check that names of exactly 32
    // characters are accepted.
    Create(umlauts);
    Create(std::string(32, 'x'));
    // Shows that the refused accounts were not stored. Signing in with a malformed name is an
    // ordinary 401, not a 400, but the limit on the request's size still comes first and gives
    // 413.
    EXPECT_EQ(SignIn("Tab\tName", "password1").status, 401);
    EXPECT_EQ(SignIn("Short", "seven77").status, 401);
    EXPECT_EQ(SignIn(std::string(2000, 'n'), "password1").status, 401);
    EXPECT_EQ(SignIn(huge, "password1").status, 413);
    // Still answering.
    EXPECT_EQ(HttpGet(server->Url("/time.php")).status, 200);
}

TEST_P(AccountsTest, LockoutAndItsEnd) {
    Create("Target", "the real one");
    // The guesser moves to a new address after every five guesses, below the address limit.
    auto guesses = [&](const std::string& from) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(SignIn("Target", "guess " + std::to_string(i), from).status, 401) << from;
        }
    };
    guesses("10.1.1.1");
    // Locked for the guesser, even with the right password.
    Reply locked = SignIn("target", "the real one", "10.1.1.1");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.body["error"], "locked");
    EXPECT_EQ(locked.headers["retry-after"], "30");
    // The player at home, where no sign-in failed, still gets in, and that ends the lock.
    EXPECT_EQ(SignIn("Target", "the real one", "192.168.5.5").status, 200);
    // Works without moving the clock, and from the guesser's own address, because the successful
    // sign-in from home cleared the lock and not merely passed by it.
    EXPECT_EQ(SignIn("Target", "the real one", "10.1.1.1").status, 200);

    // The lock grows while the guessing goes on: 30 s, then 60 s.
    guesses("10.1.1.2");
    Advance(29);
    EXPECT_EQ(SignIn("Target", "the real one", "10.1.1.2").status, 429);
    Advance(1);
    // Five more failures with no success between them double the lock to 60 seconds.
    guesses("10.1.1.3");
    locked = SignIn("Target", "the real one", "10.1.1.3");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.headers["retry-after"], "60");
    // A fresh address gets one guess: a wrong one costs it its chance while the lock lasts.
    EXPECT_EQ(SignIn("Target", "one guess", "10.2.2.2").status, 401);
    EXPECT_EQ(SignIn("Target", "the real one", "10.2.2.2").status, 429);
    Advance(60);
    EXPECT_EQ(SignIn("Target", "the real one", "10.1.1.3").status, 200);
}

TEST_P(AccountsTest, AnAddressThatGuessesAcrossAccountsIsRefused) {
    for (int i = 0; i < 10; ++i) {
        // Each name is tried once, so no account comes near its own lock; only the address
        // collects failures. None of these accounts exists, and the failures count all the same.
        EXPECT_EQ(SignIn("Name" + std::to_string(i), "wrong password", "10.3.3.3").status, 401);
    }
    Create("Innocent", "password1");
    Reply refused = SignIn("Innocent", "password1", "10.3.3.3");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.headers["retry-after"], "900");
    EXPECT_EQ(SignIn("Innocent", "password1", "10.4.4.4").status, 200);
    // Moves on by the whole time given in Retry-After, after which the address is heard again.
    Advance(900);
    EXPECT_EQ(SignIn("Innocent", "password1", "10.3.3.3").status, 200);
}

TEST_P(AccountsTest, WeeklyPlayerIsLinkedOnlyWithItsSecret) {
    const std::string token = Create("Weekly");
    const PlayerKey player = NewPlayer(*server);
    ASSERT_FALSE(player.secret.empty());
    // A second real player, so that the secret tried first is a genuine one that belongs to
    // somebody else.
    const PlayerKey other = NewPlayer(*server);
    Reply refused = Call("PUT", "/api/account/weekly-player",
                         json{{"playerId", player.userid}, {"usersecret", other.secret}}, token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["error"], "forbidden");
    // An id that no player has gets the same 403 as a wrong secret, so the answer does not show
    // which ids exist. An id of the wrong form is told apart with 400.
    refused = Call("PUT", "/api/account/weekly-player", json{{"playerId", "unknownid"}, {"usersecret", player.secret}},
                   token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(
        Call("PUT", "/api/account/weekly-player", json{{"playerId", "bad id!"}, {"usersecret", "x"}}, token).status,
        400);
    // None of the refused attempts left a link behind.
    EXPECT_EQ(Call("GET", "/api/account", std::nullopt, token).body["weeklyPlayerId"], nullptr);
    EXPECT_EQ(Call("PUT", "/api/account/weekly-player",
                   json{{"playerId", player.userid}, {"usersecret", player.secret}}, token)
                  .status,
              204);
    EXPECT_EQ(Call("GET", "/api/account", std::nullopt, token).body["weeklyPlayerId"], player.userid);
    // Knowing the player's secret is not enough: without a session there is no account to link,
    // hence 401.
    EXPECT_EQ(
        Call("PUT", "/api/account/weekly-player", json{{"playerId", player.userid}, {"usersecret", player.secret}})
            .status,
        401);
}

TEST_P(AccountsTest, BoardsRankTiesAndKeepTheBest) {
    const std::string board = "/api/leaderboards/highscoreBestGameScore";
    std::map<std::string, std::string> tokens;
    for (const char* name : {"Ann", "Ben", "Cid", "Dot", "Eve"}) {
        tokens[name] = Create(name);
    }
    // Returns the whole reply, whose "best" is the account's best score and not always the one
    // just sent. The token is looked up by name, so the account must have been created above.
    auto submit = [&](const std::string& name, int64_t score) {
        return Call("POST", board + "/scores", json{{"score", score}}, tokens[name]);
    };
    // Ben reaches 90 before Cid, so Ben stands first of the two.
    EXPECT_EQ(submit("Ann", 100).body, (json{{"board", "highscoreBestGameScore"}, {"best", 100}, {"rank", 1}}));
    EXPECT_EQ(submit("Ben", 90).body["rank"], 2);
    EXPECT_EQ(submit("Cid", 90).body["rank"], 2);
    // A rank is one more than the number of higher scores. Above Dot's 80 stand 100, 90 and 90,
    // which gives 4; tied scores share a rank and the ranks after them are skipped.
    EXPECT_EQ(submit("Dot", 80).body["rank"], 4);
    // A lower score keeps the best; Eve's 95 then takes rank 2 and the 90s drop to 3.
    EXPECT_EQ(submit("Ann", 50).body, (json{{"board", "highscoreBestGameScore"}, {"best", 100}, {"rank", 1}}));
    EXPECT_EQ(submit("Eve", 95).body["rank"], 2);

    const Reply top = Call("GET", board);
    ASSERT_EQ(top.status, 200) << top.raw;
    EXPECT_EQ(top.body["total"], 5);
    // The table the later pages are cut from, by index. Ben and Cid share rank 3, and within the
    // tie the one who reached the score first is listed first, so Ben has index 2 and Cid index 3.
    const json expected = json::array(
        {json{{"rank", 1}, {"name", "Ann"}, {"score", 100}}, json{{"rank", 2}, {"name", "Eve"}, {"score", 95}},
         json{{"rank", 3}, {"name", "Ben"}, {"score", 90}}, json{{"rank", 3}, {"name", "Cid"}, {"score", 90}},
         json{{"rank", 5}, {"name", "Dot"}, {"score", 80}}});
    EXPECT_EQ(top.body["entries"], expected);
    // A page that begins inside a tie keeps the tie's rank.
    EXPECT_EQ(Call("GET", board + "?limit=2&offset=3").body["entries"], json::array({expected[3], expected[4]}));
    // An offset past the last line is a valid request with an empty page, not an error.
    EXPECT_EQ(Call("GET", board + "?offset=9").body["entries"], json::array());

    // Around Cid, one line each side; Dot at the end has nothing below.
    Reply around = Call("GET", board + "/around-me?span=1", std::nullopt, tokens["Cid"]);
    ASSERT_EQ(around.status, 200) << around.raw;
    EXPECT_EQ(around.body["rank"], 3);
    EXPECT_EQ(around.body["score"], 90);
    EXPECT_EQ(around.body["total"], 5);
    // Cid is at index 3, so a span of 1 covers indexes 2 to 4. Dot at index 4 with a span of 2
    // would reach 2 to 6 and is cut off at the end, which gives the same three lines.
    EXPECT_EQ(around.body["entries"], json::array({expected[2], expected[3], expected[4]}));
    around = Call("GET", board + "/around-me?span=2", std::nullopt, tokens["Dot"]);
    EXPECT_EQ(around.body["entries"], json::array({expected[2], expected[3], expected[4]}));
    // With no span given, the default must reach at least four lines down, since Ann at the top
    // sees all five.
    around = Call("GET", board + "/around-me", std::nullopt, tokens["Ann"]);
    EXPECT_EQ(around.body["entries"], expected);

    // The other boards are apart: nobody holds a score there yet.
    const std::string fresh = Create("Fay");
    // An account without a score on the board gets 200 with null for rank and score. It is not an
    // error, and null cannot be mistaken for a score of 0.
    EXPECT_EQ(Call("GET", "/api/leaderboards/highscoreTasksCompleted/around-me", std::nullopt, tokens["Ann"]).body,
              (json{{"board", "highscoreTasksCompleted"},
                    {"total", 0},
                    {"rank", nullptr},
                    {"score", nullptr},
                    {"entries", json::array()}}));
    EXPECT_EQ(Call("GET", board + "/around-me", std::nullopt, fresh).body["rank"], nullptr);
    for (std::string_view name : protocol::leaderBoardNames) {
        const std::string path = "/api/leaderboards/" + std::string(name);
        EXPECT_EQ(Call("POST", path + "/scores", json{{"score", 7}}, fresh).status, 200) << name;
        // Fay's 7 is below every other score, so she is last on each board, including the one that
        // already holds five players. This also checks that every listed board name is accepted.
        EXPECT_EQ(Call("GET", path).body["entries"].back()["name"], "Fay") << name;
    }
}

TEST_P(AccountsTest, RanksHoldAcrossTheWholeRangeOfScores) {
    // Scores on both sides of every power of 64, ranked by hand.
    const std::vector<std::pair<std::string, int64_t>> given = {
        {"P0", 0},       {"P1", 1},           {"P63", 63},          {"P64", 64},          {"P4095", 4095},
        {"P4096", 4096}, {"P262144", 262144}, {"Pmax24", 16777215}, {"P2to24", 16777216}, {"Ptop", 1000000000},
        {"Pzero", 0}};
    std::map<std::string, std::string> tokens;
    const std::string board = "/api/leaderboards/highscoreTasksCompleted";
    for (const auto& [name, score] : given) {
        tokens[name] = Create(name);
        ASSERT_EQ(Call("POST", board + "/scores", json{{"score", score}}, tokens[name]).status, 200);
    }
    // Worked out from the order of the scores: P63 has seven higher scores and so rank 8. P0 and
    // Pzero share rank 10, with nine above them.
    const std::map<std::string, int64_t> ranks = {{"Ptop", 1},  {"P2to24", 2}, {"Pmax24", 3}, {"P262144", 4},
                                                  {"P4096", 5}, {"P4095", 6},  {"P64", 7},    {"P63", 8},
                                                  {"P1", 9},    {"P0", 10},    {"Pzero", 10}};
    for (const auto& [name, rank] : ranks) {
        EXPECT_EQ(Call("GET", board + "/around-me?span=0", std::nullopt, tokens[name]).body["rank"], rank) << name;
    }
    // P63 climbs to 4096, after P4096 who reached it first: its old place is given up.
    const Reply climbed = Call("POST", board + "/scores", json{{"score", 4096}}, tokens["P63"]);
    // Four scores are above 4096, so P63 joins P4096 at rank 5. P4095 then has six above it and
    // falls from 6 to 7, and P64 falls from 7 to 8.
    EXPECT_EQ(climbed.body["rank"], 5);
    const json top = Call("GET", board).body["entries"];
    std::vector<std::pair<std::string, int64_t>> shown;
    for (const json& line : top) {
        shown.emplace_back(line["name"], line["rank"]);
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int64_t>>{{"Ptop", 1},
                                                                   {"P2to24", 2},
                                                                   {"Pmax24", 3},
                                                                   {"P262144", 4},
                                                                   {"P4096", 5},
                                                                   {"P63", 5},
                                                                   {"P4095", 7},
                                                                   {"P64", 8},
                                                                   {"P1", 9},
                                                                   {"P0", 10},
                                                                   {"Pzero", 10}}));
    // Asks again by account, since the page and the single rank should agree after the move. Were
    // P63's old score still counted, P1 would come out at 10 and P0 at 11.
    for (const auto& [name, rank] : std::map<std::string, int64_t>{{"P64", 8}, {"P1", 9}, {"P0", 10}}) {
        EXPECT_EQ(Call("GET", board + "/around-me?span=0", std::nullopt, tokens[name]).body["rank"], rank) << name;
    }
}

// A statement run on the test's database behind the service's back.
void RunSql(const std::string& address, const char* sql) {
    // The address decides the database: after the seven characters of "sqlite:" comes the file's
    // path, and anything else is handed to libpq as a connection string.
    if (address.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        // A failed ASSERT returns only from this function and not from the test that called it; it
        // is allowed here because the function returns void.
        ASSERT_EQ(sqlite3_open(address.substr(7).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
    PGconn* conn = PQconnectdb(address.c_str());
    PGresult* result = PQexec(conn, sql);
    // PGRES_COMMAND_OK is the status of a statement that returns no rows, so a SELECT would fail
    // this check. After a failed connection the status is an error as well, and the message is
    // read from the connection before it is closed.
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
}

TEST_P(AccountsTest, ADatabaseWithoutRankCountsGetsThemWhenOpened) {
    std::map<std::string, std::string> tokens;
    const std::string board = "/api/leaderboards/highscoreBestScore";
    for (const auto& [name, score] :
         std::vector<std::pair<std::string, int64_t>>{{"Low", 5}, {"Mid", 500}, {"High", 50000}}) {
        tokens[name] = Create(name);
        ASSERT_EQ(Call("POST", board + "/scores", json{{"score", score}}, tokens[name]).status, 200);
    }
    // As a database from before the counts were kept.
    RunSql(storage->address, "DELETE FROM board_rank_counts");
    // With the counts gone the store finds nobody above 5, although 500 and 50000 are still on the
    // board. This proves that the deletion took effect, so the ranks below can only come from
    // counts that were made anew.
    EXPECT_EQ(storage->accounts->ScoresAbove("highscoreBestScore", 5), 0);
    // Opening the store is what fills the counts in, and its result is not needed. The service
    // keeps running on the store it already had and sees the new counts, since they are in the
    // shared database.
    OpenAccountStore(storage->address);
    EXPECT_EQ(Call("GET", board + "/around-me?span=0", std::nullopt, tokens["Low"]).body["rank"], 3);
    EXPECT_EQ(Call("GET", board + "/around-me?span=0", std::nullopt, tokens["Mid"]).body["rank"], 2);
}

TEST_P(AccountsTest, BadScoresAndBoardsAreRefused) {
    const std::string token = Create("Scorer");
    const std::string path = "/api/leaderboards/highscoreBestScore/scores";
    for (const std::string& body :
         {std::string(R"({"score": -1})"), std::string(R"({"score": 1000000001})"), std::string(R"({"score": 12.5})"),
          std::string(R"({"score": "12"})"), std::string(R"({"score": true})"), std::string(R"({})"),
          std::string(R"({"score": 18446744073709551615})")}) {
        const Reply reply = CallRaw("POST", path, &body, token);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_EQ(reply.body["error"], "bad_request") << body;
    }
    // The upper end itself is accepted, so the refusal of 1000000001 above marks the exact limit.
    EXPECT_EQ(Call("POST", path, json{{"score", 1'000'000'000}}, token).status, 200);
    EXPECT_EQ(Call("POST", "/api/leaderboards/highscoreNope/scores", json{{"score", 1}}, token).status, 404);
    EXPECT_EQ(Call("GET", "/api/leaderboards/highscoreNope").status, 404);
    // Values out of range are refused, not moved to the nearest allowed one, and a broken percent
    // escape is a bad request as well.
    for (const char* query : {"?limit=0", "?limit=101", "?limit=x", "?offset=-1", "?limit=%zz"}) {
        EXPECT_EQ(Call("GET", std::string("/api/leaderboards/highscoreBestScore") + query).status, 400) << query;
    }
    EXPECT_EQ(Call("GET", "/api/leaderboards/highscoreBestScore/around-me?span=51", std::nullopt, token).status, 400);
    Reply wrongMethod = Call("DELETE", "/api/leaderboards/highscoreBestScore");
    EXPECT_EQ(wrongMethod.status, 405);
    // A 405 has to name the methods the route does take. The reply is not const because looking up
    // a header with [] needs a map that can be changed.
    EXPECT_EQ(wrongMethod.headers["allow"], "GET, HEAD");
    EXPECT_EQ(Call("GET", "/api/elsewhere").body["error"], "not_found");
    // Only the accepted score left a line on the board.
    EXPECT_EQ(Call("GET", "/api/leaderboards/highscoreBestScore").body["entries"].size(), 1u);
}

// Builds the body of a save. The base is the version the client believes is stored, with 0 for a
// saved game that does not exist yet. The played time is made from the progress, 1000 ms for each
// point, so a mixed-up version would show in both.
json SavedGame(int64_t base, const std::string& data, const std::string& description, int64_t progress,
               const std::optional<std::string>& cover = std::nullopt) {
    json body{{"baseVersion", base},
              {"description", description},
              {"progress", progress},
              {"playedTimeMs", progress * 1000},
              {"data", Base64(data)}};
    // Without a cover the key is left out altogether, which the service takes as a version with no
    // cover.
    if (cover) {
        body["cover"] = Base64(*cover);
    }
    return body;
}

TEST_P(AccountsTest, SavedGamesKeepTheirVersions) {
    const std::string token = Create("Saver");
    const std::string path = "/api/savedgames/TessmoorCloudSave";
    EXPECT_EQ(Call("GET", "/api/savedgames", std::nullopt, token).body, (json{{"savedGames", json::array()}}));
    EXPECT_EQ(Call("GET", path, std::nullopt, token).body["error"], "not_found");

    // The length is given because the data holds a zero byte; without it the string would end
    // after "one". The expected size of 9 counts these bytes and not their Base64 text.
    Reply first = Call("PUT", path, SavedGame(0, std::string("one\0bytes", 9), "first", 10, tinyPng), token);
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body, (json{{"name", "TessmoorCloudSave"},
                                {"version", 1},
                                {"description", "first"},
                                {"progress", 10},
                                {"playedTimeMs", 10000},
                                {"modified", "2024-01-08T12:00:00Z"},
                                {"size", 9},
                                {"hasCover", true}}));
    // A second "new" saved game of the same name is a conflict that shows the stored one.
    const Reply twice = Call("PUT", path, SavedGame(0, "other", "other", 1), token);
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(twice.body["error"], "conflict");
    // The conflict carries the stored version's details, the same object the first save answered
    // with, so a client can decide without asking again.
    EXPECT_EQ(twice.body["current"], first.body);

    Advance(60);
    const Reply second = Call("PUT", path, SavedGame(1, "two", "second", 20), token);
    ASSERT_EQ(second.status, 200) << second.raw;
    EXPECT_EQ(second.body["version"], 2);
    // The second save sent no cover, and the first one's is not carried over.
    EXPECT_EQ(second.body["hasCover"], false);
    EXPECT_EQ(second.body["modified"], "2024-01-08T12:01:00Z");

    Reply read = Call("GET", path, std::nullopt, token);
    EXPECT_EQ(read.body["data"], Base64("two"));
    EXPECT_EQ(read.body["description"], "second");
    // The version before the current one stays readable as a whole, with its own data, description
    // and cover flag.
    read = Call("GET", path + "?version=previous", std::nullopt, token);
    EXPECT_EQ(read.body["version"], 1);
    EXPECT_EQ(read.body["data"], Base64(std::string("one\0bytes", 9)));
    EXPECT_EQ(read.body["description"], "first");
    EXPECT_EQ(read.body["hasCover"], true);
    // The cover belongs to the version that brought it.
    EXPECT_EQ(Call("GET", path + "/cover", std::nullopt, token).status, 404);

    const Reply third = Call("PUT", path, SavedGame(2, "three", "third", 30, tinyPng), token);
    EXPECT_EQ(third.body["version"], 3);
    // The cover is answered as bare PNG bytes and not as JSON, so it is fetched directly and
    // compared byte for byte.
    HttpAnswer cover = HttpGet(server->Url(path + "/cover"), {"Authorization: Bearer " + token});
    EXPECT_EQ(cover.status, 200);
    EXPECT_EQ(cover.headers["content-type"], "image/png");
    EXPECT_EQ(cover.body, tinyPng);
    // "previous" moves along with each save: after the third it means version 2 and no longer
    // version 1.
    EXPECT_EQ(Call("GET", path + "?version=previous", std::nullopt, token).body["version"], 2);
    // A write on an old version changes nothing.
    const Reply stale = Call("PUT", path, SavedGame(1, "stale", "stale", 99), token);
    // The save was based on version 1 while 3 is stored. It is refused, and the read below shows
    // that the data is still "three".
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.body["current"]["version"], 3);
    EXPECT_EQ(Call("GET", path, std::nullopt, token).body["data"], Base64("three"));

    const Reply list = Call("GET", "/api/savedgames", std::nullopt, token);
    ASSERT_EQ(list.body["savedGames"].size(), 1u);
    EXPECT_EQ(list.body["savedGames"][0], third.body);

    // Another account sees none of it and cannot write over it.
    const std::string stranger = Create("Stranger");
    EXPECT_EQ(Call("GET", path, std::nullopt, stranger).status, 404);
    EXPECT_EQ(Call("GET", path + "/cover", std::nullopt, stranger).status, 404);
    EXPECT_EQ(Call("GET", "/api/savedgames", std::nullopt, stranger).body["savedGames"], json::array());
    // For this account the saved game does not exist, so a base of 3 is a conflict although it is
    // the owner's current version. Names are separate for each account.
    EXPECT_EQ(Call("PUT", path, SavedGame(3, "mine now", "x", 1), stranger).status, 409);
    EXPECT_EQ(Call("GET", path, std::nullopt, token).body["data"], Base64("three"));
    EXPECT_EQ(Call("GET", path, std::nullopt).status, 401);
}

TEST_P(AccountsTest, BadSavedGamesAreRefusedAndNothingIsStored) {
    const std::string token = Create("Careful");
    const std::string path = "/api/savedgames/Slot";
    // Stores version 1 first. The bad bodies below are based on it, so they would be accepted but
    // for their one defect.
    ASSERT_EQ(Call("PUT", path, SavedGame(0, "kept", "kept", 1), token).status, 200);
    std::string notPng = tinyPng;
    notPng[1] = 'Q';
    std::string badCrc = tinyPng;
    // In a PNG, offset 20 lies in the height field of the header chunk. The chunk's checksum
    // covers that field and is left as it was, while the signature stays whole.
    badCrc[20] = '\x03';
    json notBase64 = SavedGame(1, "x", "x", 1);
    // Four characters, so the length suits Base64 and only the '$' is wrong.
    notBase64["data"] = "abc$";
    json coverNumber = SavedGame(1, "x", "x", 1);
    coverNumber["cover"] = 5;
    json negative = SavedGame(1, "x", "x", 1);
    // Changed after the body is built, so that the played time stays at 1000 and the progress is
    // the only bad value.
    negative["progress"] = -3;
    json noData = SavedGame(1, "x", "x", 1);
    noData.erase("data");
    struct Case {
        const char* what;
        json body;
        long status;
        const char* error;
    };
    // The statuses sort the defects: 413 for a part over its limit, 415 for a cover that is not a
    // usable PNG, 400 for a body of the wrong shape. The data is one byte over its limit. The
    // large cover begins with a good picture, so it is refused for its size.
    const std::vector<Case> cases = {
        {"data over 3 MiB", SavedGame(1, std::string(3 * 1024 * 1024 + 1, 'd'), "x", 1), 413, "too_large"},
        {"cover over 800 KiB", SavedGame(1, "x", "x", 1, tinyPng + std::string(800 * 1024, 'c')), 413, "too_large"},
        {"cover not a PNG", SavedGame(1, "x", "x", 1, std::string("\xff\xd8\xff\xe0 JFIF") + std::string(64, 'j')), 415,
         "unsupported"},
        {"cover with a broken signature", SavedGame(1, "x", "x", 1, notPng), 415, "unsupported"},
        {"cover with a broken header", SavedGame(1, "x", "x", 1, badCrc), 415, "unsupported"},
        {"data not base64", notBase64, 400, "bad_request"},
        {"cover not a text", coverNumber, 400, "bad_request"},
        {"negative progress", negative, 400, "bad_request"},
        {"no data", noData, 400, "bad_request"},
        {"description too long", SavedGame(1, "x", std::string(5000, 'w'), 1), 413, "too_large"},
    };
    for (const Case& c : cases) {
        const Reply reply = Call("PUT", path, c.body, token);
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_EQ(reply.body.value("error", ""), c.error) << c.what;
    }
    // A body nested two million deep is refused like any other that is not a flat object.
    const std::string nested = "{\"data\": " + std::string(2'000'000, '[') + std::string(2'000'000, ']') + "}";
    const Reply deep = CallRaw("PUT", path, &nested, token);
    EXPECT_EQ(deep.status, 400);
    EXPECT_EQ(deep.body["error"], "bad_request");
    // These saves have base 0 and sound contents, so the name alone is the reason for the 400. The
    // last one holds encoded slashes and must not be taken for a path.
    for (const char* name : {"bad%20name", "a:b", "..%2F..%2Fetc"}) {
        EXPECT_EQ(Call("PUT", std::string("/api/savedgames/") + name, SavedGame(0, "x", "x", 1), token).status, 400)
            << name;
    }
    EXPECT_EQ(Call("PUT", "/api/savedgames/" + std::string(101, 'n'), SavedGame(0, "x", "x", 1), token).status, 400);
    const Reply kept = Call("GET", path, std::nullopt, token);
    // Still version 1 with its first data, and still the only saved game: none of the refused
    // saves changed or added anything.
    EXPECT_EQ(kept.body["version"], 1);
    EXPECT_EQ(kept.body["data"], Base64("kept"));
    EXPECT_EQ(Call("GET", "/api/savedgames", std::nullopt, token).body["savedGames"].size(), 1u);
    EXPECT_EQ(HttpGet(server->Url("/time.php")).status, 200);
}

TEST_P(AccountsTest, TheLargestSavedGameFitsAndOneByteMoreIsRefused) {
    const std::string token = Create("Big");
    const std::string data(protocol::maxSavedGameBytes, '\x7f');
    // The picture is padded with zero bytes to exactly the cover's limit, so the service has to
    // accept bytes after the end of the PNG.
    std::string cover = tinyPng + std::string(protocol::maxCoverBytes - tinyPng.size(), '\0');
    const Reply stored = Call("PUT", "/api/savedgames/Big", SavedGame(0, data, "big", 1, cover), token);
    ASSERT_EQ(stored.status, 200) << stored.raw.substr(0, 200);
    EXPECT_EQ(stored.body["size"], protocol::maxSavedGameBytes);
    EXPECT_EQ(Call("GET", "/api/savedgames/Big", std::nullopt, token).body["data"], Base64(data));
    // A body past the saved game's limit is not read at all.
    const std::string tooLong(protocol::maxSavedGameRequestBytes + 1, ' ');
    const Reply refused = CallRaw("PUT", "/api/savedgames/Big", &tooLong, token);
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.body["error"], "too_large");
    // Every other request keeps the small limit.
    const std::string nineKilobytes = json{{"score", 1}, {"pad", std::string(9000, ' ')}}.dump();
    EXPECT_EQ(CallRaw("POST", "/api/leaderboards/highscoreBestScore/scores", &nineKilobytes, token).status, 413);
    // The refused body left the stored version alone.
    EXPECT_EQ(Call("GET", "/api/savedgames/Big", std::nullopt, token).body["version"], 1);
}

TEST_P(AccountsTest, TwoClientsWritingAtOnceLeaveOneWholeVersion) {
    const std::string token = Create("Twice");
    const std::string path = "/api/savedgames/TessmoorCloudSave";
    ASSERT_EQ(Call("PUT", path, SavedGame(0, "start", "start", 0), token).status, 200);
    // Each writer's version is its own letter throughout: bytes, description and progress.
    const std::string a(200'000, 'A');
    const std::string b(200'000, 'B');
    // The version both writers build on. It is changed only after the two threads have been
    // joined, so they can read it without a lock.
    int64_t version = 1;
    for (int round = 0; round < 12; ++round) {
        std::vector<long> statuses(2);
        // Each thread writes to its own element of statuses, and expectations are checked only
        // after the joins.
        std::thread first([&] { statuses[0] = Call("PUT", path, SavedGame(version, a, "A", 1), token).status; });
        std::thread second([&] { statuses[1] = Call("PUT", path, SavedGame(version, b, "B", 2), token).status; });
        first.join();
        second.join();
        // Either writer may win, so the statuses are sorted: exactly one 200 and one 409, in
        // whatever order they came.
        std::sort(statuses.begin(), statuses.end());
        ASSERT_EQ(statuses, (std::vector<long>{200, 409})) << "round " << round;
        const Reply now = Call("GET", path, std::nullopt, token);
        ASSERT_EQ(now.body["version"], version + 1);
        const bool isA = now.body["description"] == "A";
        // The description tells who won, and the data and the progress must then be the same
        // writer's. A version mixed from both saves would fail here.
        EXPECT_EQ(now.body["data"], Base64(isA ? a : b));
        EXPECT_EQ(now.body["progress"], isA ? 1 : 2);
        const Reply previous = Call("GET", path + "?version=previous", std::nullopt, token);
        EXPECT_EQ(previous.body["version"], version);
        // In the first round the previous version is the "start" save, which belongs to neither
        // writer. From the second round on it is an earlier winner's and must be whole too.
        if (round > 0) {
            const bool wasA = previous.body["description"] == "A";
            EXPECT_EQ(previous.body["data"], Base64(wasA ? a : b));
        }
        ++version;
    }
}

TEST_P(AccountsTest, AnAccountKeepsABoundedNumberOfSavedGames) {
    const std::string token = Create("Hoarder");
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(Call("PUT", "/api/savedgames/s" + std::to_string(i), SavedGame(0, "x", "x", 1), token).status, 200);
    }
    // The twenty-first name is refused with 403 although the save itself is sound.
    const Reply refused = Call("PUT", "/api/savedgames/one-more", SavedGame(0, "x", "x", 1), token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["error"], "forbidden");
    // The ones it holds still take new versions.
    EXPECT_EQ(Call("PUT", "/api/savedgames/s3", SavedGame(1, "y", "y", 2), token).status, 200);
}

// Runs every AccountsTest once for each store. GoogleTest adds the returned word to the test's
// name, so it must be unique and free of spaces. The PostgreSQL runs are skipped in SetUp when
// there is no store to use.
INSTANTIATE_TEST_SUITE_P(Stores, AccountsTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres"; });

// Sign-ins beyond what the password threads and their queue take are refused at once, while
// every other request is answered. At the real cost a hash takes tens of milliseconds, so the
// sign-ins sent together overlap.
class PasswordQueueTest : public AccountsTest {
protected:
    // One sign-in can be hashed while one more waits; a further one that arrives meanwhile has no
    // place and is refused.
    void ConfigureHttp(HttpOptions& http) override {
        http.passwordThreads = 1;
        http.maxPasswordWaiting = 1;
    }
    // Replaces the cheap test cost set in SetUp, since this hook runs after it. With the cheap
    // hash the sign-ins could finish one after another and the queue might never fill.
    void ConfigureAccounts(AccountOptions& accounts) override { accounts.passwordCost = PasswordCost::Interactive; }
};

TEST_P(PasswordQueueTest, SignInsOverTheQueueAreBusyAndOtherRoutesAnswer) {
    // Hashes a password too, but has finished before the threads start, so it takes no place in
    // the queue.
    Create("Queued", "password1");
    // Given its full size before the threads start, so that no element moves while they write,
    // each to its own.
    std::vector<long> statuses(12);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back(
            [&, i] { statuses[i] = SignIn("Queued", "password1", "10.9.0." + std::to_string(i)).status; });
    }
    for (auto& t : threads) {
        t.join();
    }
    const auto served = std::count(statuses.begin(), statuses.end(), 200);
    const auto busy = std::count(statuses.begin(), statuses.end(), 503);
    // How many get through depends on timing, so only the lower bounds are fixed: at least one
    // served and one refused.
    EXPECT_GE(served, 1);
    EXPECT_GE(busy, 1);
    // All twelve are either 200 or 503, so being busy is never reported as a wrong password or as
    // a lock.
    EXPECT_EQ(served + busy, static_cast<long>(statuses.size()));
    EXPECT_EQ(Call("GET", "/api/leaderboards/highscoreBestScore").status, 200);
}

// A derived fixture does not take over the parameters of AccountsTest and needs its own
// instantiation. The tests written for AccountsTest are not run again under this one.
INSTANTIATE_TEST_SUITE_P(Stores, PasswordQueueTest, ::testing::Values(StoreKind::Sqlite),
                         [](const auto&) { return "Sqlite"; });

} // namespace
} // namespace tessmoor::server::test
