#include "foundation/CStdStringList.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

template class SortedList<CStdString>;

int CStdStringList::compare(const CStdString& a, const CStdString& b) const {
    if (flags_ & kMatchCase) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return compareNoCaseTexts(a.c_str(), a.size(), b.c_str(), b.size());
}

namespace {

// How many leading bytes every name has in common ignoring case, none of them a NUL (which
// ends a name for the compare): the compare of any two names is decided after them.
std::size_t sharedPrefix(const std::vector<CStdString>& names) {
    if (names.empty()) return 0;
    const CStdString& first = names.front();
    std::size_t shared = std::char_traits<char>::length(first.c_str());
    for (std::size_t n = 1; n < names.size() && shared > 0; ++n) {
        const char* a = first.data();
        const char* b = names[n].data();
        const std::size_t limit = std::min(shared, names[n].size());
        std::size_t i = 0;
        for (;;) {
            i += identicalPrefix(a + i, b + i, limit - i);
            if (i < limit && toCLower(a[i]) == toCLower(b[i])) {
                ++i;
            } else {
                break;
            }
        }
        shared = i;
    }
    return shared;
}

}  // namespace

void sortUniqueNoCase(std::vector<CStdString>& names) {
    // The names of one section mostly share a long folder: comparing from where they part
    // decides the same.
    const std::size_t skip = sharedPrefix(names);
    const auto compareNames = [skip](const CStdString& a, const CStdString& b) {
        return compareNoCaseTexts(a.c_str() + skip, a.size() - skip, b.c_str() + skip, b.size() - skip);
    };
    const auto compare = [&](std::uint32_t a, std::uint32_t b) { return compareNames(names[a], names[b]); };
    // Places are sorted, not the names. Stable: of equal names the first stays first, and is the
    // one kept.
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    std::vector<CStdString> sorted;
    sorted.reserve(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!sorted.empty() && compareNames(sorted.back(), names[order[i]]) == 0) continue;
        sorted.push_back(std::move(names[order[i]]));
    }
    names = std::move(sorted);
}
