// Daily scores that the service checks by playing the game again: the day ticket, the upload
// of a bot's real game with its moves, every way such an upload is refused with nothing
// stored, the weekly entry made of the stored daily entries, and the boards that show only
// checked entries unless unchecked ones are allowed. Against both stores.
#include "Secrets.h"
#include "ServerFixture.h"
#include "WeeklyReplay.h"
#include "core/GameController.h"
#include "core/RuleRandom.h"
#include "core/view/UIController.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/SceneManager.h"
#include "platform/PreferenceStore.h"
#include "platform/TouchDriver.h"
#include "protocol/DayTicket.h"
#include "sim/SimGame.h"
#include "sim/WeeklyReplay.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

namespace tessmoor::server::test {
namespace {

// Every Start sets the server's clock to this moment, so weekday index 3 of the week named by its
// Monday, 2024-1-8, is the service's own day. The open and closed weekdays the tests expect are
// all counted from it.
constexpr int64_t wednesdayNoon = 1704888000; // Wednesday 2024-01-10 12:00 UTC
using Fields = std::vector<std::pair<std::string, std::string>>;

// What TicketOf read from the service's answer. An answer that is no JSON object leaves the
// defaults, an empty ticket and seed 0.
struct Ticket {
    std::string ticket;
    int32_t seed = 0;
};

// Each test runs a server over a real store and talks to it by HTTP, then looks into the store
// directly to see what was kept. The usual path is TicketOf, Play on that ticket, Upload to make
// the form, and Post to send it; tests spoil one step of that path to see it refused.
class CheckedUploadTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test meets the
    // null store or the server that was never started.
    void SetUp() override {
        storage = std::make_unique<TestStore>(GetParam());
        if (!storage->store) {
            GTEST_SKIP() << "PostgreSQL tests skipped: " << storage->skipReason;
        }
        Start({});
    }
    // Starts the server, or replaces the running one, with other options over the same store.
    // Players, tickets and entries therefore outlive a restart, which lets a test look at the same
    // entries under another setting.
    void Start(ServiceOptions options) {
        // The old server has to go first: make_unique would otherwise build the new one while the
        // old one still ran on the same store.
        server.reset();
        options.rateLimitPerMinute = 0;
        server = std::make_unique<RunningServer>(*storage->store, options);
        server->clockSeconds = wednesdayNoon;
    }
    HttpAnswer Post(const char* path, const Fields& fields) { return HttpPost(server->Url(path), FormBody(fields)); }
    // Returns the answer as it came, so that refusals can be checked too. The weekday is a text to
    // let a test send one out of range, and the date is the Monday that names the week.
    HttpAnswer AskTicket(const PlayerKey& key, const std::string& weekday, const std::string& date = "2024-1-8") {
        return Post(protocol::dayTicketPath,
                    {{"userid", key.userid}, {"usersecret", key.secret}, {"date", date}, {"weekdayIndex", weekday}});
    }
    Ticket TicketOf(const PlayerKey& key, const std::string& weekday = "3") {
        const HttpAnswer answer = AskTicket(key, weekday);
        EXPECT_EQ(answer.status, 200) << answer.body;
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // the next check catches. The helper returns a value, so it cannot use ASSERT and has to
        // go on with something.
        const nlohmann::json doc = nlohmann::json::parse(answer.body, nullptr, false);
        if (!doc.is_object())
            return {};
        // The seed travels as a JSON text, not as a number, hence the text default and the
        // conversion.
        return {doc.value("ticket", ""), std::stoi(doc.value("seed", "0"))};
    }
    // A bot's Wednesday game played on the ticket, as the player's game would be.
    sim::PlayedWeeklyGame Play(const Ticket& ticket, int gameSeed, const std::string& weekday = "3") {
        // The week is fixed to 2024-1-8, so the ticket must be one for that week and for the same
        // weekday; TicketOf and Play share the default "3" for this reason.
        sim::WeeklyReplayRequest day;
        day.year = 2024;
        day.month = 1;
        day.day = 8;
        day.weekdayIndex = std::stoi(weekday);
        day.ticket = ticket.ticket;
        day.ticketSeed = ticket.seed;
        auto played = sim::PlayWeeklyOnTicket(day, gameSeed);
        EXPECT_TRUE(played.ok()) << played.error();
        return played.ok() ? played.value() : sim::PlayedWeeklyGame{};
    }
    // The score and the moves are sent as given, true or not. The order of the fields matters to
    // the test that replaces the secret by its index.
    Fields Upload(const PlayerKey& key, int64_t score, const std::string& ticket, const std::string& moves,
                  const std::string& weekday = "3") {
        return {{"action", "update"},  {"username", "Me"},   {"userid", key.userid},
                {"score", std::to_string(score)}, {"weekdayIndex", weekday}, {"date", "2024-1-8"},
                {"usersecret", key.secret}, {protocol::ticketField, ticket}, {protocol::movesField, moves}};
    }
    // The extra text is appended to the form body as it stands, so it must begin with "&" and be
    // encoded already.
    nlohmann::json Board(const char* path, const std::string& extra = {}) {
        const HttpAnswer answer = HttpPost(server->Url(path), "action=get&date=2024-1-8" + extra);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return nlohmann::json::parse(answer.body).at("weeklyChallengeHighscoreData");
    }

