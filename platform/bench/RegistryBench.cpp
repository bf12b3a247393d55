// Registry values against a machine, next to bare SQLite doing the same rows: the store's
// registry should cost at most about three times the plain insert or select.
//   build-*/platform/platform_registry_bench

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Registry.h"
#include "platform/TestMachine.h"

namespace {

// Both the iteration count of each benchmark and the number of rows the read benchmarks cycle
// through, so one run touches each row once.
constexpr int kRows = 100000;
const char* const kKey = "SOFTWARE\\Vendor\\Bench";

std::string valueName(int i) { return "Value" + std::to_string(i); }
std::string valueData(int i) { return "C:\\Program Files\\Vendor\\file" + std::to_string(i) + ".dll"; }

// Created on the first call and shared by both registry benchmarks, so RegistryRead can find the
// values RegistryWrite left.
plat::TestMachine& machine() {
    static auto* tm = new plat::TestMachine("xp");
    return *tm;
}

// Writes as Registry::WriteValue does: open the key with full access, set the value.
void RegistryWrite(benchmark::State& state) {
    // Makes the machine current before the first registry call, and keeps its creation out of the
    // timed loop.
    machine();
    plat::RegKey hklm, key;
    plat::regConnect("", plat::RegRoot::LocalMachine, hklm);
    plat::regCreateKey(hklm, kKey, key);
    int i = 0;
    for (auto _ : state) {
        std::string name = valueName(i), data = valueData(i);
        ++i;
        // The open is timed together with the write. The size includes the terminating NUL.
        if (!plat::regOpenKey(hklm, kKey, plat::kRegAllAccess, key) ||
            !plat::regSetValue(key, name, plat::kRegSz, data.c_str(), data.size() + 1))
            state.SkipWithError("write failed");
    }
}

// Reads as Registry::ReadValue does: open for reading, read the value.
void RegistryRead(benchmark::State& state) {
    machine();
    plat::RegKey hklm, key;
    plat::regConnect("", plat::RegRoot::LocalMachine, hklm);
    std::uint32_t size = 0;
    // Probes for the last row, Value99999, which is there when a full RegistryWrite ran earlier in
    // this process. Otherwise, as when a filter selects only this benchmark, the rows are written
    // here, before timing starts.
    if (!plat::regCreateKey(hklm, kKey, key) || !plat::regQueryValue(key, valueName(kRows - 1), nullptr, nullptr, &size)) {
        // One transaction around the whole seeding spares a commit for each of the 100000 values.
        plat::Transaction tx(machine().machine().store());
        for (int i = 0; i < kRows; ++i) {
            std::string data = valueData(i);
            plat::regSetValue(key, valueName(i), plat::kRegSz, data.c_str(), data.size() + 1);
        }
        tx.commit();
    }
    std::vector<unsigned char> data;
    int i = 0;
    for (auto _ : state) {
        std::string name = valueName(i++ % kRows);
        std::uint32_t type = 0;
        if (!plat::regOpenKey(hklm, kKey, plat::kRegRead, key) || !plat::regGetValue(key, name, type, data))
            state.SkipWithError("read failed");
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(data);
    }
}

// The same rows in one table of a database opened as the machine's store is.
struct BareDb {
    // The two statements are prepared once and reused, so the timed loops do not include parsing
    // SQL.
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    std::filesystem::path file;

    BareDb() {
        file = std::filesystem::temp_directory_path() / ("bare-" + std::to_string(::getpid()) + ".db");
        // A file left by an earlier process with the same id would make CREATE TABLE fail.
        std::filesystem::remove(file);
        sqlite3_open(file.c_str(), &db);
        sqlite3_busy_timeout(db, 30000);
        // UNIQUE(key, name) provides the index that both the upsert and the select look rows up
        // by. NOCASE makes names that differ only in ASCII case the same row.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE v (key INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,"
                     " data BLOB NOT NULL, UNIQUE(key, name));",
                     nullptr, nullptr, nullptr);
        // Key and type are fixed at 1. A name already present has its data replaced, so a repeated
        // run updates rows where the first one inserted them.
        sqlite3_prepare_v2(db,
                           "INSERT INTO v(key, name, type, data) VALUES(1, ?, 1, ?) "
                           "ON CONFLICT(key, name) DO UPDATE SET data = excluded.data",
                           -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT type, data FROM v WHERE key = 1 AND name = ?", -1, &select, nullptr);
    }
    // Statements are finalized first because sqlite3_close refuses to close a connection that
    // still has some.
    ~BareDb() {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
        std::filesystem::remove(file);
    }
};

BareDb& bare() {
    static auto* db = new BareDb;
    return *db;
}

// No transaction is opened here, so each step commits by itself.
void SqliteInsert(benchmark::State& state) {
    BareDb& b = bare();
    int i = 0;
    for (auto _ : state) {
        std::string name = valueName(i), data = valueData(i);
        ++i;
        // Bindings outlive sqlite3_reset, while these strings end with the iteration;
        // SQLITE_TRANSIENT makes SQLite keep its own copy.
        sqlite3_bind_text(b.insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(b.insert, 2, data.c_str(), static_cast<int>(data.size() + 1), SQLITE_TRANSIENT);
        if (sqlite3_step(b.insert) != SQLITE_DONE) state.SkipWithError("insert failed");
        // A statement that has been stepped must be reset before it can be bound again.
        sqlite3_reset(b.insert);
    }
}

void SqliteSelect(benchmark::State& state) {
    BareDb& b = bare();
    // Seeds every row before timing, in one transaction. The upsert makes this work whether or not
    // SqliteInsert has already filled the table.
    sqlite3_exec(b.db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
        std::string name = valueName(i), data = valueData(i);
        sqlite3_bind_text(b.insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(b.insert, 2, data.c_str(), static_cast<int>(data.size() + 1), SQLITE_TRANSIENT);
        sqlite3_step(b.insert);
        sqlite3_reset(b.insert);
    }
    sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr);
    char buffer[256];
    int i = 0;
    for (auto _ : state) {
        std::string name = valueName(i++ % kRows);
        sqlite3_bind_text(b.select, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(b.select) != SQLITE_ROW) state.SkipWithError("select failed");
        int n = sqlite3_column_bytes(b.select, 1);
        // The longest value, ending in file99999.dll, takes 38 bytes with its NUL, well within the
        // buffer. The copy is made before the reset, which ends the life of SQLite's blob pointer.
        if (n <= static_cast<int>(sizeof buffer)) std::memcpy(buffer, sqlite3_column_blob(b.select, 1), n);
        benchmark::DoNotOptimize(buffer);
        sqlite3_reset(b.select);
    }
}

}  // namespace

// The fixed count stops the library from choosing its own, so a write run covers exactly Value0 to
// Value99999. By default benchmarks run in the order registered here, which puts each write before
// its read.
BENCHMARK(RegistryWrite)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(RegistryRead)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(SqliteInsert)->Iterations(kRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(SqliteSelect)->Iterations(kRows)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
