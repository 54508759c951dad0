// The service client's hold on the session: a refusal of a session forgets that session only.
// A request still under way when the player signs out and in again is answered for the old
// session; its 401 must not sign the player out of the new one.
#include "cloud/AccountService.h"

#include "platform/Http.h"
#include "platform/PreferenceStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tessmoor {
namespace {

// Holds every request until the test answers it.
class HeldHttp : public HttpBackend {
public:
    void Begin(std::shared_ptr<HttpRequest> request) override { held.push_back(std::move(request)); }
    void Advance() override {}
    std::vector<std::shared_ptr<HttpRequest>> held;
};

void Refuse(HttpRequest& r) {
    r.transferred = true;
    r.status = 401;
    r.response = R"({"error":"unauthorized","message":"sign in first"})";
    r.done = true;
}

bool SentWith(const HttpRequest& r, const std::string& token) {
    return std::find(r.headers.begin(), r.headers.end(), "Authorization: Bearer " + token) != r.headers.end();
}

TEST(AccountService, ARefusalOfAnEarlierSessionLeavesTheNewOneAndARefusalOfTheKeptOneForgetsIt) {
    TempFolder data;
    ASSERT_TRUE(UsePreferenceFolder(data.Path()).ok());
    auto backend = std::make_unique<HeldHttp>();
    HeldHttp& http = *backend;
    Http::SetBackend(std::move(backend));
    const std::string oldToken(64, 'a'), newToken(64, 'b');
    Preferences::Get().SetString(AccountService::kTokenKey, oldToken);

    AccountService service;
    int answers = 0;
    service.SubmitScore("highscoreBestGameScore", 10, [&answers](auto) { ++answers; });
    ASSERT_EQ(http.held.size(), 1u);
    ASSERT_TRUE(SentWith(*http.held[0], oldToken));

    // Meanwhile the player signed in again; then the old session's refusal arrives.
    Preferences::Get().SetString(AccountService::kTokenKey, newToken);
    Refuse(*http.held[0]);
    service.Poll();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(Preferences::Get().GetString(AccountService::kTokenKey), newToken);

    // A refusal of the session the device keeps forgets it.
    service.SubmitScore("highscoreBestGameScore", 11, [&answers](auto) { ++answers; });
    ASSERT_EQ(http.held.size(), 2u);
    ASSERT_TRUE(SentWith(*http.held[1], newToken));
    Refuse(*http.held[1]);
    service.Poll();
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(Preferences::Get().HasKey(AccountService::kTokenKey));

    Http::SetBackend(nullptr);
    Preferences::Use(nullptr);
}

void Session(HttpRequest& r, const std::string& token, const std::string& name) {
    r.transferred = true;
    r.status = 200;
    r.response = R"({"token":")" + token + R"(","account":{"id":7,"name":")" + name + R"("}})";
    r.done = true;
}

// A sign-in given up while on its way leaves the device without its session, and the service
// is told to end it; a sign-in started after that keeps its own session even when the given-up
// one is answered last.
TEST(AccountService, AGivenUpSignInKeepsNoSessionEndsItAtTheServiceAndLeavesALaterSignInAlone) {
    TempFolder data;
    ASSERT_TRUE(UsePreferenceFolder(data.Path()).ok());
    auto backend = std::make_unique<HeldHttp>();
    HeldHttp& http = *backend;
    Http::SetBackend(std::move(backend));
    const std::string givenUp(64, 'c'), later(64, 'd');

    AccountService service;
    std::vector<std::string> answers;
    auto record = [&answers](ServiceResult<AccountData> r) { answers.push_back(r ? r.value().name : r.error().code); };
    service.SignIn("ada", "correct horse", record);
    service.CancelSignIn();
    service.CreateAccount("bea", "battery staple", record);
    ASSERT_EQ(http.held.size(), 2u);

    Session(*http.held[1], later, "bea");
    service.Poll();
    Session(*http.held[0], givenUp, "ada");
    service.Poll();
    EXPECT_EQ(answers, (std::vector<std::string>{"bea", "cancelled"}));
    EXPECT_EQ(Preferences::Get().GetString(AccountService::kTokenKey), later);
    ASSERT_TRUE(service.SignedInAccount().has_value());
    EXPECT_EQ(service.SignedInAccount()->name, "bea");
    // The given-up session is ended with its own token, not the kept one.
    ASSERT_EQ(http.held.size(), 3u);
    EXPECT_EQ(http.held[2]->method, "DELETE");
    EXPECT_TRUE(SentWith(*http.held[2], givenUp));
    Refuse(*http.held[2]);
    service.Poll();
    EXPECT_EQ(Preferences::Get().GetString(AccountService::kTokenKey), later);

    // Given up with nobody signed in: the device stays signed out.
    AccountService fresh;
    Preferences::Get().DeleteKey(AccountService::kTokenKey);
    fresh.SignIn("ada", "correct horse", record);
    fresh.CancelSignIn();
    ASSERT_EQ(http.held.size(), 4u);
    Session(*http.held[3], givenUp, "ada");
    fresh.Poll();
    EXPECT_EQ(answers.back(), "cancelled");
    EXPECT_FALSE(fresh.SignedInAccount().has_value());
    EXPECT_FALSE(Preferences::Get().HasKey(AccountService::kTokenKey));

    Http::SetBackend(nullptr);
    Preferences::Use(nullptr);
}

} // namespace
} // namespace tessmoor
