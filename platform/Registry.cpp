/*
 * Keeps the registry of a machine in two SQLite tables: reg_keys, a tree linked by parent ids
 * whose roots have no parent, and reg_values, rows attached to a key id. An open key is just a row
 * id with access bits, so it can outlive its row, and the functions tell a deleted key from a
 * missing item. Calls pick their machine through target(), check arguments, then run statements on
 * its store and leave the outcome in the last error. Steps that must hold together run in a
 * transaction that joins the caller's when one is open.
 */
#include "platform/Registry.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <utility>

#include "platform/Errors.h"
#include "platform/Network.h"
#include "platform/Paths.h"
#include "platform/fixtures/Registry.h"

namespace plat {

namespace {

// Set by RegistryMachineScope for its own thread only; other threads keep using the current
// machine.
thread_local Machine* t_scopeMachine = nullptr;

// The machine the calls go to; null (last error 6) when there is none.
Machine* target() {
    // An active scope wins over the process's current machine, which lets import and export work
    // on another machine through the same functions.
    Machine* m = t_scopeMachine ? t_scopeMachine : Machine::current();
    if (!m || !m->store().ok()) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return m;
}

// A write made of several statements: its own transaction, or part of the caller's.
class WriteTx {
public:
    explicit WriteTx(Store& store) : store_(store), guard_(store.lock()) {
        // SQLite reports autocommit only while no transaction is open, so a nested WriteTx begins
        // nothing. IMMEDIATE takes the write lock at once, so the reads that follow cannot be
        // outdated by another writer before the first change.
        if (sqlite3_get_autocommit(store.handle())) {
            own_ = store.exec("BEGIN IMMEDIATE");
            ok_ = own_;
        }
    }
    ~WriteTx() {
        // Leaving without commit undoes the writes, so the functions can return early on any
        // failure. The destructor body runs before the members are destroyed, so the store is
        // still locked during the rollback.
        if (own_) store_.exec("ROLLBACK");
    }
    bool ok() const { return ok_; }
    bool commit() {
        // Within a caller's transaction this only reports success; the changes become permanent,
        // or vanish, with that outer transaction.
        if (!own_) return ok_;
        own_ = false;
        return store_.exec("COMMIT");
    }

private:
    Store& store_;
    std::unique_lock<std::recursive_mutex> guard_;
    bool own_ = false;
    bool ok_ = true;
};

// The path without its one allowed trailing backslash; false for a leading or doubled one.
bool cleanPath(const std::string& path, std::string& out) {
    out = path;
    // "A\B\" becomes "A\B", and a lone backslash becomes the empty path, meaning the key itself.
    // With two trailing backslashes one is left over and the test below refuses it.
    if (!out.empty() && out.back() == '\\') out.pop_back();
    if (out.empty()) return true;
    if (out.front() == '\\' || out.back() == '\\' || out.find("\\\\") != std::string::npos) return false;
    return true;
}

// Expects a path from cleanPath, so no part is empty. "A\B" gives A and B: after the last part
// start is one past the size, which ends the loop. The empty path gives no parts.
std::vector<std::string> splitPath(const std::string& clean) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= clean.size() && !clean.empty()) {
        std::size_t end = clean.find('\\', start);
        if (end == std::string::npos) end = clean.size();
        parts.push_back(clean.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool keyExists(Machine& m, std::int64_t id) {
    Statement q(m.store(), "SELECT 1 FROM reg_keys WHERE id = ?");
    q.bind(1, id);
    return q.step();
}

// The error for a lookup under `id` that found nothing: the key itself is gone, or the item is missing.
bool missing(Machine& m, std::int64_t id) { return fail(keyExists(m, id) ? kErrorFileNotFound : kErrorKeyDeleted); }

// Several reads that must see one state of the store: one read transaction, unless the
// caller's transaction is already open.
class ReadTx {
public:
    ReadTx(Store& store, bool wanted) : store_(store), guard_(store.lock()) {
        // A single lookup sees one state by itself, so only paths of several parts ask for a
        // transaction.
        if (wanted && sqlite3_get_autocommit(store.handle())) {
            Statement begin(store, "BEGIN");
            own_ = begin.run();
        }
    }
    ~ReadTx() {
        if (!own_) return;
        Statement end(store_, "COMMIT");
        end.run();
    }

private:
    Store& store_;
    std::unique_lock<std::recursive_mutex> guard_;
    bool own_ = false;
};

// Finds the key at a clean path below `id`.
bool resolve(Machine& m, std::int64_t id, const std::string& clean, std::int64_t& out) {
    // Even the empty path is checked against the store, since the key may have been deleted after
    // it was opened.
    if (clean.empty()) {
        if (!keyExists(m, id)) return fail(kErrorKeyDeleted);
        out = id;
        return true;
    }
    auto parts = splitPath(clean);
    ReadTx tx(m.store(), parts.size() > 1);
    std::int64_t current = id;
    for (const auto& part : parts) {
        Statement q(m.store(), "SELECT id FROM reg_keys WHERE parent = ? AND name = ?");
        q.bind(1, current).bind(2, part);
        // Reports on the starting key, not on the part that failed: if the start still exists, the
        // answer is "not found" whichever part was missing.
        if (!q.step()) return missing(m, id);
        current = q.getInt(0);
    }
    out = current;
    return true;
}

// Registry rules differ between the two Windows families: key security and the refusal to delete a
// key with subkeys apply to NT. A machine whose os setting has no profile is treated as NT.
bool isNineX(Machine& m) {
    OsProfile profile;
    return osProfile(m.setting("os"), profile) && !profile.nt;
}

bool rootId(Machine& m, const std::string& computer, RegRoot root, bool create, std::int64_t& out) {
    // There is no stored row for HKEY_CLASSES_ROOT; its callers get the HKEY_LOCAL_MACHINE row and
    // regOpenComputerRoot goes down to SOFTWARE\Classes from there.
    const char* name = regRootName(root == RegRoot::ClassesRoot ? RegRoot::LocalMachine : root);
    // The insert does not return an id, so a second pass reads the row. IGNORE lets that pass also
    // pick up a row that someone else added in between.
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            Statement q(m.store(), "SELECT id FROM reg_keys WHERE parent IS NULL AND computer = ? AND name = ?");
            q.bind(1, computer).bind(2, name);
            if (q.step()) {
                out = q.getInt(0);
                return true;
            }
        }
        if (!create) return fail(kErrorFileNotFound);
        Statement insert(m.store(), "INSERT OR IGNORE INTO reg_keys(computer, parent, name) VALUES(?, NULL, ?)");
        insert.bind(1, computer).bind(2, name);
        if (!insert.run()) return fail(kErrorWriteFault);
    }
    return fail(kErrorFileNotFound);
}

// Opens or makes one key below `parent`; `security` applies to a key made here.
bool createChild(Machine& m, std::int64_t parent, const std::string& name, const char* security, std::int64_t& out,
                 bool& created) {
    {
        Statement q(m.store(), "SELECT id FROM reg_keys WHERE parent = ? AND name = ?");
        q.bind(1, parent).bind(2, name);
        if (q.step()) {
            out = q.getInt(0);
            created = false;
            return true;
        }
    }
    // Selecting from the parent's row copies its computer name to the child and inserts nothing if
    // the parent is gone. So a step without a result row means a deleted parent.
    Statement insert(m.store(),
                     "INSERT INTO reg_keys(computer, parent, name, security) "
                     "SELECT computer, id, ?2, ?3 FROM reg_keys WHERE id = ?1 RETURNING id");
    insert.bind(1, parent).bind(2, name).bind(3, security ? security : kKeySecurityInherited);
    if (!insert.step()) return fail(kErrorKeyDeleted);
    out = insert.getInt(0);
    created = true;
    return true;
}

// Opens or creates each part in one transaction, so a failure part way leaves no half-made path
// when the transaction is its own. The outputs are set only after the commit succeeds.
bool createPath(Machine& m, std::int64_t id, const std::string& path, const char* security, std::int64_t& out,
                bool* created) {
    std::string clean;
    if (!cleanPath(path, clean)) return fail(kErrorBadPathname);
    WriteTx tx(m.store());
    if (!tx.ok()) return fail(kErrorWriteFault);
    // Needed for the empty path, where the loop below does not run and would not notice a deleted
    // key.
    if (!keyExists(m, id)) return fail(kErrorKeyDeleted);
    bool made = false;
    auto parts = splitPath(clean);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Only the last key gets the given security: for "A\B", a new A inherits and B receives
        // it. The parent id is passed by value, so id can serve as both parent and result. In the
        // end made tells about the last part alone.
        if (!createChild(m, id, parts[i], i + 1 == parts.size() ? security : nullptr, id, made)) return false;
    }
    if (!tx.commit()) return fail(kErrorWriteFault);
    out = id;
    if (created) *created = made;
    return succeed();
}

