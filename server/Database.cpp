#include "server/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "engine/Log.h"

namespace gameserver {
namespace {

// Each entry moves the schema one version up; never edit an entry that has shipped, add one.
const char* const kMigrations[] = {
    // 1: accounts, sessions, players, per-player store, match books, skins, codes, deliveries.
    R"sql(
    CREATE TABLE accounts (
        uid INTEGER PRIMARY KEY AUTOINCREMENT,
        login_key TEXT NOT NULL UNIQUE,
        login_type INTEGER NOT NULL,
        created_ms INTEGER NOT NULL);
    INSERT INTO sqlite_sequence (name, seq) VALUES ('accounts', 10000000);
    CREATE TABLE sessions (
        session_id TEXT PRIMARY KEY,
        uid INTEGER NOT NULL UNIQUE REFERENCES accounts(uid));
    CREATE TABLE players (
        uid INTEGER PRIMARY KEY REFERENCES accounts(uid),
        name TEXT NOT NULL DEFAULT '',
        icon_url TEXT NOT NULL DEFAULT '',
        skin_id INTEGER NOT NULL DEFAULT 20001,
        province_id INTEGER NOT NULL DEFAULT 0,
        next_province_id INTEGER NOT NULL DEFAULT -1,
        province_change_day INTEGER NOT NULL DEFAULT 0,
        gold INTEGER NOT NULL DEFAULT 0,
        diamond INTEGER NOT NULL DEFAULT 0,
        created_ms INTEGER NOT NULL,
        pvp_score INTEGER NOT NULL DEFAULT 0,
        pvp_play INTEGER NOT NULL DEFAULT 0,
        pvp_win INTEGER NOT NULL DEFAULT 0,
        pvp_speed REAL NOT NULL DEFAULT 0,
        ut_max_score INTEGER NOT NULL DEFAULT 0,
        ut_in_rank_count INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE daily_counts (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        play_type INTEGER NOT NULL,
        plays INTEGER NOT NULL DEFAULT 0,
        passes INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, day, play_type));
    CREATE INDEX daily_counts_by_day ON daily_counts (day, play_type);
    CREATE TABLE total_passes (
        uid INTEGER NOT NULL,
        play_type INTEGER NOT NULL,
        passes INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, play_type));
    CREATE TABLE kv (
        uid INTEGER NOT NULL,
        key TEXT NOT NULL,
        value TEXT NOT NULL,
        PRIMARY KEY (uid, key)) WITHOUT ROWID;
    CREATE TABLE battles (
        battle_id TEXT PRIMARY KEY,
        uid INTEGER NOT NULL,
        play_type INTEGER NOT NULL,
        started_ms INTEGER NOT NULL,
        finished INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE skins (
        uid INTEGER NOT NULL,
        skin_id INTEGER NOT NULL,
        get_way INTEGER NOT NULL,
        got_ms INTEGER NOT NULL,
        PRIMARY KEY (uid, skin_id));
    CREATE TABLE cdk_codes (
        code TEXT PRIMARY KEY,
        award TEXT NOT NULL);
    INSERT INTO cdk_codes (code, award) VALUES ('PAIRTABLE', '10001=100'), ('WELCOME2026', '10001=200');
    CREATE TABLE cdk_used (
        uid INTEGER NOT NULL,
        code TEXT NOT NULL,
        used_ms INTEGER NOT NULL,
        PRIMARY KEY (uid, code));
    CREATE TABLE deliveries (
        id TEXT PRIMARY KEY,
        uid INTEGER NOT NULL,
        goods_json TEXT NOT NULL,
        gift_count INTEGER NOT NULL,
        received INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE topic_joins (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        team INTEGER NOT NULL,
        PRIMARY KEY (uid, day));
    )sql",
    // 2: a player's battles found without a scan of everyone's.
    R"sql(
    CREATE INDEX battles_by_uid ON battles (uid, finished);
    )sql",
    // 3: the day's topic passes of a player by the skin each was played with.
    R"sql(
    CREATE TABLE topic_dishes (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        skin_id INTEGER NOT NULL,
        passes INTEGER NOT NULL,
        PRIMARY KEY (uid, day, skin_id));
    )sql",
    // 4: what the economy books besides the balances: skins a player may report without
    // paying for them (a purchase already paid, a gift code, a delivery) and per-day totals.
    R"sql(
    CREATE TABLE skin_grants (
        uid INTEGER NOT NULL,
        skin_id INTEGER NOT NULL,
        kind INTEGER NOT NULL,
        amount INTEGER NOT NULL DEFAULT 0,
        made_ms INTEGER NOT NULL,
        PRIMARY KEY (uid, skin_id, kind));
    CREATE TABLE daily_totals (
        uid INTEGER NOT NULL,
        day INTEGER NOT NULL,
        kind INTEGER NOT NULL,
        amount INTEGER NOT NULL DEFAULT 0,
        PRIMARY KEY (uid, day, kind));
    )sql",
    // 5: the publisher's install keys (public halves only) and each account's newest login.
    R"sql(
    CREATE TABLE publisher_keys (
        open_id TEXT PRIMARY KEY,
        public_key TEXT NOT NULL,
        last_request_ms INTEGER NOT NULL);
    ALTER TABLE accounts ADD COLUMN newest_token_ms INTEGER NOT NULL DEFAULT 0;
    )sql",
    // 6: a gold spend that came before its skin's report is a record of its own, no longer
    // a paid grant of skin 0 (which the next spend of that amount would take as paid); the
    // segment reward items each player claimed; each player's best booked trophy score
    // (from the stored score and the highest the segment track reached) and believed play
    // (accounts made before this step count as past any young stage: a day of play).
    R"sql(
    CREATE TABLE prepaid_spends (
        uid INTEGER PRIMARY KEY,
        amount INTEGER NOT NULL,
        made_ms INTEGER NOT NULL);
    INSERT OR REPLACE INTO prepaid_spends (uid, amount, made_ms)
        SELECT uid, amount, made_ms FROM skin_grants WHERE skin_id = 0 AND kind = 1;
    DELETE FROM skin_grants WHERE skin_id = 0 AND kind = 1;
    CREATE TABLE segment_claims (
        uid INTEGER NOT NULL,
        class_score INTEGER NOT NULL,
        item INTEGER NOT NULL,
        PRIMARY KEY (uid, class_score, item)) WITHOUT ROWID;
    ALTER TABLE players ADD COLUMN best_pvp_score INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN played_ms INTEGER NOT NULL DEFAULT 0;
    UPDATE players SET played_ms = 86400000, best_pvp_score = MIN(5000, MAX(pvp_score, COALESCE(
        (SELECT CAST(value AS INTEGER) FROM kv WHERE kv.uid = players.uid AND kv.key = 'segmentUIMaxScore'), 0)));
    )sql",
    // 7: believed play credited once per stretch of time, and the server days it fell on
    // (players past the young stage before this step count as players of long standing).
    R"sql(
    ALTER TABLE players ADD COLUMN credited_until_ms INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN play_days INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE players ADD COLUMN last_play_day INTEGER NOT NULL DEFAULT -1;
    UPDATE players SET play_days = 3 WHERE played_ms >= 1800000;
    )sql",
    // 8: each account's open id (its key past the last ':'; none for a user name's "0:"
    // key), so the older forms of an open id's key are found by one index seek.
    R"sql(
    ALTER TABLE accounts ADD COLUMN open_id TEXT;
    UPDATE accounts SET open_id = substr(login_key, length(rtrim(login_key, replace(login_key, ':', ''))) + 1)
        WHERE login_key NOT LIKE '0:%';
    CREATE INDEX accounts_by_open_id ON accounts (open_id);
    )sql",
    // 9: a finished match's result: won, and whether a challenge skin was booked against it.
    R"sql(
    ALTER TABLE battles ADD COLUMN won INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE battles ADD COLUMN skin_booked INTEGER NOT NULL DEFAULT 0;
    )sql",
};

}  // namespace

