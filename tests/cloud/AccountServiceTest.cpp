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

} // namespace
} // namespace tessmoor
