/*
 * Runs SQL on one SQLite connection that the threads of a process take turns using. A Statement
 * takes the store's lock, pulls a compiled statement out of the cache or prepares one, and puts it
 * back when it is destroyed. A Transaction holds the same recursive lock, so statements made
 * inside it on the same thread pass while other threads wait. SQL errors are printed to stderr and
 * come back as false. Statements and transactions hold references to the store, so they must end
 * before it does.
 */
#include "platform/Store.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/WorkMeter.h"

namespace plat {

Store::Store(const std::filesystem::path& file, const std::string& schema) {
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the handle is closed.
        openError_ = db_ ? sqlite3_errmsg(db_) : "cannot open store";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Other processes write to the same file; a locked database is retried for up to 30000 ms
    // before a call fails as busy.
    sqlite3_busy_timeout(db_, 30000);
    // The foreign key setting belongs to the connection, not the file, so it is made at each
    // opening.
    if (!execUnlocked("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
        openError_ = sqlite3_errmsg(db_);
    }
    if (!schema.empty()) execUnlocked(schema);
}

Store::~Store() {
    // Only statements at rest are in the cache; they are finalized before the connection they
    // belong to is closed.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

bool Store::exec(const std::string& sql) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return execUnlocked(sql);
}

bool Store::execUnlocked(const std::string& sql) {
    if (!db_) return false;
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "machine store: %s\n", error ? error : "error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// guard_ is declared first in the class, so the lock is held before the cache is touched and is
// released only after the destructor's body has returned the statement.
Statement::Statement(Store& store, const char* sql) : guard_(store.lock()), store_(store), db_(store.handle()) {
    if (db_) {
        auto cached = store.cache_.find(sql);
        if (cached != store.cache_.end()) {
            stmt_ = cached->second;
            // Taken out while in use: a second Statement with the same text on this thread gets
            // past the recursive lock and must prepare its own instead of disturbing this one's
            // rows.
            store.cache_.erase(cached);
            return;
        }
    }
    if (!db_ || sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        if (db_) std::fprintf(stderr, "machine store: %s in: %s\n", sqlite3_errmsg(db_), sql);
        stmt_ = nullptr;
    }
}

namespace {

// What the statement's runs since the last look walked, into the thread's meter.
void meterRuns(sqlite3_stmt* stmt) {
    // The last argument sets SQLite's counter back to zero, so steps are not counted twice when a
    // cached statement is used again.
    const int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    if (steps <= 0) return;
    WorkMeter& meter = threadWorkMeter();
    meter.storeSteps += static_cast<std::uint64_t>(steps);
    // Adds one for each metered use of a writing statement, however many rows it changed.
    if (!sqlite3_stmt_readonly(stmt)) ++meter.storeChanges;
}

}  // namespace

Statement::~Statement() {
    if (!stmt_) return;
    meterRuns(stmt_);
    // A reset keeps the bound values, so they are cleared separately; otherwise the next user of
    // the cached statement would inherit them.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // When two statements with the same text were alive together, the first to end takes the place
    // in the cache and the other is finalized here.
    if (!store_.cache_.emplace(sqlite3_sql(stmt_), stmt_).second) sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller may pass a temporary string.
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const char* text) {
    if (!text) return bindNull(index);
    if (stmt_) sqlite3_bind_text(stmt_, index, text, -1, SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, std::size_t size) {
    // SQLite binds NULL for a null pointer, so an empty blob is given a non-null address with
    // length 0.
    if (stmt_) sqlite3_bind_blob(stmt_, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) std::fprintf(stderr, "machine store: %s\n", sqlite3_errmsg(db_));
    return false;
}

bool Statement::run() {
    if (!stmt_) return false;
    int rc;
    // Rows are stepped over and dropped, so a statement that yields some still runs to its end.
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "machine store: %s\n", sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

void Statement::reset() {
    if (stmt_) {
        meterRuns(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

bool Statement::isNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::getInt(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string Statement::getText(int column) const {
    if (!stmt_) return {};
    const auto* p = sqlite3_column_text(stmt_, column);
    // Asked for after the text, because fetching the text may convert the value and change its
    // byte count.
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::vector<unsigned char> Statement::getBlob(int column) const {
    if (!stmt_) return {};
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

Transaction::Transaction(Store& store) : store_(store), guard_(store.lock()) {
    // IMMEDIATE takes the write lock at the start instead of at the first change. SQLite refuses a
    // BEGIN inside an open transaction, so a nested Transaction has open_ false: its commit
    // returns false and its end leaves the outer one alone.
    open_ = store_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) store_.exec("ROLLBACK");
}

bool Transaction::commit() {
    if (!open_) return false;
    open_ = false;
    return store_.exec("COMMIT");
}

}  // namespace plat