// Common to all key deletions. With tree set, subkeys do not stand in the way; with refusable
// false, the simulated refusals are neither applied nor used up.
bool deleteKeyRow(Machine& m, const RegKey& key, const std::string& path, bool tree, bool refusable = true) {
    std::string clean;
    if (!cleanPath(path, clean)) return fail(kErrorBadPathname);
    // A key held by another program for a moment: the next deletions are refused.
    if (const std::int64_t refusals = refusable ? m.settingInt("registry_delete_refusals", 0) : 0; refusals > 0) {
        // Counts down before the path is looked up, so a setting of 2 refuses the next two
        // attempts, even for a key that does not exist. It happens ahead of the WriteTx, whose
        // rollback therefore cannot restore the count.
        m.setSetting("registry_delete_refusals", std::to_string(refusals - 1));
        return fail(kErrorAccessDenied);
    }
    WriteTx tx(m.store());
    if (!tx.ok()) return fail(kErrorWriteFault);
    std::int64_t id = 0;
    if (!resolve(m, key.id, clean, id)) return false;
    {
        // One query answers both questions: is this a root, and has it subkeys. Roots are refused
        // even for a tree deletion; a key with subkeys is refused only on NT and only without
        // tree.
        Statement q(m.store(), "SELECT parent IS NULL, EXISTS(SELECT 1 FROM reg_keys c WHERE c.parent = k.id) "
                               "FROM reg_keys k WHERE k.id = ?");
        q.bind(1, id);
        if (!q.step()) return fail(kErrorKeyDeleted);
        if (q.getInt(0) != 0) return fail(kErrorAccessDenied);
        if (q.getInt(1) != 0 && !tree && !isNineX(m)) return fail(kErrorAccessDenied);
    }
    Statement del(m.store(), "DELETE FROM reg_keys WHERE id = ?");
    del.bind(1, id);
    if (!del.run() || !tx.commit()) return fail(kErrorWriteFault);
    return succeed();
}

}  // namespace

