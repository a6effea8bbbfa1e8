#pragma once
// A small SQLite wrapper: one connection, prepared statements cached by their text, every
// value bound as a parameter (no SQL is ever built from outside input), and a numbered list
// of migrations applied in order and recorded in the file's user_version.
//
// Failure handling: every step's result is checked; a failed step or prepare marks the open
// transaction as failed, and such a transaction is rolled back instead of committed, so a
// request never reports success for a write that did not reach the disk. A statement is
// reset when its handle goes out of scope, so no statement is left running at commit.
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver {

class Database;

// A cached statement, reset and unbound when taken from the database and reset again when
// the handle is destroyed.
class Statement {
public:
    ~Statement();
    Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view value);
    // The same without a copy: the text must stay as it is while this handle lives.
    Statement& BindUncopied(int index, std::string_view value);
    // Runs to the next row: true while a row is available. An error (logged, and marking the
    // transaction failed) ends the rows too.
    bool Step();
    // Runs a statement that returns no rows; false on an error (logged, transaction failed).
    bool Run();
    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    Database* db_;
    sqlite3_stmt* stmt_;
};

struct DatabaseOptions {
    // How long a statement waits for another connection's lock before it fails.
    int busyTimeoutMs = 2000;
};

class Database {
public:
    // Opens (creating when needed) the file and brings its schema up to the newest version.
    // Returns none with `error` filled when the file cannot be opened or migrated.
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, std::string* error,
                                          DatabaseOptions options = {});
    // Opens one more connection to a file that Open() has already migrated.
    static std::unique_ptr<Database> Connect(const std::filesystem::path& file, std::string* error,
                                             DatabaseOptions options = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // `sql` is a literal: statements are cached by the text's address.
    Statement Prepare(const char* sql);
    bool Exec(const char* sql);
    int SchemaVersion();
    int64_t LastInsertId() const;
    int Changes() const;
    // What the database takes on disk: its file and its write-ahead log, which together hold
    // at least its pages. Read from the open files (no statement runs), so it is cheap enough
    // for every write; through the page count where the connection has no files.
    int64_t FileBytes();

    // A transaction for the lifetime of the object; rolled back unless Commit() succeeded.
    // `write` takes the write lock at the start (waiting for it up to the busy time-out), so
    // a writer never fails half-way on a lock it could not upgrade to.
    class Transaction {
    public:
        explicit Transaction(Database& db, bool write = true);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Whether BEGIN succeeded.
        bool Began() const { return began_; }
        // Commits when the transaction began and no statement in it failed; otherwise (or when
        // the commit itself fails) rolls back. True only when the commit succeeded.
        bool Commit();

    private:
        Database& db_;
        bool began_ = false;
        bool done_ = false;
    };

    // Whether a statement has failed since the current transaction began.
    bool Failed() const { return failed_; }

    static int LatestSchemaVersion();

private:
    friend class Statement;
    Database(sqlite3* db) : db_(db) {}
    static std::unique_ptr<Database> OpenConnection(const std::filesystem::path& file, std::string* error,
                                                    DatabaseOptions options);
    bool Migrate(std::string* error);
    void LogError(const char* what);
    void Rollback();

    sqlite3* db_;
    bool failed_ = false;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

}  // namespace gameserver