    // Declared before the server so that it is destroyed after it: the server holds a reference to
    // this store.
    std::unique_ptr<TestStore> storage;
    std::unique_ptr<RunningServer> server;
};

TEST_P(CheckedUploadTest, ARealGameIsTakenWithItsReplayedScoreAndEveryWrongUploadOfItIsRefused) {
    const PlayerKey me = NewPlayer(*server);
    const PlayerKey other = NewPlayer(*server);
    const Ticket ticket = TicketOf(me);
    ASSERT_EQ(ticket.ticket.size(), protocol::dayTicketLength);
    const sim::PlayedWeeklyGame game = Play(ticket, 3);
    ASSERT_FALSE(game.moves.empty());
    const Ticket othersTicket = TicketOf(other);

    // One move changed: the first placement goes to another tile (it may not be allowed there,
    // or end elsewhere).
    std::string changedMove = game.moves;
    // A placement is written as "p", slot, x and y, one digit each, so place + 2 is the x digit.
    // The search is needed because a refresh, "r", may come before the first placement.
    const std::size_t place = changedMove.find('p');
    ASSERT_NE(place, std::string::npos);
    changedMove[place + 2] = changedMove[place + 2] == '0' ? '1' : '0';
    std::string wrongTicket = ticket.ticket;
    // Changes one character and keeps the length, so the upload fails for want of such a ticket
    // and not for its form.
    wrongTicket[0] = wrongTicket[0] == 'a' ? 'b' : 'a';
    struct Case {
        const char* what;
        Fields fields;
        long status;
        const char* reason;
    };
    // Each case is the true upload with one thing wrong, and its status tells which check refused
    // it. Weekday 4 is Thursday, which is open on a Wednesday, so the ticket's own day refuses it
    // with 409; weekday 5 is not open yet and gets 403 before that. The cut falls just before a
    // "p", so what is left is whole moves: with placements only, at 0, 4 and 8, the search from 6
    // finds 8 and keeps two of them.
    const std::vector<Case> cases = {
        {"the score one higher", Upload(me, game.score + 1, ticket.ticket, game.moves), 409, "is not the one"},
        {"the score one lower", Upload(me, game.score - 1, ticket.ticket, game.moves), 409, "is not the one"},
        {"another player's ticket", Upload(me, game.score, othersTicket.ticket, game.moves), 403, "another player"},
        {"an unknown ticket", Upload(me, game.score, wrongTicket, game.moves), 403, "no such day ticket"},
        {"another day's game", Upload(me, game.score, ticket.ticket, game.moves, "4"), 409, "for day 3"},
        {"the day after tomorrow", Upload(me, game.score, ticket.ticket, game.moves, "5"), 403, "has not begun"},
        {"no moves", Upload(me, game.score, ticket.ticket, ""), 422, "no moves"},
        {"the moves cut short", Upload(me, game.score, ticket.ticket, game.moves.substr(0, game.moves.find('p', 6))), 422,
         "not ended"},
        {"another player's secret", [&] {
             Fields f = Upload(me, game.score, ticket.ticket, game.moves);
             // Index 6 is "usersecret" in the list that Upload builds.
             f[6].second = other.secret;
             return f;
         }(), 403, "secret do not match"},
    };
    // Taken after both tickets were given, so whatever those added is already counted and any
    // difference later comes from a refused upload.
    const StoreCounts before = storage->store->Counts();
    for (const Case& c : cases) {
        const HttpAnswer answer = Post(dailyUpload, c.fields);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        EXPECT_NE(answer.body.find(c.reason), std::string::npos) << c.what << ": " << answer.body;
    }
    const HttpAnswer changed = Post(dailyUpload, Upload(me, game.score, ticket.ticket, changedMove));
    // 409 if the changed game still ends but with another score, 422 if it cannot be played to its
    // end.
    EXPECT_TRUE(changed.status == 409 || changed.status == 422) << changed.body;
    EXPECT_EQ(storage->store->Counts(), before);
    // A refused upload must leave the ticket unused. The cases above and the true upload below all
    // share this one ticket, so they depend on it.
    EXPECT_FALSE(storage->store->FindDayTicket(ticket.ticket)->used);

    // The true game is taken once, with the score its replay reached; the same ticket again is not.
    const HttpAnswer taken = Post(dailyUpload, Upload(me, game.score, ticket.ticket, game.moves));
    ASSERT_EQ(taken.status, 200) << taken.body;
    EXPECT_EQ(taken.body, "RESULT_OK");
    const HttpAnswer again = Post(dailyUpload, Upload(me, game.score, ticket.ticket, game.moves));
    EXPECT_EQ(again.status, 409) << again.body;
    EXPECT_NE(again.body.find("used already"), std::string::npos) << again.body;
    const auto entries = storage->store->DailyEntries("2024-1-8");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].score, game.score);
    EXPECT_EQ(entries[0].weekdayIndex, 3);
    EXPECT_TRUE(entries[0].checked);
    EXPECT_TRUE(storage->store->FindDayTicket(ticket.ticket)->used);
    const auto board = Board(dailyDownload);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].at("checked"), "1");
}