bool regRootFromName(const std::string& name, RegRoot& out) {
    static const struct {
        const char* full;
        const char* brief;
        RegRoot root;
    } kRoots[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", RegRoot::ClassesRoot},   {"HKEY_CURRENT_USER", "HKCU", RegRoot::CurrentUser},
        {"HKEY_LOCAL_MACHINE", "HKLM", RegRoot::LocalMachine}, {"HKEY_USERS", "HKU", RegRoot::Users},
        {"HKEY_CURRENT_CONFIG", "HKCC", RegRoot::CurrentConfig},
    };
    // Accepts full and short names without regard to ASCII case; out is left untouched when none
    // matches.
    for (const auto& r : kRoots) {
        if (equalsNoCaseAscii(name, r.full) || equalsNoCaseAscii(name, r.brief)) {
            out = r.root;
            return true;
        }
    }
    return false;
}

const char* regRootName(RegRoot root) {
    switch (root) {
        case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
        case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case RegRoot::Users: return "HKEY_USERS";
        case RegRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    }
    return "";
}

// The empty computer name stands for the machine itself. With create false nothing is written and
// an absent root is "not found"; with create true the root, and SOFTWARE\Classes for
// HKEY_CLASSES_ROOT, are made on demand.
bool regOpenComputerRoot(const std::string& computer, RegRoot root, bool create, RegKey& out) {
    out = {};
    Machine* m = target();
    if (!m) return false;
    std::int64_t id = 0;
    if (!rootId(*m, computer, root, create, id)) return false;
    if (root == RegRoot::ClassesRoot) {
        const char* classes = "SOFTWARE\\Classes";
        // Both helpers take the starting id by value and write the result through a reference, so
        // the same variable can be passed twice.
        if (create ? !createPath(*m, id, classes, nullptr, id, nullptr) : !resolve(*m, id, classes, id)) return false;
    }
    out.id = id;
    out.access = kRegAllAccess;
    return succeed();
}

