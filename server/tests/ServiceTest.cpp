// The service over HTTP on loopback, the same cases against the SQLite and the PostgreSQL
// store: every request and its answer, and hostile input that must be refused with
// nothing stored.
#include "Form.h"
#include "ServerFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace tessmoor::server::test {
namespace {

// Drives a running service with real HTTP requests and checks both the answers and what the store
// holds afterwards. SetUp obtains a store of the parameter's kind, writes a promo list and starts
// a server over both; the cases then send forms through Post, UploadDaily and Download, or use the
// store directly. The server works on the fixture's store by reference, so the store has to
// outlive it. Start may be called again within a case to change options: the server is replaced
// while the stored data stays.
constexpr const char* firefox =
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:69.0) Gecko/20100101 Firefox/69.0";

class ServiceTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // GTEST_SKIP leaves SetUp at once and the test body is not run, but GoogleTest still calls
    // TearDown. TearDown therefore has to cope with a null server and an empty promoFile.
    void SetUp() override {
        storage = std::make_unique<TestStore>(GetParam());
        if (!storage->store) {
            GTEST_SKIP() << "PostgreSQL tests skipped: " << storage->skipReason;
        }
        // A store with a folder of its own keeps the promo file there. Otherwise the file goes to
        // the shared temp directory with the process id in its name, for example promo-4321.txt,
        // so that test processes running side by side do not overwrite each other's list.
        promoFile = storage->folder.empty() ? std::string() : storage->folder + "/promo.txt";
        if (promoFile.empty()) {
            promoFile =
                (std::filesystem::temp_directory_path() / ("promo-" + std::to_string(::getpid()) + ".txt"))
                    .string();
        }
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the server starts.
        std::ofstream(promoFile) << promoText;
        Start(ServiceOptions{});
    }
    void TearDown() override {
        // The server goes first, while the store it refers to and the promo file are still there.
        server.reset();
        if (!promoFile.empty())
            std::filesystem::remove(promoFile);
    }
    // The uploads here are the older clients' ones, without a day ticket, which the service
    // takes when its operator allows unchecked scores; the checked uploads have their own tests.
    void Start(ServiceOptions options, HttpOptions http = {}) {
        // The old server must end before the new one is built. The assignment below alone would
        // construct the second while the first was still running on the same store.
        server.reset();
        // The member overwrites whatever the caller put into the options, so a test that wants
        // another list has to change promoFile before calling Start.
        options.promoFile = promoFile;
        options.allowUncheckedScores = true;
        // A limit of 60 becomes 0, even when a test asked for 60 itself; other values pass through
        // unchanged.
        if (options.rateLimitPerMinute == 60)
            options.rateLimitPerMinute = 0;
        server = std::make_unique<RunningServer>(*storage->store, options, http);
    }
    HttpAnswer Post(const char* path, const std::vector<std::pair<std::string, std::string>>& fields) {
        return HttpPost(server->Url(path), FormBody(fields), {firefox});
    }
    // Score and weekday are texts and go out exactly as given. The default date is a Monday, as
    // the service requires of a week date.
    HttpAnswer UploadDaily(const PlayerKey& key, const std::string& name, const std::string& score,
                           const std::string& weekday, const std::string& date = "2024-1-8") {
        return Post(dailyUpload, {{"action", "update"},
                                  {"username", name},
                                  {"userid", key.userid},
                                  {"score", score},
                                  {"weekdayIndex", weekday},
                                  {"date", date},
                                  {"usersecret", key.secret}});
    }
    nlohmann::json Download(const char* path, const std::string& date = "2024-1-8") {
        const HttpAnswer answer = Post(path, {{"action", "get"}, {"date", date}});
        // This has to be EXPECT, since ASSERT macros only work in functions returning void. After
        // a wrong status the parse still runs, and a body that is not JSON throws and fails the
        // test.
        EXPECT_EQ(answer.status, 200) << answer.body;
        return nlohmann::json::parse(answer.body);
    }

    const std::string promoText =
        R"({"crossPromoGameData":[{"gameName":"Other","gameDesc":"d","gameIconURL":"","storeURLiOS":"","storeURLAndroid":""}]})";
    // Members are destroyed in reverse order, so with storage declared before server the server is
    // gone first even without TearDown.
    std::unique_ptr<TestStore> storage;
    std::unique_ptr<RunningServer> server;
    std::string promoFile;
};

