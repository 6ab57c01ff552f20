#include "platform/steam/SteamLocalStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace {

constexpr const char* kStoreFileName = "online.sqlite";

// One prepared statement, finalized on scope exit.
class StoreStatement {
public:
    StoreStatement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~StoreStatement() { sqlite3_finalize(stmt_); }
    StoreStatement(const StoreStatement&) = delete;
    StoreStatement& operator=(const StoreStatement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    StoreStatement& Int(int index, int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    StoreStatement& Text(int index, const std::string& value) {
        if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    bool Run() { return Step() == SQLITE_DONE; }
    int64_t Column(int index) const { return sqlite3_column_int64(stmt_, index); }
    std::string ColumnText(int index) const {
        const unsigned char* text = sqlite3_column_text(stmt_, index);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool StoreExec(sqlite3* db, const char* sql) {
    StoreStatement statement(db, sql);
    if (!statement.ok()) return false;
    int step = statement.Step();
    while (step == SQLITE_ROW) step = statement.Step();  // a pragma answers with a row
    return step == SQLITE_DONE;
}

int64_t StoreUserKey(uint64_t id) {
    return static_cast<int64_t>(id);
}

int32_t StoreClampDetail(int64_t value) {
    return static_cast<int32_t>(value);
}

const char* const kStoreSchema[] = {
    "CREATE TABLE IF NOT EXISTS users("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS achievements("
    " name TEXT PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS unlocked("
    " user_id INTEGER NOT NULL, name TEXT NOT NULL, unlocked_at INTEGER NOT NULL,"
    " PRIMARY KEY(user_id, name))",
    "CREATE TABLE IF NOT EXISTS boards("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
    " sort_method INTEGER NOT NULL, display_type INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS entries("
    " board_id INTEGER NOT NULL, user_id INTEGER NOT NULL, score INTEGER NOT NULL,"
    " detail_count INTEGER NOT NULL, detail0 INTEGER NOT NULL, detail1 INTEGER NOT NULL,"
    " stamp INTEGER NOT NULL, PRIMARY KEY(board_id, user_id))",
    "CREATE INDEX IF NOT EXISTS entries_by_score ON entries(board_id, score, stamp)",
};

} // namespace

std::filesystem::path SteamLocalStore::UserDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "odyssa2";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "odyssa2";
    return {};
}

std::unique_ptr<SteamLocalStore> SteamLocalStore::Open(const std::filesystem::path& folder) {
    std::unique_ptr<SteamLocalStore> store(new SteamLocalStore());
    std::string why;
    std::filesystem::path file;
    if (folder.empty()) {
        why = "no user data folder (neither XDG_DATA_HOME nor HOME is set)";
    } else {
        file = folder / kStoreFileName;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder, ec)) {
            why = "cannot create the folder " + folder.string();
        } else if (sqlite3_open_v2(file.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                   SQLITE_OK) {
            why = store->db_ ? sqlite3_errmsg(store->db_) : "out of memory";
        } else {
            sqlite3_busy_timeout(store->db_, 1000);
            if (!store->CreateSchema()) why = sqlite3_errmsg(store->db_);
            // A write-ahead log synced at checkpoints: a crash of the game loses
            // nothing, and a write costs no sync of its own.
            else if (!StoreExec(store->db_, "PRAGMA journal_mode = WAL") ||
                     !StoreExec(store->db_, "PRAGMA synchronous = NORMAL"))
                std::fprintf(stderr, "Online data: %s keeps its default journal\n", file.c_str());
        }
        if (!why.empty() && store->db_) {
            // Close without touching the file further: whatever is there stays as it was.
            sqlite3_close(store->db_);
            store->db_ = nullptr;
        }
    }
    if (why.empty()) return store;

    std::fprintf(stderr, "Online data: cannot use %s (%s); achievements and leaderboards are kept in memory for this run\n",
                 file.empty() ? "the user data folder" : file.c_str(), why.c_str());
    store->inMemory_ = true;
    if (sqlite3_open_v2(":memory:", &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !store->CreateSchema()) {
        sqlite3_close(store->db_);
        store->db_ = nullptr;
    }
    return store;
}

SteamLocalStore::~SteamLocalStore() {
    sqlite3_close(db_);
}

bool SteamLocalStore::CreateSchema() {
    for (const char* sql : kStoreSchema)
        if (!StoreExec(db_, sql)) return false;
    return true;
}

bool SteamLocalStore::RecordUser(uint64_t id, const std::string& name) {
    StoreStatement statement(db_,
                             "INSERT INTO users(id, name) VALUES(?1, ?2)"
                             " ON CONFLICT(id) DO UPDATE SET name = excluded.name");
    return statement.Int(1, StoreUserKey(id)).Text(2, name).Run();
}

std::optional<std::string> SteamLocalStore::UserName(uint64_t id) {
    StoreStatement statement(db_, "SELECT name FROM users WHERE id = ?1");
    if (statement.Int(1, StoreUserKey(id)).Step() != SQLITE_ROW) return std::nullopt;
    return statement.ColumnText(0);
}

bool SteamLocalStore::DefineAchievement(const std::string& name) {
    StoreStatement statement(db_, "INSERT OR IGNORE INTO achievements(name) VALUES(?1)");
    return statement.Text(1, name).Run();
}

bool SteamLocalStore::AchievementDefined(const std::string& name) {
    StoreStatement statement(db_, "SELECT 1 FROM achievements WHERE name = ?1");
    return statement.Text(1, name).Step() == SQLITE_ROW;
}

std::optional<bool> SteamLocalStore::AchievementUnlocked(uint64_t user, const std::string& name) {
    if (!AchievementDefined(name)) return std::nullopt;
    StoreStatement statement(db_, "SELECT 1 FROM unlocked WHERE user_id = ?1 AND name = ?2");
    const int step = statement.Int(1, StoreUserKey(user)).Text(2, name).Step();
    if (step == SQLITE_ROW) return true;
    if (step == SQLITE_DONE) return false;
    return std::nullopt;
}

bool SteamLocalStore::UnlockAchievements(uint64_t user, const std::vector<std::string>& names) {
    if (!db_ || !StoreExec(db_, "BEGIN IMMEDIATE")) return false;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    bool ok = true;
    for (const std::string& name : names) {
        StoreStatement statement(db_,
                                 "INSERT OR IGNORE INTO unlocked(user_id, name, unlocked_at)"
                                 " SELECT ?1, name, ?3 FROM achievements WHERE name = ?2");
        if (!statement.Int(1, StoreUserKey(user)).Text(2, name).Int(3, now).Run()) {
            ok = false;
            break;
        }
    }
    if (ok && StoreExec(db_, "COMMIT")) return true;
    StoreExec(db_, "ROLLBACK");
    return false;
}

uint64_t SteamLocalStore::FindOrCreateBoard(const std::string& name, int sortMethod, int displayType) {
    {
        StoreStatement find(db_, "SELECT id FROM boards WHERE name = ?1");
        if (find.Text(1, name).Step() == SQLITE_ROW) return static_cast<uint64_t>(find.Column(0));
    }
    StoreStatement create(db_, "INSERT INTO boards(name, sort_method, display_type) VALUES(?1, ?2, ?3)");
    if (!create.Text(1, name).Int(2, sortMethod).Int(3, displayType).Run()) return 0;
    return static_cast<uint64_t>(sqlite3_last_insert_rowid(db_));
}

std::optional<SteamLocalStore::Board> SteamLocalStore::BoardByHandle(uint64_t handle) {
    if (handle == 0 || handle > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    StoreStatement statement(db_, "SELECT name, sort_method, display_type FROM boards WHERE id = ?1");
    if (statement.Int(1, static_cast<int64_t>(handle)).Step() != SQLITE_ROW) return std::nullopt;
    Board board;
    board.handle = handle;
    board.name = statement.ColumnText(0);
    board.sortMethod = static_cast<int>(statement.Column(1));
    board.displayType = static_cast<int>(statement.Column(2));
    return board;
}

// 1 + the number of entries placed before an entry of this score and stamp
// (better score, or the same score uploaded earlier).
int32_t SteamLocalStore::RankOf(const Board& board, int32_t score, int64_t stamp) {
    const char* sql = board.sortMethod == kSortAscending
                          ? "SELECT COUNT(*) FROM entries WHERE board_id = ?1 AND"
                            " (score < ?2 OR (score = ?2 AND stamp < ?3))"
                          : "SELECT COUNT(*) FROM entries WHERE board_id = ?1 AND"
                            " (score > ?2 OR (score = ?2 AND stamp < ?3))";
    StoreStatement statement(db_, sql);
    if (statement.Int(1, static_cast<int64_t>(board.handle)).Int(2, score).Int(3, stamp).Step() != SQLITE_ROW)
        return 0;
    return static_cast<int32_t>(statement.Column(0) + 1);
}

SteamLocalStore::UploadOutcome SteamLocalStore::UploadScore(uint64_t boardHandle, uint64_t user, int method,
                                                            int32_t score, const int32_t* details, int detailCount) {
    UploadOutcome outcome;
    const std::optional<Board> board = BoardByHandle(boardHandle);
    if (!board || (method != kUploadKeepBest && method != kUploadForceUpdate)) return outcome;
    if (!details || detailCount < 0) detailCount = 0;
    if (detailCount > kDetailsKept) detailCount = kDetailsKept;
    const int32_t detail0 = detailCount > 0 ? details[0] : 0;
    const int32_t detail1 = detailCount > 1 ? details[1] : 0;

    const std::optional<Entry> previous = EntryOfUser(boardHandle, user);
    outcome.previousRank = previous ? previous->globalRank : 0;
    bool better = true;
    if (previous && method == kUploadKeepBest)
        better = board->sortMethod == kSortAscending ? score < previous->score : score > previous->score;
    if (!better) {
        outcome.ok = true;
        outcome.newRank = outcome.previousRank;
        return outcome;
    }

    StoreStatement write(db_,
                         "INSERT INTO entries(board_id, user_id, score, detail_count, detail0, detail1, stamp)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6,"
                         "  (SELECT COALESCE(MAX(stamp), 0) + 1 FROM entries WHERE board_id = ?1))"
                         " ON CONFLICT(board_id, user_id) DO UPDATE SET score = excluded.score,"
                         "  detail_count = excluded.detail_count, detail0 = excluded.detail0,"
                         "  detail1 = excluded.detail1, stamp = excluded.stamp");
    if (!write.Int(1, static_cast<int64_t>(boardHandle))
             .Int(2, StoreUserKey(user))
             .Int(3, score)
             .Int(4, detailCount)
             .Int(5, detail0)
             .Int(6, detail1)
             .Run())
        return outcome;
    outcome.ok = true;
    outcome.changed = true;
    const std::optional<Entry> now = EntryOfUser(boardHandle, user);
    outcome.newRank = now ? now->globalRank : 0;
    return outcome;
}

int32_t SteamLocalStore::EntryCount(uint64_t board) {
    StoreStatement statement(db_, "SELECT COUNT(*) FROM entries WHERE board_id = ?1");
    if (statement.Int(1, static_cast<int64_t>(board)).Step() != SQLITE_ROW) return 0;
    return static_cast<int32_t>(statement.Column(0));
}

std::vector<SteamLocalStore::Entry> SteamLocalStore::EntriesByRank(uint64_t boardHandle, int32_t first, int32_t last) {
    std::vector<Entry> entries;
    const std::optional<Board> board = BoardByHandle(boardHandle);
    if (!board) return entries;
    if (first < 1) first = 1;
    if (last < first) return entries;
    const char* sql = board->sortMethod == kSortAscending
                          ? "SELECT user_id, score, detail_count, detail0, detail1 FROM entries"
                            " WHERE board_id = ?1 ORDER BY score ASC, stamp ASC LIMIT ?2 OFFSET ?3"
                          : "SELECT user_id, score, detail_count, detail0, detail1 FROM entries"
                            " WHERE board_id = ?1 ORDER BY score DESC, stamp ASC LIMIT ?2 OFFSET ?3";
    StoreStatement statement(db_, sql);
    statement.Int(1, static_cast<int64_t>(boardHandle))
        .Int(2, static_cast<int64_t>(last) - first + 1)
        .Int(3, static_cast<int64_t>(first) - 1);
    int32_t rank = first;
    while (statement.Step() == SQLITE_ROW) {
        Entry entry;
        entry.user = static_cast<uint64_t>(statement.Column(0));
        entry.globalRank = rank++;
        entry.score = static_cast<int32_t>(statement.Column(1));
        entry.detailCount = static_cast<int32_t>(statement.Column(2));
        entry.details[0] = StoreClampDetail(statement.Column(3));
        entry.details[1] = StoreClampDetail(statement.Column(4));
        entries.push_back(entry);
    }
    return entries;
}

std::optional<SteamLocalStore::Entry> SteamLocalStore::EntryOfUser(uint64_t boardHandle, uint64_t user) {
    const std::optional<Board> board = BoardByHandle(boardHandle);
    if (!board) return std::nullopt;
    StoreStatement statement(db_,
                             "SELECT score, detail_count, detail0, detail1, stamp FROM entries"
                             " WHERE board_id = ?1 AND user_id = ?2");
    if (statement.Int(1, static_cast<int64_t>(boardHandle)).Int(2, StoreUserKey(user)).Step() != SQLITE_ROW)
        return std::nullopt;
    Entry entry;
    entry.user = user;
    entry.score = static_cast<int32_t>(statement.Column(0));
    entry.detailCount = static_cast<int32_t>(statement.Column(1));
    entry.details[0] = StoreClampDetail(statement.Column(2));
    entry.details[1] = StoreClampDetail(statement.Column(3));
    entry.globalRank = RankOf(*board, entry.score, statement.Column(4));
    return entry;
}