std::vector<std::string> regStoredComputers() {
    std::vector<std::string> out;
    Machine* m = target();
    if (!m) return out;
    // Root rows alone are enough, as each key below copies its parent's computer. The empty name
    // sorts first, so a full export begins with the machine's own registry.
    Statement q(m->store(), "SELECT DISTINCT computer FROM reg_keys WHERE parent IS NULL ORDER BY computer");
    while (q.step()) out.push_back(q.getText(0));
    return out;
}

bool regKeyPath(const RegKey& key, std::string& path) {
    path.clear();
    Machine* m = target();
    if (!m) return false;
    // Climbs from the key to its root and counts depth on the way, so descending depth puts the
    // root first: HKEY_LOCAL_MACHINE, SOFTWARE, X. No row at all means that the key was deleted.
    Statement q(m->store(),
                "WITH RECURSIVE up(id, parent, name, depth) AS (SELECT id, parent, name, 0 FROM reg_keys WHERE id = ? "
                "UNION ALL SELECT k.id, k.parent, k.name, up.depth + 1 FROM up JOIN reg_keys k ON k.id = up.parent) "
                "SELECT name FROM up ORDER BY depth DESC");
    q.bind(1, key.id);
    bool any = false;
    while (q.step()) {
        if (any) path += '\\';
        path += q.getText(0);
        any = true;
    }
    return any ? succeed() : fail(kErrorKeyDeleted);
}

bool regConnect(const std::string& computer, RegRoot root, RegKey& out) {
    out = {};
    Machine* m = target();
    if (!m) return false;
    std::string remote = remoteComputerName(*m, computer);
    if (!remote.empty()) {
        // A network computer must be known and reachable before its registry is touched. The name
        // found in the network list replaces the one given, so different spellings lead to the
        // same stored registry.
        NetworkComputer found;
        if (!findNetworkComputer(*m, remote, found) || !found.reachable) return fail(kErrorBadNetPath);
        // These two roots are available only on the machine itself.
        if (root == RegRoot::CurrentUser || root == RegRoot::CurrentConfig) return fail(kErrorInvalidParameter);
        remote = found.name;
    }
    // Creates the root if needed, unlike regOpenPredefinedKey, so connecting to a computer without
    // stored keys succeeds with an empty registry.
    return regOpenComputerRoot(remote, root, true, out);
}

bool regOpenPredefinedKey(RegRoot root, RegKey& out) { return regOpenComputerRoot("", root, false, out); }

bool regOpenKey(const RegKey& key, const std::string& path, std::uint32_t access, RegKey& out) {
    out = {};
    Machine* m = target();
    if (!m) return false;
    if (!key.valid()) return fail(kErrorInvalidHandle);
    std::string clean;
    if (!cleanPath(path, clean)) return fail(kErrorBadPathname);
    std::int64_t id = 0;
    if (!resolve(*m, key.id, clean, id)) return false;
    out.id = id;
    // The access asked for is recorded, not judged. It takes effect later, when setting or
    // deleting a value or changing security requires kRegWrite.
    out.access = access;
    return succeed();
}