TEST_P(ServiceTest, TimeIsTheServiceClockInUtcAsFourteenDigits) {
    server->clockSeconds = 1704758523; // 2024-01-09 00:02:03 UTC
    const HttpAnswer answer = HttpGet(server->Url("/time.php"));
    EXPECT_EQ(answer.status, 200);
    // The order is day, month, year, hour, minute, second: 09 01 2024 00 02 03. Day and month
    // differ, as do the three time parts, so swapped parts or a lost leading zero would show.
    EXPECT_EQ(answer.body, "09012024000203");
}

TEST_P(ServiceTest, PlayerIdsAreRandomAndComeWithASecretThatOnlyTheirHashIsStored) {
    const PlayerKey a = NewPlayer(*server);
    const PlayerKey b = NewPlayer(*server);
    EXPECT_TRUE(std::regex_match(a.userid, std::regex("[0-9a-f]{32}"))) << a.userid;
    EXPECT_TRUE(std::regex_match(a.secret, std::regex("[0-9a-f]{64}"))) << a.secret;
    EXPECT_NE(a.userid, b.userid);
    EXPECT_NE(a.secret, b.secret);
    const auto hash = storage->store->PlayerSecretHash(a.userid);
    // ASSERT stops here when the player is unknown, because the next lines dereference the result.
    ASSERT_TRUE(hash);
    EXPECT_NE(*hash, a.secret);
    // Secret and hash are both 64 characters long, so the length alone could not tell them apart;
    // the comparison above does that.
    EXPECT_EQ(hash->size(), 64u);
}

TEST_P(ServiceTest, DailyUploadsAccumulateAndComeBackAsDocumentsOfStrings) {
    const PlayerKey me = NewPlayer(*server);
    const PlayerKey other = NewPlayer(*server);
    EXPECT_EQ(UploadDaily(me, "Me", "52", "1").body, "RESULT_OK");
    EXPECT_EQ(UploadDaily(me, "Me", "40", "1").body, "RESULT_OK");
    // The zero-padded date must land in the same week as "2024-1-8". The download below finds this
    // entry under the short form.
    EXPECT_EQ(UploadDaily(other, "Other", "90", "3", "2024-01-08").body, "RESULT_OK");
    EXPECT_EQ(UploadDaily(other, "Other", "70", "3", "2024-1-15").body, "RESULT_OK");

    const nlohmann::json document = Download(dailyDownload);
    const auto& entries = document.at("weeklyChallengeHighscoreData");
    // Two scores of one player on one weekday are both kept, and the other player's makes three;
    // the upload for the 15th belongs to another week. ASSERT guards the indexing that follows.
    ASSERT_EQ(entries.size(), 3u);
    // Rank 1 for a score of 52, although the week also holds a 90, shows that ranks are counted
    // within a weekday: the 90 belongs to weekday 3. Comparing the whole object also fails on an
    // extra field or on a number sent in place of a string.
    EXPECT_EQ(entries[0], (nlohmann::json{{"userid", me.userid},
                                          {"username", "Me"},
                                          {"score", "52"},
                                          {"date", "2024-1-8"},
                                          {"weekdayIndex", "1"},
                                          {"rank", "1"},
                                          {"checked", "0"}}));
    EXPECT_EQ(entries[1].at("score"), "40");
    EXPECT_EQ(entries[2].at("userid"), other.userid);
    EXPECT_EQ(entries[2].at("weekdayIndex"), "3");
    for (const auto& entry : entries) {
        // Searching the dumped entry covers all its fields, so a secret would be found under
        // whatever name it appeared.
        EXPECT_EQ(entry.dump().find(me.secret), std::string::npos);
        EXPECT_EQ(entry.dump().find(other.secret), std::string::npos);
    }
    EXPECT_EQ(Download(dailyDownload, "2024-1-15").at("weeklyChallengeHighscoreData").size(), 1u);
    // A week without entries still answers with the list, only empty; at() would throw if the key
    // were absent.
    EXPECT_TRUE(Download(dailyDownload, "2024-1-22").at("weeklyChallengeHighscoreData").empty());
}