// A player's Wednesday game on the ticket that ends by the pause menu's abandon: the bot's
// first `actions` actions, then pause pressed on the first frame the game takes taps again
// (the score still counts up and the gems still shake) and abandon pressed while the pause
// menu still slides in, on frames of uneven length as a window's are. The score the result
// screen shows and the moves the game recorded.
sim::PlayedWeeklyGame PlayAndAbandon(const Ticket& ticket, int gameSeed, int actions) {
    Preferences::Use(nullptr);
    sim::Options options;
    options.mode = GameMode::weekly;
    options.monday = sim::Date{2024, 1, 8};
    options.day = 3;
    options.dayTicket = std::make_pair(ticket.ticket, ticket.seed);
    options.command = "play";
    sim::PlayedWeeklyGame played;
    {
        sim::SimGame game(options, gameSeed);
        EXPECT_TRUE(game.Boot().ok());
        GameController& gc = game.Controller();
        sim::GameReport report;
        for (int i = 0; i < actions; ++i)
            EXPECT_TRUE(game.Step(report)) << "action " << i;
        Engine& engine = game.engine();
        TouchDriver touch(engine);
        const float uneven[] = {0.007f, 0.041f, 0.016f, 0.033f, 0.011f};
        touch.Tap(gc.uIController->pauseButton->WorldPosition());
        for (float dt : uneven)
            engine.RunFrame(dt);
        Node* abandon = engine.scenes().SceneRoot().FindChild("abandonButton");
        EXPECT_NE(abandon, nullptr) << "the pause menu did not open";
        if (abandon != nullptr)
            touch.Tap(abandon->WorldPosition());
        for (int frame = 0; frame < 600; ++frame)
            engine.RunFrame(uneven[frame % 5]);
        EXPECT_TRUE(gc.gameEnd);
        EXPECT_EQ(gc.RunningSequenceCount(), 0);
        played = {gc.score, gc.playedMoves};
    }
    RuleRandom::UseUnseeded();
    Log::Clear();
    Log::SetEnabled(false);
    Preferences::Use(nullptr);
    return played;
}