bool regCreateKey(const RegKey& key, const std::string& path, RegKey& out, bool* created, const char* security) {
    out = {};
    Machine* m = target();
    if (!m) return false;
    if (!key.valid()) return fail(kErrorInvalidHandle);
    // Asking for explicit security on a 9x machine fails before anything is created; null means
    // inherited security and works on both families.
    if (security && isNineX(*m)) return fail(kErrorCallNotImplemented);
    std::int64_t id = 0;
    if (!createPath(*m, key.id, path, security, id, created)) return false;
    out.id = id;
    // The caller gets full access whether the key was made or already existed. The last error is
    // already set by createPath.
    out.access = kRegAllAccess;
    return true;
}

// Refuses a key that has subkeys on NT machines but not on 9x ones; regDeleteTree removes them on
// both. An empty path means the given key itself.
bool regDeleteKey(const RegKey& key, const std::string& path) {
    Machine* m = target();
    if (!m) return false;
    if (!key.valid()) return fail(kErrorInvalidHandle);
    return deleteKeyRow(*m, key, path, false);
}

bool regDeleteTree(const RegKey& key, const std::string& path) {
    Machine* m = target();
    if (!m) return false;
    if (!key.valid()) return fail(kErrorInvalidHandle);
    return deleteKeyRow(*m, key, path, true);
}

bool regRemoveSystemTree(RegRoot root, const std::string& path) {
    Machine* m = target();
    RegKey base;
    if (!m || !regOpenComputerRoot("", root, false, base)) return false;
    // Ignores the simulated refusals and accepts a tree that is already gone, so repeating the
    // call succeeds. A missing root still fails, since it is checked first.
    return deleteKeyRow(*m, base, path, true, false) || lastError() == kErrorFileNotFound;
}

bool regQueryInfoKey(const RegKey& key, RegKeyInfo& out) {
    out = {};
    Machine* m = target();
    if (!m) return false;
    if (!keyExists(*m, key.id)) return fail(kErrorKeyDeleted);
    {
        // The cast makes length count bytes instead of characters: a name of one two-byte UTF-8
        // letter has length 2. For a key without subkeys max gives NULL, which becomes 0.
        // Terminating NULs are not included.
        Statement q(m->store(),
                    "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0) FROM reg_keys WHERE parent = ?");
        q.bind(1, key.id);
        if (q.step()) {
            out.subkeys = static_cast<std::uint32_t>(q.getInt(0));
            out.maxSubkeyLength = static_cast<std::uint32_t>(q.getInt(1));
        }
    }
    Statement q(m->store(),
                "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0), ifnull(max(length(data)), 0) "
                "FROM reg_values WHERE key = ?");
    q.bind(1, key.id);
    if (q.step()) {
        out.values = static_cast<std::uint32_t>(q.getInt(0));
        out.maxValueNameLength = static_cast<std::uint32_t>(q.getInt(1));
        out.maxValueDataLength = static_cast<std::uint32_t>(q.getInt(2));
    }
    return succeed();
}

bool regEnumKey(const RegKey& key, std::uint32_t index, std::string& name) {
    name.clear();
    Machine* m = target();
    if (!m) return false;
    // The index is a position in name order at the time of the call, so deletions shift it. A loop
    // that deletes what it finds must keep asking for index 0 or go from the last index down.
    Statement q(m->store(), "SELECT name FROM reg_keys WHERE parent = ? ORDER BY name LIMIT 1 OFFSET ?");
    q.bind(1, key.id).bind(2, index);
    if (q.step()) {
        name = q.getText(0);
        return succeed();
    }
    return fail(keyExists(*m, key.id) ? kErrorNoMoreItems : kErrorKeyDeleted);
}