TEST_P(ServiceTest, AWeeklyUploadReplacesThePlayersEntryOfThatWeek) {
    const PlayerKey me = NewPlayer(*server);
    auto upload = [&](const std::string& score, const std::string& scores) {
        return Post(weeklyUpload, {{"action", "update"},
                                   {"username", "Me"},
                                   {"userid", me.userid},
                                   {"score", score},
                                   {"weeklyScores", scores},
                                   {"date", "2024-1-8"},
                                   {"usersecret", me.secret}});
    };
    // The entry is made of the daily entries the service holds: without any there is none.
    EXPECT_EQ(upload("0", "0,0,0,0,0,0").status, 409);
    EXPECT_EQ(UploadDaily(me, "Me", "52", "1").body, "RESULT_OK");
    EXPECT_EQ(UploadDaily(me, "Me", "48", "3").body, "RESULT_OK");
    // 100 / 6 is 16; a claimed sum that is not the service's is refused and changes nothing.
    EXPECT_EQ(upload("17", "52,0,48,0,0,0").status, 409);
    EXPECT_TRUE(Download(weeklyDownload).at("weeklyChallengeHighscoreData").empty());
    // 52 + 48 = 100, and 100 / 6 rounds down to 16. The divisor is the six days of the week, not
    // the two days played.
    EXPECT_EQ(upload("16", "52,0,48,0,0,0").body, "RESULT_OK");
    EXPECT_EQ(UploadDaily(me, "Me", "50", "4").body, "RESULT_OK");
    // The service stores its own day texts, whatever the client claimed for them.
    EXPECT_EQ(upload("25", "1,1,1,1,1,1").body, "RESULT_OK");
    const auto entries = Download(weeklyDownload).at("weeklyChallengeHighscoreData");
    // Two weekly uploads were accepted, yet one entry remains: the second took the place of the
    // first.
    ASSERT_EQ(entries.size(), 1u);
    // 52 + 48 + 50 = 150, and 150 / 6 = 25. Weekday n fills the nth place of weeklyScores, and a
    // day without an entry counts as 0, hence "52,0,48,50,0,0".
    EXPECT_EQ(entries[0], (nlohmann::json{{"userid", me.userid},
                                          {"username", "Me"},
                                          {"score", "25"},
                                          {"date", "2024-1-8"},
                                          {"weeklyScores", "52,0,48,50,0,0"},
                                          {"rank", "1"},
                                          {"checked", "0"}}));
}

TEST_P(ServiceTest, PromoListNewsletterHealthAndRoutes) {
    HttpAnswer promo = HttpGet(server->Url("/CrossPromo/CrossPromoGameDataJson.txt"));
    EXPECT_EQ(promo.status, 200);
    EXPECT_EQ(promo.body, promoText);
    // The icons beside the list; names that would reach elsewhere find nothing.
    {
        // Process id and store kind together keep the folder apart from other processes and from
        // the same case run on the other store.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("promo-icons-" + std::to_string(::getpid()) + "-" + std::to_string(static_cast<int>(GetParam())));
        std::filesystem::create_directories(folder / "icons");
        std::ofstream(folder / "list.txt") << promoText;
        std::ofstream(folder / "icons" / "sun-1.png", std::ios::binary) << "\x89PNG icon bytes";
        // This file really exists one level above the icons, so a 404 for the paths with ".."
        // means more than a missing file.
        std::ofstream(folder / "secret.png") << "not for you";
        // The fixture's own path is put aside and restored below, so that later requests and
        // TearDown work on the original file again.
        const std::string ownList = promoFile;
        promoFile = (folder / "list.txt").string();
        Start(ServiceOptions{});
        HttpAnswer icon = HttpGet(server->Url("/CrossPromo/icons/sun-1.png"));
        EXPECT_EQ(icon.status, 200);
        EXPECT_EQ(icon.body, "\x89PNG icon bytes");
        EXPECT_EQ(icon.headers["content-type"], "image/png");
        for (const char* bad : {"/CrossPromo/icons/..%2Fsecret.png", "/CrossPromo/icons/../secret.png",
                                "/CrossPromo/icons/Sun.png", "/CrossPromo/icons/sun-1.txt",
                                "/CrossPromo/icons/none.png"})
            EXPECT_EQ(HttpGet(server->Url(bad)).status, 404) << bad;
        std::filesystem::remove_all(folder);
        promoFile = ownList;
        Start(ServiceOptions{});
    }

    // The list disappears while the server is running, and the next request must notice, so the
    // content may not be held from startup. TearDown removes the same path again, which is
    // harmless: remove only returns false for a missing file.
    std::filesystem::remove(promoFile);
    EXPECT_EQ(HttpGet(server->Url("/CrossPromo/CrossPromoGameDataJson.txt")).status, 404);

    HttpAnswer newsletter = HttpGet(server->Url("/newsletter/"));
    EXPECT_EQ(newsletter.status, 200);
    // A search instead of equality leaves room for a charset after the media type.
    EXPECT_NE(newsletter.headers["content-type"].find("text/html"), std::string::npos);
    EXPECT_NE(newsletter.body.find("newsletter"), std::string::npos);

    const HttpAnswer health = HttpGet(server->Url("/health"));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "OK " + storage->store->Kind() + "\n");

    EXPECT_EQ(HttpGet(server->Url("/nothing.php")).status, 404);
    // An unknown path gives 404, while a known path asked with the wrong method gives 405, in both
    // directions: GET on a download and POST on the time.
    EXPECT_EQ(HttpGet(server->Url(dailyDownload)).status, 405);
    EXPECT_EQ(HttpPost(server->Url("/time.php"), "").status, 405);
}

