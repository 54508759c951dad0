#pragma once
// The service's settings: command-line flags over environment variables over defaults.
#include "PasswordHash.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessmoor::server {

struct Config {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
    // "sqlite:PATH" or "postgresql://..."; empty means the SQLite file in the data folder.
    std::string db;
    std::string dataDir;
    std::string promoFile;
    int rateLimitPerMinute = 60;
    int threads = 4;
    int workers = 32;
    std::size_t maxBodyBytes = 8 * 1024;
    // A file path, "-" for standard output, or "off".
    std::string accessLog = "-";
    // Load and attackers: separate limits (-1 takes --rate-limit), the board documents'
    // bound, connections, time for a request header, trusted proxies, the PostgreSQL pool.
    int idRateLimit = -1;
    int uploadRateLimit = -1;
    int pageRateLimit = -1;
    int64_t boardEntries = 500;
    int boardCacheMs = 1000;
    int maxConnections = 10000;
    int headerTimeoutSeconds = 10;
    std::string trustedProxies;
    int dbPool = 8;
    // Threads that hash passwords, apart from the workers.
    int passwordThreads = 2;
    // Processes that play submitted weekly games again, each one game at a time; 0 plays them
    // in the service's own process, one at a time.
    int replayWorkers = 2;
    // For tests only: a cheap password hash, so that a test may sign in many times quickly.
    PasswordCost passwordCost = PasswordCost::Interactive;
    // Daily uploads without a day ticket and moves are taken, marked unchecked, and the boards
    // show unchecked entries.
    bool allowUncheckedScores = false;
    // For tests only: the UTC instant, in seconds since the epoch, that the service's clock
    // shows at start-up; from there it runs on with the system clock.
    std::optional<int64_t> clockStart;
    bool help = false;
};

struct ConfigParse {
    Config config;
    std::string error;
};

// `environment` holds the variables TESSMOOR_SERVER_*; flags given in `args` win over them.
ConfigParse ParseConfig(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& environment);
// Fills the data folder, the database and the promotion file from the defaults where unset.
void ApplyDefaults(Config& config, const std::map<std::string, std::string>& environment);
std::string UsageText();
// "YYYY-MM-DDTHH:MM:SS" (UTC) as seconds since the epoch; nothing for any other text.
std::optional<int64_t> ParseClockText(const std::string& text);

} // namespace tessmoor::server