bool regEnumValue(const RegKey& key, std::uint32_t index, std::string& name, std::uint32_t* type,
                  std::vector<unsigned char>* data) {
    name.clear();
    Machine* m = target();
    if (!m) return false;
    // Values are ordered by row, that is by insertion. Overwriting one keeps its row and therefore
    // its place, but deletions shift the later positions.
    Statement q(m->store(), "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?");
    q.bind(1, key.id).bind(2, index);
    if (q.step()) {
        name = q.getText(0);
        if (type) *type = static_cast<std::uint32_t>(q.getInt(1));
        if (data) *data = q.getBlob(2);
        return succeed();
    }
    return fail(keyExists(*m, key.id) ? kErrorNoMoreItems : kErrorKeyDeleted);
}

bool regListSubkeys(const RegKey& key, std::vector<std::string>& names) {
    names.clear();
    Machine* m = target();
    if (!m) return false;
    // An empty list is a valid result, so a deleted key has to be told apart before the query.
    if (!keyExists(*m, key.id)) return fail(kErrorKeyDeleted);
    Statement q(m->store(), "SELECT name FROM reg_keys WHERE parent = ? ORDER BY name");
    q.bind(1, key.id);
    while (q.step()) names.push_back(q.getText(0));
    return succeed();
}

bool regListValues(const RegKey& key, std::vector<RegValueEntry>& values) {
    values.clear();
    Machine* m = target();
    if (!m) return false;
    if (!keyExists(*m, key.id)) return fail(kErrorKeyDeleted);
    Statement q(m->store(), "SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY rowid");
    q.bind(1, key.id);
    while (q.step()) values.push_back({q.getText(0), static_cast<std::uint32_t>(q.getInt(1)), q.getBlob(2)});
    return succeed();
}

bool regQueryValue(const RegKey& key, const std::string& name, std::uint32_t* type, void* data,
                   std::uint32_t* size) {
    Machine* m = target();
    if (!m) return false;
    // Without data the call only asks: it gives type and size, or with both null just tells
    // whether the value exists. A buffer needs its capacity in size.
    if (data && !size) return fail(kErrorInvalidParameter);
    Statement q(m->store(), "SELECT type, data FROM reg_values WHERE key = ? AND name = ?");
    q.bind(1, key.id).bind(2, name);
    if (!q.step()) return missing(*m, key.id);
    if (type) *type = static_cast<std::uint32_t>(q.getInt(0));
    std::vector<unsigned char> bytes = q.getBlob(1);
    auto needed = static_cast<std::uint32_t>(bytes.size());
    // A short buffer gets nothing copied, but the caller learns the size to retry with: for 10
    // bytes and a capacity of 4, size becomes 10. The type has been given by then too.
    if (data && *size < needed) {
        *size = needed;
        return fail(kErrorMoreData);
    }
    // Empty values skip the copy, since the vector's pointer may be null.
    if (data && needed) std::memcpy(data, bytes.data(), needed);
    if (size) *size = needed;
    return succeed();
}

// Reads type and bytes in one statement, so no separate size query is needed. On failure data is
// empty and type is unchanged.
bool regGetValue(const RegKey& key, const std::string& name, std::uint32_t& type, std::vector<unsigned char>& data) {
    data.clear();
    Machine* m = target();
    if (!m) return false;
    Statement q(m->store(), "SELECT type, data FROM reg_values WHERE key = ? AND name = ?");
    q.bind(1, key.id).bind(2, name);
    if (!q.step()) return missing(*m, key.id);
    type = static_cast<std::uint32_t>(q.getInt(0));
    data = q.getBlob(1);
    return succeed();
}