TEST_P(CheckedUploadTest, AGameAbandonedWhileItsAnimationsRunIsTakenWithItsScore) {
    const PlayerKey me = NewPlayer(*server);
    for (const int actions : {2, 8}) {
        const Ticket ticket = TicketOf(me);
        const sim::PlayedWeeklyGame game = PlayAndAbandon(ticket, 11, actions);
        ASSERT_GT(game.score, 0) << actions;
        ASSERT_EQ(game.moves.back(), 'a') << game.moves;
        const HttpAnswer answer = Post(dailyUpload, Upload(me, game.score, ticket.ticket, game.moves));
        EXPECT_EQ(answer.status, 200) << actions << " actions, " << game.moves << ": " << answer.body;
    }
    const auto entries = storage->store->DailyEntries("2024-1-8");
    EXPECT_EQ(entries.size(), 2u);
}

TEST_P(CheckedUploadTest, TicketsAreGivenOnlyToTheOwnerForADayNearTheServicesDay) {
    const PlayerKey me = NewPlayer(*server);
    // Wednesday is the service's day: Tuesday to Thursday are open, in every time zone.
    for (const char* open : {"2", "3", "4"})
        EXPECT_EQ(AskTicket(me, open).status, 200) << open;
    struct Case {
        const char* weekday;
        const char* date;
        long status;
    };
    // Well-formed days that are not open get 403: Monday and Friday are two days from Wednesday,
    // and the other weeks are further off. What names no day of a board gets 400: weekday 7 is
    // past the six of a week, and 2024-1-9 is a Tuesday, not the Monday a week is named by.
    for (const Case& c : std::vector<Case>{{"1", "2024-1-8", 403},
                                           {"5", "2024-1-8", 403},
                                           {"3", "2024-1-15", 403},
                                           {"3", "9999-12-27", 403},
                                           {"7", "2024-1-8", 400},
                                           {"3", "2024-1-9", 400}}) {
        const HttpAnswer answer = AskTicket(me, c.weekday, c.date);
        EXPECT_EQ(answer.status, c.status) << c.weekday << " " << c.date << ": " << answer.body;
    }
    // Both halves of the key are tried: the right id with a wrong secret, then a real secret under
    // another id.
    EXPECT_EQ(AskTicket({me.userid, "wrong"}, "3").status, 403);
    EXPECT_EQ(AskTicket({"0123456789abcdef0123456789abcdef", me.secret}, "3").status, 403);
    // Two tickets of one day are two games.
    EXPECT_NE(TicketOf(me).ticket, TicketOf(me).ticket);
}

TEST_P(CheckedUploadTest, HostileMovesAreRefusedWithinTheBoundOfMovesAndTheServiceGoesOn) {
    const PlayerKey me = NewPlayer(*server);
    // 3 slots times 10 by 10 tiles make 300 placements of four characters, 1200 characters in all.
    std::string everySlotAndTile;
    for (int slot = 0; slot < 3; ++slot)
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                everySlotAndTile += "p" + std::to_string(slot) + std::to_string(x) + std::to_string(y);
    struct Case {
        const char* what;
        std::string moves;
        long status;
    };
    // 400 means the moves were turned away for their form or number, 422 that they do not make a
    // finished game. The bound counts moves, not characters: 300 placements pass it with 1200
    // characters, while 600 placements or 401 refreshes do not. The byte string is given its
    // length because it starts with a zero byte, at which a plain literal would end.
    const std::vector<Case> cases = {
        {"empty", "", 422},
        {"not text", std::string("\x00\xff\xfe\x01", 4), 400},
        // 300 placements, played until the first one that the game does not allow.
        {"every slot and tile", everySlotAndTile, 422},
        {"every slot and tile twice", everySlotAndTile + everySlotAndTile, 400},
        {"refreshes beyond the bound", std::string(401, 'r'), 400},
        {"refreshes within the bound", std::string(400, 'r'), 422},
    };
    for (const Case& c : cases) {
        // A fresh ticket for each case keeps one case from touching the next. The score of 100 is
        // only a filler: a comparison of scores would answer 409, which no case expects.
        const Ticket ticket = TicketOf(me);
        const HttpAnswer answer = Post(dailyUpload, Upload(me, 100, ticket.ticket, c.moves));
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        // rfind from position 0 finds the text only at the very start of the body.
        EXPECT_EQ(answer.body.rfind("ERROR: ", 0), 0u) << c.what;
    }
    // Ten megabytes do not pass the body limit.
    const Ticket ticket = TicketOf(me);
    // 413 and not 400 shows that the size is refused before the moves are counted.
    EXPECT_EQ(Post(dailyUpload, Upload(me, 100, ticket.ticket, std::string(10 * 1024 * 1024, 'p'))).status, 413);
    EXPECT_EQ(storage->store->Counts().dailyEntries, 0);
    EXPECT_EQ(HttpGet(server->Url("/time.php")).status, 200);
}

