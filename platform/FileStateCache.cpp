#include "platform/FileStateCache.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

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
    std::unique_ptr<SharedCounter> counter;  // made by prepare(); not ok: nothing is kept
    std::uint64_t synced = 0;
    std::unordered_map<std::string, FolderState> folders;  // lower-cased folder keys ending in "\"
    // The folder asked for last: the calls for one file ask about the same folder in a row.
    std::string lastAsked;  // as the caller spelt it
    const FolderState* last = nullptr;

    void forgetAll() {
        folders.clear();
        last = nullptr;
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

// Brings the cache to the current machine and drops it when another process changed the
// rows. The caller holds the lock.
void prepare(Cache& c, const Machine& m) {
    const std::string& root = m.root().native();
    if (c.root != root) {
        c.counter = std::make_unique<SharedCounter>(m.runFolder() / ".filestate.gen");
        c.forgetAll();
        c.root = root;
        c.synced = c.counter->value();
        return;
    }
    if (!c.counter->ok()) return;
    const std::uint64_t now = c.counter->value();
    if (now != c.synced) {
        c.forgetAll();
        c.synced = now;
    }
}

// The stored rows of the entries of a folder and of everything below them.
FolderState load(Machine& m, const std::string& folderKey) {
    FolderState out;
    // Keys below the folder sort between "folder\" and "folder]" ("]" follows "\").
    std::string upper = folderKey;
    upper.back() = ']';
    auto entryOf = [&](const std::string& path, bool& below) -> EntryState& {
        std::string name = lowerCaseAscii(path.substr(folderKey.size()));
        const auto cut = name.find('\\');
        below = cut != std::string::npos;
        if (below) name.resize(cut);
        return out[name];
    };
    {
        Statement q(m.store(),
                    "SELECT path, attributes, version IS NOT NULL FROM file_meta WHERE path >= ? AND path < ?");
        q.bind(1, folderKey).bind(2, upper);
        while (q.step()) {
            bool below = false;
            EntryState& e = entryOf(q.getText(0), below);
            if (below) {
                e.metaBelow = true;
                continue;
            }
            e.meta = true;
            e.hasAttributes = !q.isNull(1);
            e.attributes = static_cast<std::uint32_t>(q.getInt(1));
            e.hasVersion = q.getInt(2) != 0;
        }
    }
    Statement q(m.store(), "SELECT path, error, allow_rename FROM file_locks WHERE path >= ? AND path < ?");
    q.bind(1, folderKey).bind(2, upper);
    while (q.step()) {
        bool below = false;
        EntryState& e = entryOf(q.getText(0), below);
        if (below) {
            e.lockBelow = true;
            continue;
        }
        e.lockError = static_cast<std::uint32_t>(q.getInt(1));
        e.allowRename = q.getInt(2) != 0;
    }
    return out;
}

// Hands the folder's state to `use`, from the cache or loaded from the store.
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

void bump(Cache& c) {
    if (!c.counter->ok()) return;
    const std::uint64_t before = c.counter->bump();
    // Another process's change came in between: what is kept may be stale.
    if (before != c.synced) c.forgetAll();
    c.synced = before + 1;
}

}  // namespace

bool cachedState(Machine& m, const std::string& key, EntryState& out) {
    const auto cut = key.rfind('\\');
    if (cut == std::string::npos || cut + 1 >= key.size()) return false;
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
    std::lock_guard<std::mutex> guard(c.lock);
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
}

void changedAll(Machine& m) {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    prepare(c, m);
    c.forgetAll();
    bump(c);
}

}  // namespace plat::filestate