bool regSetValue(const RegKey& key, const std::string& name, std::uint32_t type, const void* data, std::size_t size) {
    Machine* m = target();
    if (!m) return false;
    // Keys opened for reading only are rejected here, before the store is touched.
    if (!(key.access & kRegWrite)) return fail(kErrorAccessDenied);
    if (size && !data) return fail(kErrorInvalidParameter);
    Statement q(m->store(),
                "INSERT INTO reg_values(key, name, type, data) SELECT ?1, ?2, ?3, ?4 "
                "WHERE EXISTS(SELECT 1 FROM reg_keys WHERE id = ?1) "
                "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    q.bind(1, key.id).bind(2, name).bind(3, type).bindBlob(4, data, size);
    if (!q.run()) return fail(kErrorWriteFault);
    if (sqlite3_changes(m->store().handle()) == 0) return fail(kErrorKeyDeleted);
    return succeed();
}

bool regDeleteValue(const RegKey& key, const std::string& name) {
    Machine* m = target();
    if (!m) return false;
    if (!(key.access & kRegWrite)) return fail(kErrorAccessDenied);
    Statement q(m->store(), "DELETE FROM reg_values WHERE key = ? AND name = ?");
    q.bind(1, key.id).bind(2, name);
    if (!q.run()) return fail(kErrorWriteFault);
    // Deleting nothing is not an SQL error, so the change count decides; missing then tells an
    // absent value from a deleted key.
    if (sqlite3_changes(m->store().handle()) == 0) return missing(*m, key.id);
    return succeed();
}

bool regGetKeySecurity(const RegKey& key, char* buffer, std::uint32_t* size) {
    Machine* m = target();
    if (!m) return false;
    if (!size) return fail(kErrorInvalidParameter);
    if (isNineX(*m)) return fail(kErrorCallNotImplemented);
    Statement q(m->store(), "SELECT security FROM reg_keys WHERE id = ?");
    q.bind(1, key.id);
    if (!q.step()) return fail(kErrorKeyDeleted);
    std::string security = q.getText(0);
    auto needed = static_cast<std::uint32_t>(security.size());
    // Unlike regQueryValue, a null buffer is a failure here, though size still gets the needed
    // length. The text is copied without a terminating NUL, so the caller must use size to find
    // its end.
    if (!buffer || *size < needed) {
        *size = needed;
        return fail(kErrorInsufficientBuffer);
    }
    std::memcpy(buffer, security.data(), needed);
    *size = needed;
    return succeed();
}

bool regSetKeySecurity(const RegKey& key, const std::string& security) {
    Machine* m = target();
    if (!m) return false;
    if (isNineX(*m)) return fail(kErrorCallNotImplemented);
    if (!(key.access & kRegWrite)) return fail(kErrorAccessDenied);
    if (security.empty()) return fail(kErrorInvalidParameter);
    Statement q(m->store(), "UPDATE reg_keys SET security = ? WHERE id = ?");
    q.bind(1, security).bind(2, key.id);
    if (!q.run()) return fail(kErrorWriteFault);
    // SQLite counts matched rows even when the text stays the same, so zero can only mean that the
    // key is gone.
    if (sqlite3_changes(m->store().handle()) == 0) return fail(kErrorKeyDeleted);
    return succeed();
}

bool regKeySecuritySupported() {
    Machine* m = target();
    return m && !isNineX(*m);
}

bool regPutString(RegRoot root, const std::string& path, const std::string& name, const std::string& text,
                  std::uint32_t type) {
    RegKey base, key;
    if (!regConnect("", root, base) || !regCreateKey(base, path, key)) return false;
    // The extra byte is the terminating NUL that c_str provides: "abc" is stored as 4 bytes, the
    // form the REGEDIT4 export can write as a quoted string.
    return regSetValue(key, name, type, text.c_str(), text.size() + 1);
}

bool regPutDword(RegRoot root, const std::string& path, const std::string& name, std::uint32_t value) {
    RegKey base, key;
    if (!regConnect("", root, base) || !regCreateKey(base, path, key)) return false;
    // Lowest byte first on any host: 258 is stored as 02 01 00 00, the same layout that the
    // REGEDIT4 import writes.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return regSetValue(key, name, kRegDword, bytes, sizeof bytes);
}

// Remembers the scope it replaces, so scopes can nest; they must end in reverse order and on the
// thread that made them. Only a pointer is kept, so the machine must outlive the scope.
RegistryMachineScope::RegistryMachineScope(Machine& machine) : previous_(t_scopeMachine) {
    t_scopeMachine = &machine;
}

RegistryMachineScope::~RegistryMachineScope() { t_scopeMachine = previous_; }

}  // namespace plat
