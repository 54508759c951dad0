#pragma once
// A bounded pool of PostgreSQL connections, each set up once when it opens (tables, prepared
// statements). A call takes a connection for its whole work, so that a transaction stays on
// one connection; a connection found lost is dropped and a new one opens for a later call.
#include "Store.h"

#include <condition_variable>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tessmoor::server {

struct PostgresResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PostgresResult = std::unique_ptr<PGresult, PostgresResultDeleter>;

struct PostgresConnectionDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using PostgresConnection = std::unique_ptr<PGconn, PostgresConnectionDeleter>;

// A statement prepared by name on every connection of a pool.
struct PostgresStatement {
    const char* name;
    const char* sql;
    int parameters;
};

class PostgresPool {
public:
    // `setUp` runs on each new connection (the first one with `first` set) and throws
    // StoreError when it fails. The first connection opens at once, so that a wrong address
    // shows at start-up.
    PostgresPool(std::string uri, int size, std::function<void(PGconn*, bool first)> setUp);

    // Runs `work` with a connection of its own; the connection goes back to the pool unless it
    // was lost.
    template <class Result> Result With(const std::function<Result(PGconn*)>& work) {
        PostgresConnection conn = Take();
        try {
            Result result = work(conn.get());
            Give(std::move(conn));
            return result;
        } catch (...) {
            Give(PQstatus(conn.get()) == CONNECTION_OK ? std::move(conn) : nullptr);
            throw;
        }
    }
    // One prepared statement with its values; throws StoreError when it fails.
    PostgresResult Run(const PostgresStatement& statement, const std::vector<std::string>& values);

private:
    PostgresConnection Connect(bool first);
    PostgresConnection Take();
    void Give(PostgresConnection conn);

    std::string uri_;
    int size_;
    std::function<void(PGconn*, bool)> setUp_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<PostgresConnection> idle_;
    int opened_ = 0;
};

// A value of a prepared statement: text, or bytes as they are (for a bytea); null is SQL NULL.
struct PostgresValue {
    const std::string* value = nullptr;
    bool binary = false;
};

// Runs one prepared statement on `conn`; throws StoreError with PostgreSQL's message when it
// fails.
PostgresResult RunPrepared(PGconn* conn, const PostgresStatement& statement, const std::vector<PostgresValue>& values);
// A bytea column of a text result as its bytes.
std::string ByteaValue(const PGresult* result, int row, int column);
// Runs a plain command (BEGIN, COMMIT, a schema) and throws StoreError naming `what` when it fails.
void RunCommand(PGconn* conn, const char* sql, const char* what);
// Prepares every statement on `conn`.
void PrepareAll(PGconn* conn, std::span<const PostgresStatement> statements);

} // namespace tessmoor::server