TEST_P(CheckedUploadTest, UncheckedScoresAreRefusedAndHiddenUnlessTheOperatorAllowsThem) {
    const PlayerKey me = NewPlayer(*server);
    const PlayerKey old = NewPlayer(*server);
    // The form as Upload makes it, but without the ticket and the moves.
    const Fields oldClient = {{"action", "update"}, {"username", "Old"}, {"userid", old.userid}, {"score", "600"},
                              {"weekdayIndex", "3"}, {"date", "2024-1-8"}, {"usersecret", old.secret}};
    const HttpAnswer refused = Post(dailyUpload, oldClient);
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.find("\"ticket\" and \"moves\" are missing"), std::string::npos) << refused.body;
    EXPECT_EQ(storage->store->Counts().dailyEntries, 0);

    // A checked game of mine, beside an unchecked entry of an older client's that a service
    // allowing them had taken.
    const Ticket ticket = TicketOf(me, "2");
    const sim::PlayedWeeklyGame tuesday = Play(ticket, 5, "2");
    ASSERT_EQ(Post(dailyUpload, Upload(me, tuesday.score, ticket.ticket, tuesday.moves, "2")).status, 200);
    // The restart keeps the store, so my checked Tuesday entry is still there when the older
    // client's upload is taken beside it.
    Start([] {
        ServiceOptions allowing;
        allowing.allowUncheckedScores = true;
        return allowing;
    }());
    ASSERT_EQ(Post(dailyUpload, oldClient).body, "RESULT_OK");
    EXPECT_EQ(Board(dailyDownload).size(), 2u);
    const HttpAnswer page = HttpGet(server->Url("/Tessmoor/WeeklyChallenge/?date=2024-1-8"));
    EXPECT_NE(page.body.find("<td>Old</td><td class=\"unchecked\">no</td>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<td>Me</td><td class=\"checked\">"), std::string::npos) << page.body;

    // Checked only again: the older client's entry is gone from the boards and the page, and my
    // weekly entry is made of my checked scores alone.
    Start({});
    // The board is asked for in the older client's name, since an asking player's own entries are
    // otherwise added to it. The unchecked entry stays hidden even then, though it is still in the
    // store.
    const auto board = Board(dailyDownload, "&userid=" + old.userid);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].at("userid"), me.userid);
    const HttpAnswer checkedPage = HttpGet(server->Url("/Tessmoor/WeeklyChallenge/?date=2024-1-8"));
    EXPECT_EQ(checkedPage.body.find("Old"), std::string::npos);
    // Sends six zeros as the daily scores whatever the player has, so the scores found in the
    // store later can only come from the service.
    auto weekly = [&](const PlayerKey& key, int64_t score) {
        return Post(weeklyUpload, {{"action", "update"}, {"username", "Me"}, {"userid", key.userid},
                                   {"score", std::to_string(score)}, {"weeklyScores", "0,0,0,0,0,0"},
                                   {"date", "2024-1-8"}, {"usersecret", key.secret}});
    };
    // 100 is 600 / 6, the very score the unchecked entry would give if it counted.
    EXPECT_EQ(weekly(old, 100).status, 409) << "no checked daily score to sum";
    // The weekly score is the sum of the days divided by six and rounded down, with missing days
    // as 0. A Tuesday of 605 would give 100, so 101 is refused and 100 is taken.
    EXPECT_EQ(weekly(me, tuesday.score / 6 + 1).status, 409);
    ASSERT_EQ(weekly(me, tuesday.score / 6).body, "RESULT_OK");
    const auto week = storage->store->WeeklyEntries("2024-1-8");
    ASSERT_EQ(week.size(), 1u);
    // Tuesday is weekday 2 and so the second of the six places; its stored score has replaced the
    // zero that was sent.
    EXPECT_EQ(week[0].weeklyScores, "0," + std::to_string(tuesday.score) + ",0,0,0,0");
    EXPECT_TRUE(week[0].checked);
}