TEST_P(ServiceTest, BoardPageRanksTheWeekAndEscapesNames) {
    // Names the upload checks would refuse, as a database filled by other means may hold.
    storage->store->AddDailyEntry({"u1", "<script>alert(1)</script>", 90, "2024-1-8", 2});
    storage->store->AddDailyEntry({"u2", "Bee", 90, "2024-1-8", 2});
    storage->store->AddDailyEntry({"u3", "Cee&Co", 85, "2024-1-8", 2});
    storage->store->PutWeeklyEntry({"u2", "\"quoted\"", 30, "2024-1-8", "90,90,0,0,0,0"});
    server->clockSeconds = 1705190400; // Sunday 2024-01-14: still the week of the 8th
    const HttpAnswer page = HttpGet(server->Url("/Tessmoor/WeeklyChallenge/"));
    EXPECT_EQ(page.status, 200);
    // The search covers the whole page, so the page's own markup may not contain a plain script
    // tag either.
    EXPECT_EQ(page.body.find("<script>"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.body.find("Cee&amp;Co"), std::string::npos);
    EXPECT_NE(page.body.find("&quot;quoted&quot;"), std::string::npos);
    // The two scores of 90 share rank 1 and the 85 follows as rank 2, not 3: equal scores use up a
    // single rank.
    EXPECT_NE(page.body.find("<td>1.</td><td>90</td><td>Bee</td>"), std::string::npos);
    EXPECT_NE(page.body.find("<td>2.</td><td>85</td><td>Cee&amp;Co</td>"), std::string::npos);
    EXPECT_EQ(HttpGet(server->Url("/Tessmoor/WeeklyChallenge/?date=2024-1-15")).body.find("Bee"),
              std::string::npos);
    // The 9th is a Tuesday. A date that does not start a week is refused, not moved back to its
    // Monday.
    EXPECT_EQ(HttpGet(server->Url("/Tessmoor/WeeklyChallenge/?date=2024-1-9")).status, 400);
}

TEST_P(ServiceTest, HostileUploadsAreRefusedAndStoreNothing) {
    const PlayerKey me = NewPlayer(*server);
    const PlayerKey other = NewPlayer(*server);
    // Taken after both players exist, so that their creation does not count as a change.
    const StoreCounts before = storage->store->Counts();
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // A form that would be accepted as it stands. The cases below change or drop one field of it,
    // so a refusal can be put down to that field.
    const Fields good = {{"action", "update"},     {"username", "Me"},    {"userid", me.userid},
                         {"score", "50"},          {"weekdayIndex", "2"}, {"date", "2024-1-8"},
                         {"usersecret", me.secret}};
    // Works on a copy and replaces the value of a field already there; a name that is not in the
    // form would change nothing.
    auto with = [&](const std::string& name, const std::string& value) {
        Fields fields = good;
        for (auto& field : fields) {
            if (field.first == name)
                field.second = value;
        }
        return fields;
    };
    auto without = [&](const std::string& name) {
        Fields fields;
        for (const auto& field : good) {
            if (field.first != name)
                fields.push_back(field);
        }
        return fields;
    };
    const std::string sql = "1'); DELETE FROM daily_entries; --";
    const std::string script = "<script>alert(1)</script>";
    struct Case {
        const char* what;
        Fields fields;
        long status;
    };
    // A form that is malformed or lacks a field gives 400; a well-formed one whose secret does not
    // fit the id gives 403. So an empty secret is 403 but a missing one 400, and another player's
    // id sent with one's own secret is 403.
    std::vector<Case> cases = {
        {"negative score", with("score", "-1"), 400},
        {"huge score", with("score", "99999999999999999999999"), 400},
        {"score with text", with("score", "50 OR 1=1"), 400},
        {"weekday 0", with("weekdayIndex", "0"), 400},
        {"weekday 7", with("weekdayIndex", "7"), 400},
        {"weekday -1", with("weekdayIndex", "-1"), 400},
        {"not a Monday", with("date", "2024-1-9"), 400},
        {"no real date", with("date", "2024-2-30"), 400},
        {"empty name", with("username", ""), 400},
        {"long name", with("username", std::string(maxUserNameLength + 1, 'a')), 400},
        {"invalid UTF-8 name", with("username", "\xC3\x28"), 400},
        {"wrong action", with("action", "delete"), 400},
        {"another player's id", with("userid", other.userid), 403},
        {"unknown id", with("userid", "0123456789abcdef0123456789abcdef"), 403},
        {"empty secret", with("usersecret", ""), 403},
        {"no secret", without("usersecret"), 400},
        {"no score", without("score"), 400},
        {"no id", without("userid"), 400},
        {"no date", without("date"), 400},
        {"no weekday", without("weekdayIndex"), 400},
    };
    // Each field in turn carries both texts. Only usersecret expects 403: there, odd text is
    // simply a secret that does not match, while the other fields fail their format check.
    for (const std::string name :
         {"username", "userid", "score", "weekdayIndex", "date", "usersecret", "action"}) {
        cases.push_back({"SQL text", with(name, sql), name == "usersecret" ? 403L : 400L});
        cases.push_back({"script text", with(name, script), name == "usersecret" ? 403L : 400L});
    }
    for (const Case& c : cases) {
        const HttpAnswer answer = Post(dailyUpload, c.fields);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_EQ(answer.body.find("RESULT_OK"), std::string::npos) << c.what;
        // rfind with position 0 can only match at the very start, so this is a prefix test that
        // does not scan the body.
        EXPECT_EQ(answer.body.rfind("ERROR: ", 0), 0u) << c.what << ": " << answer.body;
    }
    // The weekly upload's own field.
    for (const std::string& scores : {std::string("1,2,3"), std::string("1,2,3,4,5,-6"), sql, script}) {
        // This player has no daily entries yet, for which a well-formed weekly upload gets 409.
        // The expected 400 shows that the format is checked first.
        const HttpAnswer answer = Post(weeklyUpload, {{"action", "update"},
                                                      {"username", "Me"},
                                                      {"userid", me.userid},
                                                      {"score", "5"},
                                                      {"weeklyScores", scores},
                                                      {"date", "2024-1-8"},
                                                      {"usersecret", me.secret}});
        EXPECT_EQ(answer.status, 400) << scores;
    }
    // Bodies the form reader refuses as a whole.
    for (const std::string& body : {std::string("action=update&score=%"), std::string("userid=a&userid=b"),
                                    std::string("action=update&username=%FF%FE")}) {
        EXPECT_EQ(HttpPost(server->Url(dailyUpload), body).status, 400) << body;
    }
    // The board requests check their week date as well.
    for (const char* path : {dailyDownload, weeklyDownload}) {
        for (const std::string& date : {sql, script, std::string("2024-1-9"), std::string("")}) {
            EXPECT_EQ(Post(path, {{"action", "get"}, {"date", date}}).status, 400) << path << " " << date;
        }
        EXPECT_EQ(Post(path, {{"action", "update"}, {"date", "2024-1-8"}}).status, 400) << path;
    }
    EXPECT_EQ(storage->store->Counts(), before);
    // The unchanged form is accepted afterwards and adds exactly one entry, which proves that the
    // refusals came from the altered fields and that the count does react to a stored upload.
    EXPECT_EQ(UploadDaily(me, "Me", "50", "2").body, "RESULT_OK");
    EXPECT_EQ(storage->store->Counts().dailyEntries, before.dailyEntries + 1);
}

TEST_P(ServiceTest, OversizedBodiesAndHeadersAreRefusedAndStoreNothing) {
    const PlayerKey me = NewPlayer(*server);
    const StoreCounts before = storage->store->Counts();
    std::string body = FormBody({{"action", "update"},
                                 {"username", "Me"},
                                 {"userid", me.userid},
                                 {"score", "5"},
                                 {"weekdayIndex", "1"},
                                 {"date", "2024-1-8"},
                                 {"usersecret", me.secret}});
    // The form is complete and valid without the padding, so its size is the reason for the
    // refusal. 9 * 1024 is 9216 bytes of filler.
    body += "&padding=" + std::string(9 * 1024, 'x');
    const HttpAnswer answer = HttpPost(server->Url(dailyUpload), body);
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.body.find("larger than"), std::string::npos);
    const HttpAnswer header = HttpPost(server->Url(dailyDownload), "action=get&date=2024-1-8",
                                       {"X-Filler: " + std::string(9 * 1024, 'y')});
    EXPECT_EQ(header.status, 431);
    EXPECT_EQ(storage->store->Counts(), before);
}

