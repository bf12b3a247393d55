#include "foundation/Resolver.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"

namespace {

// The keys whose texts this thread is resolving, outermost first, and the keys already
// reported as referring to themselves during that resolution (one log line each).
struct ResolutionState {
    std::vector<CStdStr<char>> active;
    std::vector<CStdStr<char>> reported;
};

ResolutionState& resolutionState() {
    thread_local ResolutionState state;
    return state;
}

bool holdsNoCase(const std::vector<CStdStr<char>>& keys, const CStdStr<char>& key) {
    for (const auto& k : keys)
        if (CompareNoCaseChars(k.c_str(), key.c_str()) == 0) return true;
    return false;
}

// A key seen again while its own text is resolved would recurse without end: it is left as
// written and reported once per outermost resolution.
bool isCycle(const CStdStr<char>& key) {
    ResolutionState& state = resolutionState();
    if (!holdsNoCase(state.active, key)) return false;
    if (!holdsNoCase(state.reported, key)) {
        state.reported.push_back(key);
        getDebugLog() << "resolveTextWith: text key %" << key << "% refers to itself; left unresolved" << std::endl;
    }
    return true;
}

class ActiveKey {
public:
    explicit ActiveKey(const CStdStr<char>& key) { resolutionState().active.push_back(key); }
    ~ActiveKey() {
        ResolutionState& state = resolutionState();
        state.active.pop_back();
        if (state.active.empty()) state.reported.clear();
    }
    ActiveKey(const ActiveKey&) = delete;
    ActiveKey& operator=(const ActiveKey&) = delete;
};

}  // namespace

CStdStr<char> Resolver::lookup(const CStdStr<char>& key) {
    return NlsFile::GetString(key);
}

namespace {

// A key of the text with its resolved text; rank is the order in which the scan met it.
struct ResolvedKey {
    std::size_t rank;
    CStdStr<char> text;
};

// A place where "%" + key + "%" stands in the text, for a key with a resolved text.
struct Occurrence {
    std::size_t open;   // the first "%"
    std::size_t close;  // the second "%"
    const ResolvedKey* key;
    bool taken = false;
};

}  // namespace

// Each key is looked up once, in the order the scan meets it (percent signs pair up from
// left to right). Every place of the text where a resolved key stands between percent signs
// is then replaced in one pass: inserted text is final and never searched again, so the
// work follows the size of the result. Two such places can share a percent sign
// ("%A%B%"); the key met first by the scan wins it, and of one key the leftmost place, as
// replacing every place of each key in scan order would give.
CStdStr<char> resolveTextWith(const CStdStr<char>& text, Resolver& resolver) {
    std::unordered_map<std::string_view, ResolvedKey> keys;
    std::size_t rank = 0;
    for (std::size_t pos = 0;;) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        pos = close + 1;
        const std::string_view key(text.data() + open + 1, close - open - 1);
        if (keys.count(key)) continue;
        const CStdStr<char> name(key);
        ResolvedKey& entry = keys[key];
        entry.rank = rank++;
        if (isCycle(name)) continue;
        ActiveKey guard(name);
        const CStdStr<char> value = resolver.lookup(name);
        if (!value.empty()) entry.text = resolveTextWith(value, resolver);
    }
    if (keys.empty()) return replaceVariables(text);

    // Every percent sign but the last opens a place whose key runs to the next sign.
    std::vector<Occurrence> places;
    for (std::size_t open = text.find('%'); open != std::string::npos;) {
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        auto found = keys.find(std::string_view(text.data() + open + 1, close - open - 1));
        if (found != keys.end() && !found->second.text.empty()) places.push_back({open, close, &found->second});
        open = close;
    }
    // Neighbours share a sign when one closes where the next opens; the better claim takes it.
    std::vector<std::size_t> byClaim(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) byClaim[i] = i;
    std::sort(byClaim.begin(), byClaim.end(), [&](std::size_t a, std::size_t b) {
        return places[a].key->rank != places[b].key->rank ? places[a].key->rank < places[b].key->rank : a < b;
    });
    for (std::size_t i : byClaim) {
        const bool before = i > 0 && places[i - 1].taken && places[i - 1].close == places[i].open;
        const bool after = i + 1 < places.size() && places[i + 1].taken && places[i + 1].open == places[i].close;
        places[i].taken = !before && !after;
    }

    CStdStr<char> result;
    std::size_t copied = 0;
    for (const Occurrence& place : places) {
        if (!place.taken) continue;
        result.append(text, copied, place.open - copied);
        result += place.key->text;
        copied = place.close + 1;
    }
    result.append(text, copied, std::string::npos);
    return replaceVariables(result);
}

CStdStr<char> resolveText(const CStdStr<char>& text) {
    Resolver resolver;
    return resolveTextWith(text, resolver);
}
