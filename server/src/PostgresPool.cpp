/*
 * Lends PostgreSQL connections to callers, who give them back after use, and opens a new one only
 * when none is idle and the limit allows. Take and Give are the two halves of a loan; the mutex
 * guards the idle list and the count of open connections that both use. A lost connection comes
 * back as null, which lowers the count and frees its place. The free functions work on the
 * connection or result they are handed and turn libpq failures into StoreError.
 */
#include "PostgresPool.h"

namespace tessmoor::server {

PostgresPool::PostgresPool(std::string uri, int size, std::function<void(PGconn*, bool)> setUp)
    : uri_(std::move(uri)), size_(std::max(1, size)), setUp_(std::move(setUp)) {
    idle_.push_back(Connect(true));
    // opened_ counts idle, lent and still opening connections alike. A size of 0 or less was
    // raised to 1, so that a lost last connection can still be replaced.
    opened_ = 1;
}

PostgresConnection PostgresPool::Connect(bool first) {
    PostgresConnection conn(PQconnectdb(uri_.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        // The message names host and port but never the password.
        throw StoreError(std::string("postgresql: cannot connect: ") + PQerrorMessage(conn.get()));
    }
    // "relation already exists, skipping" and the like are not for the service's output.
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    setUp_(conn.get(), first);
    return conn;
}

PostgresConnection PostgresPool::Take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !idle_.empty() || opened_ < size_; });
    if (!idle_.empty()) {
        PostgresConnection conn = std::move(idle_.back());
        idle_.pop_back();
        return conn;
    }
    // The place is claimed before the lock is released, so two callers can't both get the last
    // one: with size_ 4 and opened_ 3, the first makes it 4 and the second waits. Connecting runs
    // unlocked, so others can take and give meanwhile.
    ++opened_;
    lock.unlock();
    try {
        return Connect(false);
    } catch (...) {
        // Frees the claimed place and wakes a waiter; otherwise each failed connect would shrink
        // the pool for good.
        Give(nullptr);
        throw;
    }
}

void PostgresPool::Give(PostgresConnection conn) {
    {
        std::lock_guard lock(mutex_);
        if (conn) {
            idle_.push_back(std::move(conn));
        } else {
            --opened_;
        }
    }
    ready_.notify_one();
}

PostgresResult PostgresPool::Run(const PostgresStatement& statement, const std::vector<std::string>& values) {
    std::vector<PostgresValue> pointers;
    for (const std::string& v : values) {
        pointers.push_back({&v, false});
    }
    return With<PostgresResult>([&](PGconn* conn) { return RunPrepared(conn, statement, pointers); });
}

PostgresResult RunPrepared(PGconn* conn, const PostgresStatement& statement, const std::vector<PostgresValue>& values) {
    std::vector<const char*> texts;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const PostgresValue& v : values) {
        texts.push_back(v.value == nullptr ? nullptr : v.value->c_str());
        // libpq ignores the length of a text value, which ends at its first zero byte; a binary
        // value needs it.
        lengths.push_back(v.value == nullptr ? 0 : static_cast<int>(v.value->size()));
        formats.push_back(v.binary ? 1 : 0);
    }
    PostgresResult r(PQexecPrepared(conn, statement.name, static_cast<int>(values.size()), texts.data(), lengths.data(),
                                    formats.data(), 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw StoreError("postgresql: " + std::string(PQerrorMessage(conn)));
    }
    return r;
}

std::string ByteaValue(const PGresult* result, int row, int column) {
    std::size_t length = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column)), &length);
    if (bytes == nullptr) {
        throw StoreError("postgresql: out of memory reading a stored value");
    }
    // Built with the length, because the bytes may contain zeros.
    std::string value(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return value;
}

void RunCommand(PGconn* conn, const char* sql, const char* what) {
    const PostgresResult r(PQexec(conn, sql));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw StoreError(std::string("postgresql: ") + what + ": " + PQerrorMessage(conn));
    }
}

void PrepareAll(PGconn* conn, std::span<const PostgresStatement> statements) {
    for (const PostgresStatement& p : statements) {
        // With no parameter types given, the server infers them from the SQL and its casts.
        const PostgresResult r(PQprepare(conn, p.name, p.sql, p.parameters, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            throw StoreError(std::string("postgresql: cannot prepare a statement: ") + PQerrorMessage(conn));
        }
    }
}

} // namespace tessmoor::server
