/*
 * Gives tests a database of their own, a service listening inside the test process, and a blocking
 * HTTP client to call it. All requests go through Perform. TestStore opens the game store and the
 * account store at one address, which RunSql reaches over a separate connection. RunningServer
 * builds the service, puts the HTTP server on top and runs that on its own thread until it is
 * destroyed. The store is handed on by reference, so it must outlive the RunningServer.
 */
#include "ServerFixture.h"

#include "platform/Http.h"
#include "sim/WeeklyReplay.h"

#include <cctype>
#include <cstdlib>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <random>

namespace tessmoor::server::test {

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// full byte count would make it abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    Http::ReadHeaderLine(std::string_view(data, size * count),
                         *static_cast<std::map<std::string, std::string>*>(target));
    return size * count;
}

// Without a body or method this is a GET, and a body alone makes it a POST. On a failed transfer
// the status stays 0, though parts already received remain in the answer.
HttpAnswer Perform(const std::string& url, const std::string* body, const std::vector<std::string>& headers,
                   const char* method = nullptr) {
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (method != nullptr) {
        // Replaces only the method word; whether a body is sent still depends on `body`.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.headers);
    // Keeps libcurl from using signals for timeouts, which do not mix with the server threads in
    // the same process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_slist* list = nullptr;
    for (const std::string& h : headers)
        list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (body != nullptr) {
        // libcurl keeps the pointer without copying, so `body` must live until the transfer ends.
        // The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

// Thirteen lower-case letters, fit for a folder name and for an SQL name without quotes.
std::string RandomName() {
    std::random_device device;
    std::string name = "t";
    for (int i = 0; i < 12; ++i)
        name += static_cast<char>('a' + device() % 26);
    return name;
}

} // namespace

HttpAnswer HttpGet(const std::string& url, const std::vector<std::string>& headers) {
    return Perform(url, nullptr, headers);
}

HttpAnswer HttpPost(const std::string& url, const std::string& body,
                    const std::vector<std::string>& headers) {
    return Perform(url, &body, headers);
}

HttpAnswer HttpRequest(const std::string& method, const std::string& url, const std::string* body,
                       const std::vector<std::string>& headers) {
    return Perform(url, body, headers, method.c_str());
}

std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    return Http::EncodeForm(fields);
}

std::optional<std::string> FreshPostgresAddress(std::string& why) {
    std::string url;
    // A variable that is set but empty counts as unset, and the state folder is tried next.
    if (const char* given = std::getenv("TESSMOOR_TEST_POSTGRES_URL"); given != nullptr && *given != '\0') {
        url = given;
    } else {
        const char* state = std::getenv("TESSMOOR_TEST_POSTGRES_STATE");
        if (state == nullptr) {
            why = "no PostgreSQL for this run (TESSMOOR_TEST_POSTGRES_STATE is unset)";
            return std::nullopt;
        }
        std::ifstream file(std::string(state) + "/url");
        if (!(file >> url)) {
            std::ifstream reason(std::string(state) + "/why");
            std::getline(reason, why);
            if (why.empty())
                why = "the local PostgreSQL cluster did not start";
            return std::nullopt;
        }
    }
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        why = std::string("cannot reach PostgreSQL: ") + PQerrorMessage(conn);
        PQfinish(conn);
        return std::nullopt;
    }
    const std::string schema = RandomName();
    PGresult* r = PQexec(conn, ("CREATE SCHEMA " + schema).c_str());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    PQfinish(conn);
    if (!made) {
        why = "cannot make a schema for the test";
        return std::nullopt;
    }
    // The schema travels in the address, so every connection opened with it works there by
    // default. The `%3D` is an escaped equals sign, and an address that already has a query gets
    // "&" instead of "?".
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

TestStore::TestStore(StoreKind kind) {
    if (kind == StoreKind::Sqlite) {
        folder = (std::filesystem::temp_directory_path() / RandomName()).string();
        std::filesystem::create_directories(folder);
        address = "sqlite:" + folder + "/store.sqlite3";
    } else {
        const auto url = FreshPostgresAddress(skipReason);
        // Leaves both stores null, so a test must look at `skipReason` before using them.
        if (!url)
            return;
        address = *url;
    }
    store = OpenStore(address);
    accounts = OpenAccountStore(address);
}

void TestStore::RunSql(const std::string& sql) const {
    if (address.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        const int opened = sqlite3_open(address.substr(7).c_str(), &db);
        char* error = nullptr;
        const int ran = opened == SQLITE_OK ? sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) : opened;
        // The text is copied before the calls below free the error and close the handle that own
        // it.
        const std::string message = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        sqlite3_close(db);
        if (ran != SQLITE_OK)
            throw std::runtime_error("sqlite: " + message);
        return;
    }
    PGconn* conn = PQconnectdb(address.c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    // Statements without rows and queries with rows report success differently. A failed
    // connection gives neither, so it throws too.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string message = PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("postgresql: " + message);
}

TestStore::~TestStore() {
    // The stores are closed before their folder is deleted. A PostgreSQL schema is left in place.
    accounts.reset();
    store.reset();
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

RunningServer::RunningServer(Store& store, ServiceOptions options, std::size_t maxBody)
    : RunningServer(store, std::move(options), [&] {
          HttpOptions http;
          http.maxBodyBytes = maxBody;
          return http;
      }()) {}

RunningServer::RunningServer(Store& store, ServiceOptions options, HttpOptions http) {
    // Replaces any clock the caller set, so a test moves the time by writing `clockSeconds`.
    options.clock = [this] { return clockSeconds.load(); };
    if (!options.replayWeeklyGame)
        options.replayWeeklyGame = sim::ReplayWeeklyGame;
    service_ = std::make_unique<Service>(store, std::move(options));
    http.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, which Port() then reports.
    http.port = 0;
    http.threads = 2;
    http_ = std::make_unique<HttpServer>(*service_, http);
    thread_ = std::thread([this] { http_->Run(false); });
}

RunningServer::~RunningServer() {
    // Stop must come first, since join waits for Run to return; the thread must be joined before
    // the members it uses are destroyed.
    http_->Stop();
    thread_.join();
}

std::string RunningServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(http_->Port()) + path;
}

uint16_t RunningServer::Port() const {
    return http_->Port();
}

int RunningServer::OpenConnections() const {
    return http_->OpenConnections();
}

PlayerKey NewPlayer(const RunningServer& server) {
    HttpAnswer answer = HttpGet(server.Url("/id/getID.php"));
    // If the header is missing, operator[] yields an empty secret instead of failing.
    return {answer.body, answer.headers["x-player-secret"]};
}

} // namespace tessmoor::server::test
