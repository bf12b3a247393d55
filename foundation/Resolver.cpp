#include "foundation/Resolver.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"

namespace {

// The keys whose texts this thread is resolving, outermost first (each a piece of a text
// that its resolution keeps alive), and the keys already reported as referring to
// themselves during that resolution (one log line each).
struct ResolutionState {
    std::vector<std::string_view> active;
    std::vector<CStdString> reported;
};

ResolutionState& resolutionState() {
    thread_local ResolutionState state;
    return state;
}

template <typename Keys>
bool holdsNoCase(const Keys& keys, std::string_view key) {
    for (const auto& k : keys)
        if (equalNoCase(k.data(), k.size(), key.data(), key.size())) return true;
    return false;
}

// A key seen again while its own text is resolved would recurse without end: it is left as
// written and reported once per outermost resolution.
bool isCycle(std::string_view key) {
    ResolutionState& state = resolutionState();
    if (!holdsNoCase(state.active, key)) return false;
    if (!holdsNoCase(state.reported, key)) {
        state.reported.emplace_back(key);
        getDebugLog() << "resolveTextWith: text key %" << state.reported.back() << "% refers to itself; left unresolved"
                      << std::endl;
    }
    return true;
}

class ActiveKey {
public:
    explicit ActiveKey(std::string_view key) { resolutionState().active.push_back(key); }
    ~ActiveKey() {
        ResolutionState& state = resolutionState();
        state.active.pop_back();
        if (state.active.empty()) state.reported.clear();
    }
    ActiveKey(const ActiveKey&) = delete;
    ActiveKey& operator=(const ActiveKey&) = delete;
};

// What replaceVariables gives, without its work for a text that holds no "$".
CStdString withVariables(const CStdString& text) {
    return text.find('$') == std::string::npos ? text : replaceVariables(text);
}

}  // namespace

CStdString Resolver::lookup(const CStdString& key) {
    return NlsFile::GetString(key);
}

namespace {

// A key of the text with its resolved text; rank is the order in which the scan met it.
struct ResolvedKey {
    std::string_view key;
    std::size_t rank = 0;
    CStdString text;
};

// The keys of one text. A text holds a few keys, searched in place; past that many they
// are indexed, so a text of many keys stays linear.
class KeyTable {
public:
    bool empty() const { return count_ == 0; }

    ResolvedKey* find(std::string_view key) {
        if (count_ > kInPlace) {
            const auto found = index_.find(key);
            return found == index_.end() ? nullptr : found->second;
        }
        for (std::size_t i = 0; i < count_; ++i)
            if (inPlace_[i].key == key) return &inPlace_[i];
        return nullptr;
    }

    // A key not in the table yet; entries never move.
    ResolvedKey& add(std::string_view key) {
        ResolvedKey& entry = count_ < kInPlace ? inPlace_[count_] : *more_.emplace_back(std::make_unique<ResolvedKey>());
        entry.key = key;
        entry.rank = count_++;
        if (count_ > kInPlace) {
            if (index_.empty())
                for (ResolvedKey& known : inPlace_) index_.emplace(known.key, &known);
            index_.emplace(key, &entry);
        }
        return entry;
    }

private:
    static constexpr std::size_t kInPlace = 8;
    std::array<ResolvedKey, kInPlace> inPlace_;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<ResolvedKey>> more_;
    std::unordered_map<std::string_view, ResolvedKey*> index_;
};

// A place where "%" + key + "%" stands in the text, for a key with a resolved text.
struct Occurrence {
    std::size_t open;   // the first "%"
    std::size_t close;  // the second "%"
    const ResolvedKey* key;
    bool taken = true;
};

// Neighbours share a sign when one closes where the next opens; the better claim (the key
// met first, then the leftmost place) takes it.
void settleSharedSigns(std::vector<Occurrence>& places) {
    bool shared = false;
    for (std::size_t i = 1; i < places.size() && !shared; ++i) shared = places[i - 1].close == places[i].open;
    if (!shared) return;
    std::vector<std::size_t> byClaim(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        byClaim[i] = i;
        places[i].taken = false;
    }
    std::sort(byClaim.begin(), byClaim.end(), [&](std::size_t a, std::size_t b) {
        return places[a].key->rank != places[b].key->rank ? places[a].key->rank < places[b].key->rank : a < b;
    });
    for (std::size_t i : byClaim) {
        const bool before = i > 0 && places[i - 1].taken && places[i - 1].close == places[i].open;
        const bool after = i + 1 < places.size() && places[i + 1].taken && places[i + 1].open == places[i].close;
        places[i].taken = !before && !after;
    }
}

}  // namespace

// Each key is looked up once, in the order the scan meets it (percent signs pair up from
// left to right). Every place of the text where a resolved key stands between percent signs
// is then replaced in one pass: inserted text is final and never searched again, so the
// work follows the size of the result. Two such places can share a percent sign
// ("%A%B%"); the key met first by the scan wins it, and of one key the leftmost place, as
// replacing every place of each key in scan order would give.
CStdString resolveTextWith(const CStdString& text, Resolver& resolver) {
    const std::size_t first = text.find('%');
    if (first == std::string::npos || text.find('%', first + 1) == std::string::npos) return withVariables(text);

    KeyTable keys;
    bool anyText = false;
    for (std::size_t pos = first;;) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        pos = close + 1;
        const std::string_view key(text.data() + open + 1, close - open - 1);
        if (keys.find(key)) continue;
        ResolvedKey& entry = keys.add(key);
        if (isCycle(key)) continue;
        ActiveKey guard(key);
        const CStdString value = resolver.lookup(CStdString(key));
        if (!value.empty()) entry.text = resolveTextWith(value, resolver);
        anyText = anyText || !entry.text.empty();
    }
    if (!anyText) return withVariables(text);

    // Every percent sign but the last opens a place whose key runs to the next sign.
    std::vector<Occurrence> places;
    for (std::size_t open = first;;) {
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        const ResolvedKey* found = keys.find(std::string_view(text.data() + open + 1, close - open - 1));
        if (found && !found->text.empty()) places.push_back({open, close, found});
        open = close;
    }
    settleSharedSigns(places);

    CStdString result;
    std::size_t copied = 0;
    for (const Occurrence& place : places) {
        if (!place.taken) continue;
        result.append(text, copied, place.open - copied);
        result += place.key->text;
        copied = place.close + 1;
    }
    result.append(text, copied, std::string::npos);
    return withVariables(result);
}

CStdString resolveText(const CStdString& text) {
    Resolver resolver;
    return resolveTextWith(text, resolver);
}