TEST_P(ServiceTest, IdsUploadsAndPagesHaveLimitsOfTheirOwnPerClientBehindATrustedProxy) {
    ServiceOptions options;
    options.idsPerMinute = 2;
    options.uploadsPerMinute = 3;
    options.pagesPerMinute = 2;
    HttpOptions http;
    std::string why;
    // The test itself connects over loopback, so this is the peer address whose X-Forwarded-For
    // header the service will believe.
    http.trustedProxies = *TrustedProxies::Parse("127.0.0.1", why);
    Start(options, http);
    auto from = [](const std::string& client) { return "X-Forwarded-For: " + client; };
    // The lambda asks the current server for its URL on each call, so it still works after the
    // restart at the end of this test.
    auto id = [&](const std::string& client) { return HttpGet(server->Url("/id/getID.php"), {from(client)}); };
    const std::string a = "198.51.100.7";
    const std::string b = "198.51.100.8";

    const HttpAnswer first = id(a);
    ASSERT_EQ(first.status, 200);
    // The id arrives as the body and the secret in a header of the same answer; at() throws if the
    // header is missing.
    const PlayerKey key{first.body, first.headers.at("x-player-secret")};
    // The request that fetched the key already counted, so this is the second of the two allowed.
    EXPECT_EQ(id(a).status, 200);
    EXPECT_EQ(id(a).status, 429) << "the third id request of a minute";
    EXPECT_EQ(id(b).status, 200) << "another client behind the same proxy";
    // Uploads are counted apart from id requests.
    auto upload = [&](const std::string& client, const std::string& score) {
        // Post cannot send a forwarding header, so the upload is built here with the client's
        // address beside the browser's.
        return HttpPost(server->Url(dailyUpload),
                        FormBody({{"action", "update"},
                                  {"username", "Me"},
                                  {"userid", key.userid},
                                  {"score", score},
                                  {"weekdayIndex", "1"},
                                  {"date", "2024-1-8"},
                                  {"usersecret", key.secret}}),
                        {firefox, from(client)});
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(upload(a, std::to_string(i)).status, 200) << i;
    }
    EXPECT_EQ(upload(a, "9").status, 429);
    EXPECT_EQ(upload(b, "9").status, 200);
    // An IPv6 client counts by its /64: a new address of the same block does not help.
    EXPECT_EQ(id("2001:db8:1:2::1").status, 200);
    // The first four groups, 2001:db8:1:2, are the 64 bits that count. The third address below
    // differs only after them and is refused, while 2001:db8:1:3 is another block and starts at
    // zero.
    EXPECT_EQ(id("2001:db8:1:2::ffff").status, 200);
    EXPECT_EQ(id("2001:db8:1:2:abcd::7").status, 429);
    EXPECT_EQ(id("2001:db8:1:3::1").status, 200);
    // Pages have their own limit; downloads and the time have none.
    const std::string page = server->Url("/Tessmoor/WeeklyChallenge/?date=2024-1-8");
    EXPECT_EQ(HttpGet(page, {from(a)}).status, 200);
    EXPECT_EQ(HttpGet(page, {from(a)}).status, 200);
    EXPECT_EQ(HttpGet(page, {from(a)}).status, 429);
    // Three uploads from a and one from b make four; the upload refused with 429 left nothing
    // behind.
    EXPECT_EQ(Download(dailyDownload).at("weeklyChallengeHighscoreData").size(), 4u);
    EXPECT_EQ(HttpGet(server->Url("/time.php"), {from(a)}).status, 200);

    // Without a trusted proxy the header is anybody's claim: every request counts for the peer.
    Start(options);
    // Three different client names arrive over the same loopback connection address, so they share
    // one limit of two and the third is refused.
    EXPECT_EQ(id("203.0.113.1").status, 200);
    EXPECT_EQ(id("203.0.113.2").status, 200);
    EXPECT_EQ(id("203.0.113.3").status, 429);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) {
                             // GoogleTest appends this text to the test name, as in
                             // Stores/ServiceTest.BoardPageRanksTheWeekAndEscapesNames/Sqlite. It
                             // must be unique for each value and made of letters, digits or
                             // underscores.
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace tessmoor::server::test
