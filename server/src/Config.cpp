/*
 * Turns environment variables and command-line arguments into one Config, and fills in the paths
 * that were left empty. ParseConfig passes values to Apply, first from the environment and then
 * from the arguments, so a flag overwrites a variable simply by coming later. Checks return an
 * error text, empty on success, and the first error ends the parse. ApplyDefaults is a separate
 * step for after the parse, since it takes an empty path as one nobody gave.
 */
#include "Config.h"

#include "Calendar.h"
#include "ClientAddress.h"

#include <charconv>

namespace tessmoor::server {

namespace {

// Reads a decimal number that must fill the whole text: from_chars stops at the first foreign
// character, so for "12x" `end` points at the x and the text is refused. Empty text, a leading
// space or "+" and a number too large for long long fail too. `out` is written only on success.
bool ReadInt(const std::string& text, long long low, long long high, long long& out) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// "HOST:PORT"; an IPv6 host stands in brackets.
bool ReadListen(const std::string& text, Config& config) {
    // The last colon divides host and port, because an IPv6 host has colons of its own:
    // "[::1]:8080" splits at index 5. A colon at index 0 means an empty host and is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = text.substr(0, colon);
    // The brackets only mark where the address ends, so "[::1]" is stored as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    long long port = 0;
    if (!ReadInt(text.substr(colon + 1), 0, 65535, port)) {
        return false;
    }
    // Written only once the port has been read, so a refused value leaves the config as it was.
    config.host = host;
    config.port = static_cast<uint16_t>(port);
    return true;
}

// Sets one option by its name without dashes and returns an empty text, or the message for the
// user. Values from the environment and from flags both pass here, so the same ranges hold for
// both. A refused value changes nothing in the config.
std::string Apply(Config& config, const std::string& name, const std::string& value) {
    long long number = 0;
    if (name == "listen") {
        if (!ReadListen(value, config))
            return "--listen wants HOST:PORT, got \"" + value + "\"";
    } else if (name == "db") {
        config.db = value;
    } else if (name == "data-dir") {
        config.dataDir = value;
    } else if (name == "promo-file") {
        config.promoFile = value;
    } else if (name == "rate-limit") {
        // The upper bound keeps the number within a 32-bit int, so the cast below loses nothing.
        if (!ReadInt(value, 0, 1'000'000'000, number))
            return "--rate-limit wants a whole number of requests a minute";
        config.rateLimitPerMinute = static_cast<int>(number);
    } else if (name == "threads") {
        if (!ReadInt(value, 1, 256, number))
            return "--threads wants a number from 1 to 256";
        config.threads = static_cast<int>(number);
    } else if (name == "workers") {
        if (!ReadInt(value, 1, 1024, number))
            return "--workers wants a number from 1 to 1024";
        config.workers = static_cast<int>(number);
    } else if (name == "max-body") {
        // The bound 16 * 1024 * 1024 is the 16777216 of the message; the two must change together.
        if (!ReadInt(value, 64, 16 * 1024 * 1024, number))
            return "--max-body wants a byte count from 64 to 16777216";
        config.maxBodyBytes = static_cast<std::size_t>(number);
    } else if (name == "access-log") {
        config.accessLog = value;
    } else if (name == "id-rate-limit" || name == "upload-rate-limit" || name == "page-rate-limit") {
        // No accepted value is negative, so the -1 that Config starts with keeps marking a limit
        // that was not given. The conditional below yields the field itself, not its value:
        // "upload-rate-limit" with "30" sets uploadRateLimit to 30.
        if (!ReadInt(value, 0, 1'000'000'000, number))
            return "--" + name + " wants a whole number of requests a minute";
        (name == "id-rate-limit"       ? config.idRateLimit
         : name == "upload-rate-limit" ? config.uploadRateLimit
                                       : config.pageRateLimit) = static_cast<int>(number);
    } else if (name == "board-entries") {
        if (!ReadInt(value, 1, 100000, number))
            return "--board-entries wants a number from 1 to 100000";
        config.boardEntries = number;
    } else if (name == "board-cache-ms") {
        if (!ReadInt(value, 0, 3'600'000, number))
            return "--board-cache-ms wants milliseconds from 0 to 3600000";
        config.boardCacheMs = static_cast<int>(number);
    } else if (name == "max-connections") {
        if (!ReadInt(value, 1, 1'000'000, number))
            return "--max-connections wants a number from 1 to 1000000";
        config.maxConnections = static_cast<int>(number);
    } else if (name == "header-timeout") {
        if (!ReadInt(value, 1, 3600, number))
            return "--header-timeout wants seconds from 1 to 3600";
        config.headerTimeoutSeconds = static_cast<int>(number);
    } else if (name == "trusted-proxy") {
        std::string problem;
        // Parsed here only to find mistakes early; the config keeps the text, and the parsed list
        // is dropped.
        if (!TrustedProxies::Parse(value, problem))
            return "--trusted-proxy wants ADDRESS[/BITS],...: " + problem;
        config.trustedProxies = value;
    } else if (name == "allow-unchecked-scores") {
        // Only these lower-case spellings count, so "On" is an error rather than a silent off.
        if (value == "on" || value == "yes" || value == "true" || value == "1")
            config.allowUncheckedScores = true;
        else if (value == "off" || value == "no" || value == "false" || value == "0")
            config.allowUncheckedScores = false;
        else
            return "--allow-unchecked-scores wants on or off, got \"" + value + "\"";
    } else if (name == "db-pool") {
        if (!ReadInt(value, 1, 1000, number))
            return "--db-pool wants a number of connections from 1 to 1000";
        config.dbPool = static_cast<int>(number);
    } else if (name == "password-threads") {
        if (!ReadInt(value, 1, 64, number))
            return "--password-threads wants a number from 1 to 64";
        config.passwordThreads = static_cast<int>(number);
    } else if (name == "replay-workers") {
        if (!ReadInt(value, 0, 64, number))
            return "--replay-workers wants a number from 0 to 64";
        config.replayWorkers = static_cast<int>(number);
    } else {
        // Reached from the command line only, since every name in settingNames has a branch above.
        return "unknown option --" + name;
    }
    return {};
}

// Options for tests, taken from the command line only, so that no environment of a real
// service can turn them on.
std::string ApplyTestOption(Config& config, const std::string& name, const std::string& value) {
    if (name == "clock") {
        config.clockStart = ParseClockText(value);
        if (!config.clockStart)
            return "--clock wants a UTC time YYYY-MM-DDTHH:MM:SS, got \"" + value + "\"";
        return {};
    }
    if (name == "password-cost") {
        const auto cost = ParsePasswordCost(value);
        if (!cost)
            return "--password-cost wants \"interactive\" or \"test\", got \"" + value + "\"";
        config.passwordCost = *cost;
        return {};
    }
    // Any other name is an ordinary option, so flags accept what the environment does plus the two
    // above.
    return Apply(config, name, value);
}

// The names ParseConfig looks up in the environment. A new option needs an entry here as well as a
// branch in Apply, or its variable is silently ignored. Leaving out "clock" and "password-cost" is
// what keeps those two to the command line.
constexpr const char* settingNames[] = {"listen",          "db",
                                        "data-dir",        "promo-file",
                                        "rate-limit",      "threads",
                                        "workers",         "max-body",
                                        "access-log",      "id-rate-limit",
                                        "upload-rate-limit", "page-rate-limit",
                                        "board-entries",   "board-cache-ms",
                                        "max-connections", "header-timeout",
                                        "trusted-proxy",   "db-pool",
                                        "password-threads", "replay-workers",
                                        "allow-unchecked-scores"};

// Builds the variable's name from the option's: "db-pool" becomes "TESSMOOR_SERVER_DB_POOL".
std::string EnvironmentName(std::string name) {
    for (char& c : name) {
        // toupper is undefined for negative values other than EOF, and a plain char can be
        // negative, hence the cast to unsigned char first.
        c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return "TESSMOOR_SERVER_" + name;
}

} // namespace

// When `error` is set, the config holds whatever was applied before the bad value, so look at
// `error` first. Paths may still be empty on success until ApplyDefaults has run.
ConfigParse ParseConfig(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& environment) {
    ConfigParse result;
    for (const char* name : settingNames) {
        const auto it = environment.find(EnvironmentName(name));
        // A variable that is set but empty counts as not set, whereas an empty flag such as
        // "--db=" does reach Apply.
        if (it != environment.end() && !it->second.empty()) {
            if (std::string error = Apply(result.config, name, it->second); !error.empty()) {
                // The variable's name goes in front, since the message speaks of a flag the user
                // did not type: "TESSMOOR_SERVER_THREADS: --threads wants a number from 1 to 256".
                result.error = it->first + ": " + error;
                return result;
            }
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Help does not end the loop, so a mistake in a later argument is still reported in
            // `error`.
            result.config.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            result.error = "unexpected argument \"" + arg + "\"";
            return result;
        }
        std::string name = arg.substr(2);
        std::string value;
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        } else if (i + 1 < args.size()) {
            // The form "--name value": the next argument is used up here, whatever it starts with,
            // so the loop does not read it as an option of its own.
            value = args[++i];
        } else {
            result.error = "--" + name + " wants a value";
            return result;
        }
        if (std::string error = ApplyTestOption(result.config, name, value); !error.empty()) {
            result.error = error;
            return result;
        }
    }
    return result;
}

// Fills only what is empty, so given paths stay. The data folder must be settled first, because
// the other two defaults are built from it. The map passed here has to hold HOME and XDG_DATA_HOME
// for them to be found.
void ApplyDefaults(Config& config, const std::map<std::string, std::string>& environment) {
    if (config.dataDir.empty()) {
        const auto xdg = environment.find("XDG_DATA_HOME");
        const auto home = environment.find("HOME");
        // An empty variable is passed over, or the path would start at the root as
        // "/tessmoor-server".
        if (xdg != environment.end() && !xdg->second.empty()) {
            config.dataDir = xdg->second + "/tessmoor-server";
        } else if (home != environment.end() && !home->second.empty()) {
            config.dataDir = home->second + "/.local/share/tessmoor-server";
        } else {
            // With neither variable the folder is relative, so it depends on the directory the
            // service runs in.
            config.dataDir = "tessmoor-server-data";
        }
    }
    if (config.db.empty()) {
        // With HOME=/home/u and nothing else set this gives
        // "sqlite:/home/u/.local/share/tessmoor-server/tessmoor.sqlite3".
        config.db = "sqlite:" + config.dataDir + "/tessmoor.sqlite3";
    }
    if (config.promoFile.empty()) {
        config.promoFile = config.dataDir + "/CrossPromoGameDataJson.txt";
    }
}

// The length is tested first, which keeps the fixed indexes and the substr calls below inside the
// text. "2024-5-1T00:00:00" has 17 characters and is refused by that test alone.
std::optional<int64_t> ParseClockText(const std::string& text) {
    // Exactly "YYYY-MM-DDTHH:MM:SS".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Ranges by field let 30 February through, so the three parts of the date are also checked
    // together. That check stands last because it needs year, month and day already read. A leap
    // second written as 60 is refused.
    if (!ReadInt(text.substr(0, 4), 1970, 9999, year) || !ReadInt(text.substr(5, 2), 1, 12, month) ||
        !ReadInt(text.substr(8, 2), 1, 31, day) || !ReadInt(text.substr(11, 2), 0, 23, hour) ||
        !ReadInt(text.substr(14, 2), 0, 59, minute) || !ReadInt(text.substr(17, 2), 0, 59, second) ||
        !IsRealDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))) {
        return std::nullopt;
    }
    // Everything is brought to seconds: one day after the epoch at 01:02:03 is 86400 + 3600 + 120
    // + 3 = 90123.
    return DaysFromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

// The defaults in this text are typed by hand and repeat those of Config, for example 500 board
// entries and 10 header seconds; a change there must be made here too.
std::string UsageText() {
    return "usage: tessmoor-server [--listen HOST:PORT] [--db sqlite:PATH | postgresql://...]\n"
           "                       [--data-dir DIR] [--promo-file PATH] [--rate-limit N]\n"
           "                       [--threads N] [--workers N] [--max-body BYTES] [--access-log PATH|-|off]\n"
           "                       [--id-rate-limit N] [--upload-rate-limit N] [--page-rate-limit N]\n"
           "                       [--board-entries N] [--board-cache-ms MS] [--max-connections N]\n"
           "                       [--header-timeout SECONDS] [--trusted-proxy ADDR[/BITS],...] [--db-pool N]\n"
           "                       [--password-threads N] [--replay-workers N]\n"
           "                       [--allow-unchecked-scores on|off]\n"
           "Every option can also be set as TESSMOOR_SERVER_<NAME> (for example TESSMOOR_SERVER_DB);\n"
           "flags win. Defaults: --listen 127.0.0.1:8080, a SQLite file in the data folder\n"
           "($XDG_DATA_HOME/tessmoor-server), --rate-limit 60 id requests, uploads and board pages a minute per\n"
           "client (0 turns it off); --id-rate-limit, --upload-rate-limit and --page-rate-limit set one\n"
           "kind alone. A client is its address (an IPv6 one by its /64); behind a proxy named by\n"
           "--trusted-proxy, the address it forwards in X-Forwarded-For. Board documents hold the first\n"
           "--board-entries 500 entries (of each weekday) and the asking player's own; a board is\n"
           "rebuilt after --board-cache-ms 1000 or a write through this process. --max-connections 10000\n"
           "open at once (fewer when the descriptor limit is lower), --header-timeout 10 seconds,\n"
           "--db-pool 8 PostgreSQL connections. SIGHUP reopens the access log.\n"
           "Accounts: passwords are hashed with Argon2id (2 passes over 64 MiB) on --password-threads 2\n"
           "threads of their own; new accounts count as id requests and global scores as uploads for\n"
           "the rate limits (the score limit is per account).\n"
           "A daily score counts when the service has played the game again from its moves on the player's\n"
           "day ticket; --allow-unchecked-scores on (default off) also takes uploads without them, for older\n"
           "clients, marked unchecked, and the boards then show unchecked entries too. The games are played\n"
           "again on --replay-workers 2 processes of this program, one game at a time each (0: in this\n"
           "process, one at a time).\n"
           "Keep a PostgreSQL password out of the address: libpq reads it from PGPASSWORD or ~/.pgpass.\n"
           "For tests only: --clock YYYY-MM-DDTHH:MM:SS starts the service's clock at that UTC time\n"
           "(it runs on from there), so that a test can pick the day of the weekly challenge;\n"
           "--password-cost test hashes passwords at libsodium's least cost (never for real accounts).\n";
}

} // namespace tessmoor::server
