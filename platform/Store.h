#pragma once
// The machine's store: one SQLite database (WAL) shared by every process of the machine.
// Within a process one connection is shared; a recursive lock serialises its use, and a
// Transaction keeps the lock for its whole extent.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace plat {

class Store {
public:
    // Opens the database and runs the schema statements (if any) on it.
    explicit Store(const std::filesystem::path& file, const std::string& schema = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& openError() const { return openError_; }

    // Runs one or more statements without results (schema, pragmas). False on error.
    bool exec(const std::string& sql);

    std::recursive_mutex& lock() { return lock_; }
    sqlite3* handle() { return db_; }

private:
    friend class Statement;

    // exec without the lock: for the constructor, while no other thread can see the store
    // (the machine is made under the process's own lock, which store users may take).
    bool execUnlocked(const std::string& sql);

    sqlite3* db_ = nullptr;
    std::string openError_;
    std::recursive_mutex lock_;
    // Prepared statements kept for reuse by their text (parsing costs more than running
    // the small statements the services use); one in use is taken out of the map.
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// A prepared statement holding the store's lock while it lives.
class Statement {
public:
    Statement(Store& store, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, std::uint32_t value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, const std::string& text);
    Statement& bind(int index, const char* text);
    Statement& bindBlob(int index, const void* data, std::size_t size);
    Statement& bindNull(int index);

    // True while a row is available; false at the end or on error.
    bool step();
    // Runs to completion; false on error.
    bool run();
    void reset();

    bool isNull(int column) const;
    std::int64_t getInt(int column) const;
    std::string getText(int column) const;
    std::vector<unsigned char> getBlob(int column) const;

private:
    std::unique_lock<std::recursive_mutex> guard_;
    Store& store_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE .. COMMIT; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Store& store);
    ~Transaction();
    bool commit();

private:
    Store& store_;
    std::unique_lock<std::recursive_mutex> guard_;
    bool open_ = false;
};

}  // namespace plat
