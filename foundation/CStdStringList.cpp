#include "foundation/CStdStringList.h"

#include <algorithm>
#include <cstdint>
#include <utility>

template class SortedList<CStdString>;

int CStdStringList::compare(const CStdString& a, const CStdString& b) const {
    if (flags_ & kMatchCase) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return compareNoCaseTexts(a.c_str(), a.size(), b.c_str(), b.size());
}

void sortUniqueNoCase(std::vector<CStdString>& names) {
    const auto compareNames = [](const CStdString& a, const CStdString& b) {
        return compareNoCaseTexts(a.c_str(), a.size(), b.c_str(), b.size());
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
