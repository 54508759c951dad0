// tessmoor-server: the game's web service. Serves until SIGTERM or SIGINT, then lets the
// requests in progress finish and exits; SIGHUP reopens the access log.
#include "AccountStore.h"
#include "Calendar.h"
#include "Config.h"
#include "HttpServer.h"
#include "ReplayPool.h"
#include "ReplayWorker.h"
#include "Service.h"
#include "Store.h"
#include "sim/WeeklyReplay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

// The process's environment, an array of "NAME=value" strings that ends with a null pointer. POSIX
// leaves its declaration to the program.
extern char** environ;

int main(int argc, char** argv) {
    using namespace tessmoor::server;
    // A SIGHUP before the server listens for it must not end the process.
    std::signal(SIGHUP, SIG_IGN);
    if (argc == 2 && std::string(argv[1]) == replayWorkerFlag) {
        // A worker the service started: it ends when the service closes its channel (also when the
        // service dies), so the signals of a terminal's stop reach the service alone.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_IGN);
        return RunReplayWorker(replayWorkerChannel, tessmoor::sim::ReplayWeeklyGame);
    }
    std::map<std::string, std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string item = *e;
        const auto equals = item.find('=');
        if (equals != std::string::npos) {
            environment[item.substr(0, equals)] = item.substr(equals + 1);
        }
    }
    ConfigParse parsed = ParseConfig(std::vector<std::string>(argv + 1, argv + argc), environment);
    if (!parsed.error.empty()) {
        std::cerr << "tessmoor-server: " << parsed.error << "\n" << UsageText();
        return 2;
    }
    Config config = parsed.config;
    if (config.help) {
        std::cout << UsageText();
        return 0;
    }
    const bool promoGiven = !config.promoFile.empty();
    ApplyDefaults(config, environment);
    // Without a list of its own in the data folder the service offers the sample it ships.
    if (!promoGiven && !std::filesystem::exists(config.promoFile)) {
        config.promoFile = TESSMOOR_SERVER_SAMPLE_PROMO_FILE;
    }

    // Every connection is a descriptor: the soft limit (often 1024) goes up to the hard one,
    // and the cap on connections stays below what is left after the store and the logs.
    const uint64_t descriptors = RaiseDescriptorLimit();
    constexpr uint64_t reserved = 64 + 1000;
    int maxConnections = config.maxConnections;
    if (descriptors > 0 && descriptors < static_cast<uint64_t>(maxConnections) + reserved) {
        const uint64_t fits = descriptors > 2 * reserved ? descriptors - reserved : descriptors / 2;
        maxConnections = static_cast<int>(std::max<uint64_t>(1, fits));
        std::cerr << "tessmoor-server: the descriptor limit is " << descriptors << ", so at most "
                  << maxConnections << " connections are served at once\n";
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(config.dataDir, ec);
        if (ec && config.db.rfind("sqlite:", 0) == 0) {
            std::cerr << "tessmoor-server: cannot make the data folder \"" << config.dataDir
                      << "\": " << ec.message() << "\n";
            return 1;
        }
        std::unique_ptr<Store> store = OpenStore(config.db, config.dbPool);
        std::unique_ptr<AccountStore> accountStore = OpenAccountStore(config.db, config.dbPool);
        ServiceOptions serviceOptions;
        serviceOptions.promoFile = config.promoFile;
        serviceOptions.rateLimitPerMinute = config.rateLimitPerMinute;
        serviceOptions.idsPerMinute = config.idRateLimit;
        serviceOptions.uploadsPerMinute = config.uploadRateLimit;
        serviceOptions.pagesPerMinute = config.pageRateLimit;
        serviceOptions.boardEntries = config.boardEntries;
        serviceOptions.boardCacheTime = std::chrono::milliseconds(config.boardCacheMs);
        serviceOptions.allowUncheckedScores = config.allowUncheckedScores;
        // The workers run this very program (also after its file was replaced by an upgrade).
        std::unique_ptr<ReplayPool> replays;
        if (config.replayWorkers > 0) {
            replays = std::make_unique<ReplayPool>("/proc/self/exe", config.replayWorkers);
            serviceOptions.replayWeeklyGame = [&replays](const tessmoor::sim::WeeklyReplayRequest& request) {
                return replays->Replay(request);
            };
        } else {
            serviceOptions.replayWeeklyGame = tessmoor::sim::ReplayWeeklyGame;
        }
        serviceOptions.accountStore = accountStore.get();
        serviceOptions.accounts.passwordCost = config.passwordCost;
        const auto limitOr = [&](int specific) { return specific >= 0 ? specific : config.rateLimitPerMinute; };
        serviceOptions.accounts.accountsPerMinute = limitOr(config.idRateLimit);
        serviceOptions.accounts.scoresPerMinute = limitOr(config.uploadRateLimit);
        if (config.clockStart) {
            // A test's clock: the given instant now, running on with the system clock.
            const auto systemSeconds = [] {
                return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
            };
            const int64_t offset = *config.clockStart - systemSeconds();
            serviceOptions.clock = [offset, systemSeconds] { return systemSeconds() + offset; };
        }
        Service service(*store, serviceOptions);
        HttpOptions httpOptions;
        httpOptions.host = config.host;
        httpOptions.port = config.port;
        httpOptions.threads = config.threads;
        httpOptions.workers = config.workers;
        httpOptions.maxBodyBytes = config.maxBodyBytes;
        httpOptions.maxConnections = maxConnections;
        httpOptions.passwordThreads = config.passwordThreads;
        httpOptions.headerTimeoutSeconds = config.headerTimeoutSeconds;
        std::string problem;
        httpOptions.trustedProxies = *TrustedProxies::Parse(config.trustedProxies, problem);
        httpOptions.accessLog = config.accessLog == "off" ? std::string() : config.accessLog;
        HttpServer server(service, httpOptions);
        std::cout << "tessmoor-server listening on " << config.host << ":" << server.Port() << " (store "
                  << store->Kind() << ")" << (config.clockStart ? " with a test clock" : "")
                  << (config.passwordCost == PasswordCost::Test ? " with the test password cost" : "") << std::endl;
        server.Run(true);
        std::cout << "tessmoor-server stopped" << std::endl;
    } catch (const StoreError& error) {
        std::cerr << "tessmoor-server: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "tessmoor-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
