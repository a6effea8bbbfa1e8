#pragma once
// A small SQLite wrapper: one connection, prepared statements cached by their text, every
// value bound as a parameter (no SQL is ever built from outside input), and a numbered list
// of migrations applied in order and recorded in the file's user_version.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver {

class Database;

// A cached statement, reset and unbound each time it is taken from the database.
class Statement {
public:
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view value);
    // Runs to the next row: true while a row is available.
    bool Step();
    // Runs a statement that returns no rows; false on an error (logged).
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

class Database {
public:
    // Opens (creating when needed) the file and brings its schema up to the newest version.
    // Returns none with `error` filled when the file cannot be opened or migrated.
    static std::unique_ptr<Database> Open(const std::filesystem::path& file, std::string* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Statement Prepare(const char* sql);
    bool Exec(const char* sql);
    int SchemaVersion();
    int64_t LastInsertId() const;
    int Changes() const;

    // A transaction for the lifetime of the object; rolled back unless Commit() was called.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        void Commit();

    private:
        Database& db_;
        bool done_ = false;
    };

    static int LatestSchemaVersion();

private:
    friend class Statement;
    explicit Database(sqlite3* db) : db_(db) {}
    bool Migrate(std::string* error);
    void LogError(const char* what) const;

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

}  // namespace gameserver
