#include "foundation/Resolver.h"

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

CStdStr<char> resolveTextWith(const CStdStr<char>& text, Resolver& resolver) {
    CStdStr<char> result = text;
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = text.find('%', pos);
        if (open == std::string::npos) break;
        std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        CStdStr<char> key = text.substr(open + 1, close - open - 1);
        if (!isCycle(key)) {
            ActiveKey guard(key);
            CStdStr<char> value = resolver.lookup(key);
            if (!value.empty()) {
                CStdStr<char> resolved = resolveTextWith(value, resolver);
                CStdStr<char> pattern = "%" + key + "%";
                result.Replace(pattern.c_str(), resolved.c_str());
            }
        }
        pos = close + 1;
    }
    return replaceVariables(result);
}

CStdStr<char> resolveText(const CStdStr<char>& text) {
    Resolver resolver;
    return resolveTextWith(text, resolver);
}
