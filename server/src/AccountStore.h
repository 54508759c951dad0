#pragma once
// Where the service keeps accounts, their sessions, the global leaderboards and the saved
// games. One interface, two stores (SQLite and PostgreSQL), in the same database as the weekly
// boards. Every call is complete and durable when it returns; a failure throws StoreError and
// changes nothing. Implementations are safe to call from several threads.
#include "Store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessmoor::server {

struct AccountData {
    int64_t id = 0;
    // As the player gave it (trimmed).
    std::string name;
    // The Argon2id string: algorithm, cost, salt and hash.
    std::string passwordHash;
    std::optional<std::string> weeklyPlayerId;
};

// An account's place on a board. `seq` orders equal scores: the one who reached the score
// first has the smaller number.
struct BoardStandingData {
    int64_t accountId = 0;
    std::string name;
    int64_t score = 0;
    int64_t seq = 0;
};

struct SavedGameMetaData {
    std::string name;
    int64_t version = 0;
    std::string description;
    int64_t progress = 0;
    int64_t playedTimeMs = 0;
    // Seconds since the epoch, UTC.
    int64_t modified = 0;
    int64_t size = 0;
    bool hasCover = false;
};

struct SavedGameWriteData {
    std::string name;
    // The version the writer read; 0 for a saved game that is new.
    int64_t baseVersion = 0;
    std::string description;
    int64_t progress = 0;
    int64_t playedTimeMs = 0;
    int64_t modified = 0;
    std::string data;
    // The PNG bytes; empty for none.
    std::string cover;
};

struct SavedGameWriteOutcome {
    bool written = false;
    // The new version when written; else the stored one, if there is one.
    std::optional<SavedGameMetaData> current;

    // The outcome of a write stored as `version`.
    static SavedGameWriteOutcome Written(const SavedGameWriteData& w, int64_t version) {
        return {true, SavedGameMetaData{w.name, version, w.description, w.progress, w.playedTimeMs, w.modified,
                                        static_cast<int64_t>(w.data.size()), !w.cover.empty()}};
    }
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    // Nothing when `nameKey` (the name as it is compared) is taken.
    virtual std::optional<int64_t> CreateAccount(const std::string& name, const std::string& nameKey,
                                                 const std::string& passwordHash, int64_t now) = 0;
    virtual std::optional<AccountData> AccountByNameKey(const std::string& nameKey) = 0;
    // Stores a new session by the hash of its token; sessions ended before `now` go, and of the
    // account's sessions the newest `keep` stay (the new one always).
    virtual void AddSession(const std::string& tokenHash, int64_t accountId, int64_t expires, int64_t now,
                            int64_t keep) = 0;
    // The account of a session that has not expired by `now`.
    virtual std::optional<AccountData> SessionAccount(const std::string& tokenHash, int64_t now) = 0;
    virtual void EndSession(const std::string& tokenHash) = 0;
    virtual void LinkWeeklyPlayer(int64_t accountId, const std::string& playerId) = 0;

    // Keeps the higher of the stored best and `score`; returns the best now held.
    virtual BoardStandingData SubmitScore(const std::string& board, int64_t accountId, int64_t score) = 0;
    virtual int64_t BoardTotal(const std::string& board) = 0;
    virtual std::optional<BoardStandingData> Standing(const std::string& board, int64_t accountId) = 0;
    // How many accounts hold a score above `score`.
    virtual int64_t ScoresAbove(const std::string& board, int64_t score) = 0;
    // How many with the same score as `standing` stand before it (reached the score earlier).
    virtual int64_t TiedBefore(const std::string& board, const BoardStandingData& standing) = 0;
    // `limit` lines in board order from `offset`.
    virtual std::vector<BoardStandingData> Lines(const std::string& board, int64_t offset, int64_t limit) = 0;
    // Up to `count` lines just before `standing`, in board order.
    virtual std::vector<BoardStandingData> LinesBefore(const std::string& board, const BoardStandingData& standing,
                                                       int64_t count) = 0;
    // Up to `count` lines just after `standing`, in board order.
    virtual std::vector<BoardStandingData> LinesAfter(const std::string& board, const BoardStandingData& standing,
                                                      int64_t count) = 0;

    // An account's saved games by name, without their bytes.
    virtual std::vector<SavedGameMetaData> SavedGames(int64_t accountId) = 0;
    // The current version, or the kept one before it; with its bytes in `data`.
    virtual std::optional<SavedGameMetaData> ReadSavedGame(int64_t accountId, const std::string& name, bool previous,
                                                           std::string& data) = 0;
    virtual std::optional<std::string> SavedGameCover(int64_t accountId, const std::string& name) = 0;
    // Writes a new version in one transaction when `baseVersion` is the current one (0: when
    // there is none); the version it replaces is kept as the previous one. Otherwise nothing
    // changes.
    virtual SavedGameWriteOutcome WriteSavedGame(int64_t accountId, const SavedGameWriteData& write) = 0;
};

// The same addresses as OpenStore; the tables are made when missing.
std::unique_ptr<AccountStore> OpenAccountStore(const std::string& address, int postgresPoolSize = 8);
std::unique_ptr<AccountStore> OpenSqliteAccountStore(const std::string& path);
std::unique_ptr<AccountStore> OpenPostgresAccountStore(const std::string& connectionUri, int poolSize = 8);

} // namespace tessmoor::server