Statement::~Statement() {
    if (stmt_) sqlite3_reset(stmt_);
}

Statement& Statement::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindUncopied(int index, std::string_view value) {
    if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    return *this;
}

bool Statement::Step() {
    if (!stmt_) {
        db_->failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) db_->LogError("step");
    return false;
}

bool Statement::Run() {
    if (!stmt_) {
        db_->failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    db_->LogError("run");
    return false;
}

int64_t Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }
double Statement::Real(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0; }

std::string Statement::Text(int column) const {
    if (!stmt_) return {};
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::unique_ptr<Database> Database::OpenConnection(const std::filesystem::path& file, std::string* error,
                                                   DatabaseOptions options) {
    // SQLite keeps its memory statistics under one lock of the whole process, taken on every
    // allocation of every connection; the server never reads them, and with a connection per
    // worker that lock is where the workers queue. Only takes effect before SQLite's first
    // use in the process (otherwise refused, and nothing changes).
    static std::once_flag statisticsOff;
    std::call_once(statisticsOff, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = raw ? sqlite3_errmsg(raw) : "out of memory";
        sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(raw));
    sqlite3_busy_timeout(raw, std::max(0, options.busyTimeoutMs));
    db->Exec("PRAGMA journal_mode=WAL");
    db->Exec("PRAGMA synchronous=NORMAL");
    db->Exec("PRAGMA foreign_keys=ON");
    if (!db->Exec("SELECT count(*) FROM sqlite_master")) {
        if (error) *error = std::string("not a readable database: ") + sqlite3_errmsg(raw);
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file, std::string* error,
                                         DatabaseOptions options) {
    auto db = OpenConnection(file, error, options);
    if (!db || !db->Migrate(error)) return nullptr;
    return db;
}

std::unique_ptr<Database> Database::Connect(const std::filesystem::path& file, std::string* error,
                                            DatabaseOptions options) {
    return OpenConnection(file, error, options);
}

Database::~Database() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

Statement Database::Prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            // A damaged file, or a schema locked by another writer: the statement does nothing,
            // reads no rows and fails the transaction.
            LogError("prepare");
            sqlite3_finalize(stmt);
            return Statement(this, nullptr);
        }
        it = cache_.emplace(sql, stmt).first;
    }
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return Statement(this, it->second);
}

