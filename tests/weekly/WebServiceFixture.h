#pragma once
// A headless app with the card catalogue, the weekly challenge manager and its internet
// utility, talking to a web service on a loopback port: the real service over a SQLite
// store in a temporary file, with a clock the test sets.
#include "CannedHttpServer.h"
#include "ServerFixture.h"
#include "core/GameDataManager.h"
#include "core/SceneNames.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "protocol/ReplayMoves.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyChallengeManager.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tessmoor {

// Sets the process's time zone for one test and puts the old one back.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};

class WebServiceFixture : public ::testing::Test {
protected:
    WebServiceFixture() : zone("UTC0"), storage(server::test::StoreKind::Sqlite) {
        Log::Clear();
        Log::SetEnabled(true);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        PlayerIdentity::Install(nullptr);
        engine.scenes().RegisterScene(kMainScene, [](Node&) {});
        engine.scenes().RegisterScene(kGameScene, [](Node&) {});
        engine.scenes().LoadSceneNow(kMainScene);
        data = &engine.scenes().PersistentRoot().CreateChild("GameData").AddComponent<GameDataManager>();
        engine.RunUntil([&] { return data->dataIsLoaded; }, 100);
        server::ServiceOptions options;
        options.rateLimitPerMinute = 0;
        // Older clients' uploads without a day ticket are taken too.
        options.allowUncheckedScores = true;
        // The game of the screens runs in this process, where a replay cannot run beside it:
        // the stand-in reads the moves and takes the claimed score (the replay has tests of its own).
        options.replayWeeklyGame = [](const sim::WeeklyReplayRequest& request) -> sim::WeeklyReplayOutcome {
            std::string fault;
            const auto moves = protocol::ReadReplayMoves(request.moves, fault);
            if (!moves)
                return sim::ReplayRefusal{sim::ReplayFault::unreadableMoves, fault};
            return sim::WeeklyReplayResult{static_cast<int>(request.claimedScore), static_cast<int>(moves->size())};
        };
        service = std::make_unique<server::test::RunningServer>(*storage.store, options);
        InternetUtility::SetBaseAddress(service->Url(""));
    }
    ~WebServiceFixture() override {
        InternetUtility::SetBaseAddress("http://127.0.0.1:8080");
        PlayerIdentity::Install(nullptr);
        Log::Clear();
        Log::SetEnabled(false);
    }

    // The manager with its utility; with `checkAtStart` its first frame starts the week check.
    WeeklyChallengeManager& MakeManager(bool checkAtStart = true) {
        Node& node = engine.scenes().PersistentRoot().CreateChild("WeeklyChallengeManager");
        utility = &node.AddComponent<InternetUtility>();
        manager = &node.AddComponent<WeeklyChallengeManager>();
        if (checkAtStart) {
            manager->internetUtility = utility;
        }
        engine.RunFrame();
        manager->internetUtility = utility;
        return *manager;
    }
    // Runs one sequence of the manager to its end.
    void Run(Co sequence) {
        const SequenceRef running = manager->Start(std::move(sequence));
        ASSERT_TRUE(engine.RunUntil([&] { return !running.Running(); }, 2000000));
    }
    // Sets the service's clock to a UTC time.
    void SetServiceTime(int year, int month, int day, int hour = 12) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        service->clockSeconds = timegm(&tm);
    }
    // A player with an id and secret of the service.
    void SignUp(const std::string& name) {
        PlayerIdentity::Install(nullptr);
        const server::test::PlayerKey key = server::test::NewPlayer(*service);
        PlayerIdentity& player = PlayerIdentity::Current();
        player.SetUserID(key.userid);
        player.SetUserSecret(key.secret);
        player.SetUserName(name);
    }
    int LogCount(const std::string& line) const {
        return static_cast<int>(std::count(Log::Lines().begin(), Log::Lines().end(), line));
    }

    TimeZoneScope zone;
    Engine engine;
    GameDataManager* data = nullptr;
    server::test::TestStore storage;
    std::unique_ptr<server::test::RunningServer> service;
    InternetUtility* utility = nullptr;
    WeeklyChallengeManager* manager = nullptr;
};

} // namespace tessmoor
