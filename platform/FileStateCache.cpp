#include "platform/FileStateCache.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Assert.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/SharedCounter.h"
#include "platform/Store.h"

namespace plat::filestate {

namespace {

constexpr std::size_t kMaxFolders = 4096;

struct Cache {
    std::mutex lock;
    std::string root;
    std::uint64_t machineId = 0;             // the Machine whose root was last found to be root (0: none)
    std::unique_ptr<SharedCounter> counter;  // made by prepare(); not ok: nothing is kept
    std::uint64_t synced = 0;
    std::unordered_map<std::string, FolderState> folders;  // lower-cased folder keys ending in "\"
    // The folder asked for last: the calls for one file ask about the same folder in a row.
    std::string lastAsked;  // as the caller spelt it
    const FolderState* last = nullptr;
    // Spaces out the checks after changes (Debug builds).
    CheckPacer pacer;

    void forgetAll() {
        folders.clear();
        last = nullptr;
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

// Takes a Machine other than the one the cache last served: when it is another machine's, what
// is kept goes (true). The caller holds the lock.
[[gnu::noinline]] bool takeMachine(Cache& c, const Machine& m) {
    const std::string& root = m.root().native();
    c.machineId = m.id();
    if (c.root == root) return false;
    c.counter = std::make_unique<SharedCounter>(m.runFolder() / ".filestate.gen");
    c.forgetAll();
    c.root = root;
    c.synced = c.counter->value();
    return true;
}

// Brings the cache to the current machine and drops it when another process changed the
// rows. The caller holds the lock.
[[gnu::always_inline]] inline void prepare(Cache& c, const Machine& m) {
    if (c.machineId != m.id() && takeMachine(c, m)) return;
    if (!c.counter->ok()) return;
    const std::uint64_t now = c.counter->value();
    if (now != c.synced) {
        c.forgetAll();
        c.synced = now;
    }
}

// The stored rows of the entries of a folder and of everything below them. The rows are
// found by the order of their keys as spelt; a check finds them ignoring case instead.
FolderState load(Machine& m, const std::string& folderKey, bool ignoringCase = false) {
    FolderState out;
    auto entryOf = [&](const std::string& path, bool& below) -> EntryState& {
        std::string name = lowerCaseAscii(path.substr(folderKey.size()));
        const auto cut = name.find('\\');
        below = cut != std::string::npos;
        if (below) name.resize(cut);
        return out[name];
    };
    // Keys below the folder sort between "folder\" and "folder]" ("]" follows "\").
    std::string upper = folderKey;
    upper.back() = ']';
    auto rows = [&](const char* bySpelling, const char* ignoringCaseSql, auto&& row) {
        Statement q(m.store(), ignoringCase ? ignoringCaseSql : bySpelling);
        q.bind(1, folderKey);
        if (ignoringCase) q.bind(2, static_cast<std::int64_t>(folderKey.size()));
        else q.bind(2, upper);
        while (q.step()) {
            bool below = false;
            EntryState& e = entryOf(q.getText(0), below);
            row(q, e, below);
        }
    };
    rows("SELECT path, attributes, version IS NOT NULL FROM file_meta WHERE path >= ?1 AND path < ?2",
         "SELECT path, attributes, version IS NOT NULL FROM file_meta WHERE substr(path, 1, ?2) = ?1 COLLATE NOCASE",
         [](Statement& q, EntryState& e, bool below) {
             if (below) {
                 e.metaBelow = true;
                 return;
             }
             e.meta = true;
             e.hasAttributes = !q.isNull(1);
             e.attributes = static_cast<std::uint32_t>(q.getInt(1));
             e.hasVersion = q.getInt(2) != 0;
         });
    rows("SELECT path, error, allow_rename FROM file_locks WHERE path >= ?1 AND path < ?2",
         "SELECT path, error, allow_rename FROM file_locks WHERE substr(path, 1, ?2) = ?1 COLLATE NOCASE",
         [](Statement& q, EntryState& e, bool below) {
             if (below) {
                 e.lockBelow = true;
                 return;
             }
             e.lockError = static_cast<std::uint32_t>(q.getInt(1));
             e.allowRename = q.getInt(2) != 0;
         });
    return out;
}

// Whether the folder kept above a folder (a lower-cased key) tells that nothing at all is stored
// in it: its entry for the folder has no rows below it. The folders of a removal come one after
// another in the same parent, and each would otherwise be read from the store to find nothing.
bool nothingBelow(const Cache& c, const std::string& lowered) {
    if (lowered.size() < 2) return false;
    const std::size_t cut = lowered.rfind('\\', lowered.size() - 2);
    if (cut == std::string::npos || cut + 2 >= lowered.size()) return false;
    const auto parent = c.folders.find(lowered.substr(0, cut + 1));
    if (parent == c.folders.end()) return false;
    const auto entry = parent->second.find(lowered.substr(cut + 1, lowered.size() - cut - 2));
    return entry == parent->second.end() || (!entry->second.metaBelow && !entry->second.lockBelow);
}

// Hands the folder's state to `use`, from the cache (or what the folder kept above it tells)
// or loaded from the store.
template <typename Use>
void withFolder(Machine& m, std::string_view folderKey, Use&& use) {
    Cache& c = cache();
    std::uint64_t seen = 0;
    std::string lowered;
    {
        std::lock_guard<std::mutex> guard(c.lock);
        prepare(c, m);
        if (c.last && (folderKey == c.lastAsked || equalsNoCaseAscii(c.lastAsked, folderKey))) {
            use(*c.last);
            return;
        }
        lowered = lowerCaseAscii(std::string(folderKey));
        auto it = c.folders.find(lowered);
        if (it == c.folders.end() && c.counter->ok() && c.folders.size() < kMaxFolders && nothingBelow(c, lowered))
            it = c.folders.emplace(lowered, FolderState()).first;
        if (it != c.folders.end()) {
            c.lastAsked = folderKey;
            c.last = &it->second;
            use(it->second);
            return;
        }
        seen = c.synced;
    }
    FolderState loaded = load(m, std::string(folderKey));
    use(loaded);
    std::lock_guard<std::mutex> guard(c.lock);
    // Kept only when nothing changed while the store was read.
    if (c.counter->ok() && c.root == m.root().native() && c.synced == seen &&
        c.counter->value() == seen) {
        if (c.folders.size() >= kMaxFolders) c.forgetAll();
        c.folders[lowered] = std::move(loaded);
    }
}

// After a change of this process: in Debug builds, the folders still kept are checked now and then.
void checkAfterChange(Machine& m) {
#if UNINSTALLER_CHECKS
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> guard(c.lock);
        if (!c.pacer.due()) return;
        c.pacer.ran(c.folders.size());
    }
    UNINSTALLER_CHECK(checkCache(m));
#else
    (void)m;
#endif
}

bool sameState(const EntryState& a, const EntryState& b) {
    return a.meta == b.meta && a.hasAttributes == b.hasAttributes && a.attributes == b.attributes &&
           a.hasVersion == b.hasVersion && a.lockError == b.lockError && a.allowRename == b.allowRename &&
           a.metaBelow == b.metaBelow && a.lockBelow == b.lockBelow;
}

// The entries whose state differs between the two, by name.
std::string folderDifferences(const std::string& key, const FolderState& kept, const FolderState& stored) {
    std::string found;
    for (const auto& [name, state] : stored) {
        const auto it = kept.find(name);
        if (it == kept.end() || !sameState(it->second, state)) found += "\"" + key + name + "\" is not kept as stored; ";
    }
    for (const auto& [name, state] : kept) {
        if (!stored.count(name)) found += "\"" + key + name + "\" is kept but not stored; ";
    }
    return found;
}

void bump(Cache& c) {
    if (!c.counter->ok()) return;
    const std::uint64_t before = c.counter->bump();
    // Another process's change came in between: what is kept may be stale.
    if (before != c.synced) c.forgetAll();
    c.synced = before + 1;
}

}  // namespace

bool cachedState(Machine& m, const std::string& key, EntryState& out) {
    const void* separator = key.empty() ? nullptr : ::memrchr(key.data(), '\\', key.size());
    if (!separator) return false;
    const std::size_t cut = static_cast<std::size_t>(static_cast<const char*>(separator) - key.data());
    if (cut + 1 >= key.size()) return false;
    withFolder(m, std::string_view(key).substr(0, cut + 1), [&](const FolderState& folder) {
        if (folder.empty()) {  // nearly every folder: nothing stored in it
            out = EntryState{};
            return;
        }
        auto it = folder.find(lowerCaseAscii(key.substr(cut + 1)));
        out = it == folder.end() ? EntryState{} : it->second;
    });
    return true;
}

bool cachedFolder(Machine& m, const std::string& folderKey, FolderState& out) {
    if (folderKey.empty() || folderKey.back() != '\\') return false;
    withFolder(m, folderKey, [&](const FolderState& folder) { out = folder; });
    return true;
}

void changedBelow(Machine& m, const std::string& key) {
    Cache& c = cache();
    std::unique_lock<std::mutex> guard(c.lock);
    prepare(c, m);
    const std::string lowered = lowerCaseAscii(key);
    // The folders holding the key and its ancestors (their "below" marks), then its own.
    for (std::size_t p = lowered.find('\\'); p != std::string::npos; p = lowered.find('\\', p + 1))
        c.folders.erase(lowered.substr(0, p + 1));
    c.last = nullptr;
    const std::string prefix = lowered.back() == '\\' ? lowered : lowered + "\\";
    for (auto it = c.folders.begin(); it != c.folders.end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            it = c.folders.erase(it);
        } else {
            ++it;
        }
    }
    bump(c);
    guard.unlock();
    checkAfterChange(m);
}

void changedAll(Machine& m) {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    prepare(c, m);
    c.forgetAll();
    bump(c);
}

std::string checkCache(Machine& m) {
    Cache& c = cache();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        std::vector<std::pair<std::string, FolderState>> kept;
        std::uint64_t seen = 0;
        std::string found;
        {
            std::lock_guard<std::mutex> guard(c.lock);
            // Kept for another machine, or dropped at the next use: nothing to compare.
            if (c.root != m.root().native() || !c.counter || !c.counter->ok()) return found;
            seen = c.synced;
            if (c.counter->value() != seen) return found;
            if (c.folders.size() > kMaxFolders) found += "more folders kept than allowed; ";
            bool lastKept = c.last == nullptr;
            for (const auto& [key, folder] : c.folders) {
                if (key.empty() || key.back() != '\\' || key != lowerCaseAscii(key))
                    found += "\"" + key + "\" is no lower-cased folder key; ";
                if (&folder == c.last) lastKept = lowerCaseAscii(c.lastAsked) == key;
                kept.emplace_back(key, folder);
            }
            if (!lastKept) found += "the folder asked for last is not the one kept for it; ";
        }
        if (!found.empty()) return found;
        for (const auto& [key, folder] : kept) found += folderDifferences(key, folder, load(m, key, true));
        if (found.empty()) return found;
        {
            std::lock_guard<std::mutex> guard(c.lock);
            if (c.synced != seen || !c.counter->ok() || c.counter->value() != seen) continue;  // announced meanwhile
        }
        if (std::chrono::steady_clock::now() > deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace plat::filestate
