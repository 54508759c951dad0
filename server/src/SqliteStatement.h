#pragma once
// A prepared SQLite statement with its values bound in order, and the form of every SQLite
// error: it names the file, so that an operator knows which one to look at.
#include "Store.h"

#include <cstdint>
#include <sqlite3.h>
#include <string>

namespace tessmoor::server {

inline std::string SqliteProblem(const std::string& path, const std::string& what) {
    return "sqlite \"" + path + "\": " + what;
}

// Opens (or makes) the file for reading and writing; throws StoreError naming it.
inline sqlite3* OpenSqliteFile(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError(SqliteProblem(path, "cannot open: " + message));
    }
    return db;
}

// Runs statements that return no rows; throws StoreError naming the file.
inline void ExecuteSqlite(sqlite3* db, const std::string& path, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError(SqliteProblem(path, message));
    }
}

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const std::string& path, const char* sql) : db_(db), path_(path) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            throw StoreError(SqliteProblem(path_, std::string("cannot prepare a statement: ") + sqlite3_errmsg(db)));
        }
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values from the first parameter on, ready for Step.
    SqliteStatement& Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        next_ = 1;
        return *this;
    }
    SqliteStatement& Bind(const std::string& text) {
        Check(sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement& Bind(int64_t value) {
        Check(sqlite3_bind_int64(stmt_, next_++, value));
        return *this;
    }
    SqliteStatement& BindBlob(const std::string& bytes) {
        Check(sqlite3_bind_blob64(stmt_, next_++, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    SqliteStatement& BindNull() {
        Check(sqlite3_bind_null(stmt_, next_++));
        return *this;
    }
    // True while a row is ready.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_reset(stmt_);
            throw StoreError(SqliteProblem(path_, message));
        }
        return false;
    }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt_, column));
    }
    std::string Blob(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(stmt_, column));
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) {
            throw StoreError(SqliteProblem(path_, std::string("cannot bind a value: ") + sqlite3_errmsg(db_)));
        }
    }
    sqlite3* db_;
    const std::string& path_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
};

} // namespace tessmoor::server