TEST_P(CheckedUploadTest, TicketsAreSweptOnceNoUploadCanNameTheirDayAndEntriesStay) {
    ServiceOptions unswept;
    unswept.ticketSweepInterval = std::chrono::milliseconds(0);
    Start(unswept);
    const PlayerKey me = NewPlayer(*server);
    const std::string hash = Sha256Hex(me.secret);
    Store& store = *storage->store;
    // Days by hand: 2024-1-6 is the Saturday before the week of 2024-1-8.
    struct Day {
        const char* name;
        WeekDate monday;
        int weekday;
    };
    const std::vector<Day> days = {{"Sat 6th", {2024, 1, 1}, 6}, {"Mon 8th", {2024, 1, 8}, 1},
                                   {"Tue 9th", {2024, 1, 8}, 2}, {"Wed 10th", {2024, 1, 8}, 3},
                                   {"Sat 13th", {2024, 1, 8}, 6}};
    std::map<std::string, std::string> tickets;
    for (const Day& d : days) {
        const DayTicket t = NewDayTicket(me.userid, d.monday, d.weekday);
        ASSERT_TRUE(store.AddPlayersDayTicket(t, hash)) << d.name;
        tickets[d.name] = t.ticket;
    }
    // A used ticket goes as well; the entry made with it stays.
    ASSERT_TRUE(store.AddTicketedDailyEntry({me.userid, "Me", 500, "2024-1-8", 1}, tickets["Mon 8th"], hash));
    // Old stores hold tickets without a day number: they get it when the store opens.
    storage->RunSql("UPDATE day_tickets SET day_number = NULL");
    const std::unique_ptr<Store> reopened = OpenStore(storage->address);
    EXPECT_EQ(reopened->FindDayTicket(tickets["Wed 10th"])->dayNumber, 19732); // 1704844800 / 86400

    auto kept = [&] {
        std::vector<std::string> names;
        for (const Day& d : days)
            if (store.FindDayTicket(tickets[d.name]))
                names.push_back(d.name);
        return names;
    };
    auto sweepAt = [&](int64_t seconds) {
        ServiceOptions options;
        options.clock = [seconds] { return seconds; };
        options.ticketSweepInterval = std::chrono::milliseconds(0);
        return Service(*reopened, options).SweepDayTickets();
    };
    using Names = std::vector<std::string>;
    // Wednesday's last second: Tuesday is still open for a player west of UTC.
    EXPECT_EQ(sweepAt(1704931199), 2);
    EXPECT_EQ(kept(), (Names{"Tue 9th", "Wed 10th", "Sat 13th"}));
    EXPECT_EQ(sweepAt(1704931199), 0);
    // Thursday 00:00:00 UTC closes Tuesday.
    EXPECT_EQ(sweepAt(1704931200), 1);
    EXPECT_EQ(kept(), (Names{"Wed 10th", "Sat 13th"}));
    EXPECT_EQ(store.DailyEntries("2024-1-8").size(), 1u);
    // The store's step: at most `limit` tickets a call.
    EXPECT_EQ(store.SweepDayTickets(19738, 1), 1);
    EXPECT_EQ(store.SweepDayTickets(19738, 1), 1);
    EXPECT_EQ(store.SweepDayTickets(19738, 1), 0);

    // The service sweeps on its own schedule, with no request: on Saturday 2024-1-13 a fresh
    // Thursday ticket goes and a Saturday one stays.
    ServiceOptions sweeping;
    sweeping.ticketSweepInterval = std::chrono::milliseconds(2);
    Start(sweeping);
    const DayTicket thursday = NewDayTicket(me.userid, {2024, 1, 8}, 4);
    const DayTicket saturday = NewDayTicket(me.userid, {2024, 1, 8}, 6);
    ASSERT_TRUE(store.AddPlayersDayTicket(thursday, hash));
    ASSERT_TRUE(store.AddPlayersDayTicket(saturday, hash));
    server->clockSeconds = 1705104000; // Saturday 2024-1-13 00:00 UTC
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (store.FindDayTicket(thursday.ticket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(store.FindDayTicket(thursday.ticket));
    EXPECT_TRUE(store.FindDayTicket(saturday.ticket));
}

INSTANTIATE_TEST_SUITE_P(Stores, CheckedUploadTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) {
                             // GoogleTest needs names that differ within the suite. Any kind but
                             // Sqlite is named "Postgres" here, so a third store needs a name of
                             // its own.
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace tessmoor::server::test