bool Database::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    engine::Log::Error(std::string("[server] SQL failed: ") + (message ? message : "?"));
    sqlite3_free(message);
    failed_ = true;
    return false;
}

int Database::SchemaVersion() {
    Statement s = Prepare("PRAGMA user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

int Database::LatestSchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::Changes() const { return sqlite3_changes(db_); }

int64_t Database::FileBytes() {
    auto sizeOf = [this](int op, int64_t& total) {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db_, "main", op, &file) != SQLITE_OK || !file || !file->pMethods) return false;
        sqlite3_int64 size = 0;
        if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return false;
        total += size;
        return true;
    };
    int64_t total = 0;
    if (!sizeOf(SQLITE_FCNTL_FILE_POINTER, total)) {
        Statement s = Prepare("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
        return s.Step() ? s.Int(0) : 0;
    }
    // No log file open yet (none written since the connection opened) adds nothing.
    sizeOf(SQLITE_FCNTL_JOURNAL_POINTER, total);
    return total;
}

bool Database::Migrate(std::string* error) {
    int version = SchemaVersion();
    if (version > LatestSchemaVersion()) {
        if (error) *error = "database schema version " + std::to_string(version) + " is newer than this server";
        return false;
    }
    for (int v = version; v < LatestSchemaVersion(); ++v) {
        Transaction tx(*this);
        std::string bump = "PRAGMA user_version=" + std::to_string(v + 1);
        if (!tx.Began() || !Exec(kMigrations[v]) || !Exec(bump.c_str()) || !tx.Commit()) {
            if (error) *error = "migration to schema version " + std::to_string(v + 1) + " failed";
            return false;
        }
    }
    return true;
}

void Database::LogError(const char* what) {
    failed_ = true;
    engine::Log::Error(std::string("[server] SQL ") + what + ": " + sqlite3_errmsg(db_));
}

void Database::Rollback() {
    // Also ends a transaction that a failed COMMIT left open; nothing to do when SQLite has
    // already rolled it back by itself.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Database::Transaction::Transaction(Database& db, bool write) : db_(db) {
    // A connection left inside a transaction (never expected) starts over clean.
    db_.Rollback();
    db_.failed_ = false;
    began_ = db_.Prepare(write ? "BEGIN IMMEDIATE" : "BEGIN").Run();
}

Database::Transaction::~Transaction() {
    if (!done_) db_.Rollback();
}

bool Database::Transaction::Commit() {
    if (done_) return false;
    done_ = true;
    if (began_ && !db_.failed_ && db_.Prepare("COMMIT").Run()) return true;
    db_.Rollback();
    return false;
}

}  // namespace gameserver
