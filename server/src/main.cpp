// tessmoor-server: the game's web service. Serves until SIGTERM or SIGINT, then lets the
// requests in progress finish and exits.
#include "Calendar.h"
#include "Config.h"
#include "HttpServer.h"
#include "Service.h"
#include "Store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
    using namespace tessmoor::server;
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

    std::FILE* accessLog = nullptr;
    if (config.accessLog == "-") {
        accessLog = stdout;
    } else if (config.accessLog != "off") {
        accessLog = std::fopen(config.accessLog.c_str(), "a");
        if (accessLog == nullptr) {
            std::cerr << "tessmoor-server: cannot open the access log \"" << config.accessLog << "\"\n";
            return 1;
        }
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(config.dataDir, ec);
        if (ec && config.db.rfind("sqlite:", 0) == 0) {
            std::cerr << "tessmoor-server: cannot make the data folder \"" << config.dataDir
                      << "\": " << ec.message() << "\n";
            return 1;
        }
        std::unique_ptr<Store> store = OpenStore(config.db);
        ServiceOptions serviceOptions;
        serviceOptions.promoFile = config.promoFile;
        serviceOptions.rateLimitPerMinute = config.rateLimitPerMinute;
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
        httpOptions.accessLog = accessLog;
        HttpServer server(service, httpOptions);
        std::cout << "tessmoor-server listening on " << config.host << ":" << server.Port() << " (store "
                  << store->Kind() << ")" << (config.clockStart ? " with a test clock" : "") << std::endl;
        server.Run(true);
        std::cout << "tessmoor-server stopped" << std::endl;
    } catch (const StoreError& error) {
        std::cerr << "tessmoor-server: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "tessmoor-server: " << error.what() << "\n";
        return 1;
    }
    if (accessLog != nullptr && accessLog != stdout) {
        std::fclose(accessLog);
    }
    return 0;
}
