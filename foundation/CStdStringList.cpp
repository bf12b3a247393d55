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

const char* textOf(const CStdString& name) { return name.c_str(); }
const char* textOf(std::string_view name) { return name.data(); }

// How many leading bytes every name has in common ignoring case, none of them a NUL (which
// ends a name for the compare): the compare of any two names is decided after them.
template <typename Name>
std::size_t sharedPrefix(const std::vector<Name>& names) {
    if (names.empty()) return 0;
    const Name& first = names.front();
    std::size_t shared = std::char_traits<char>::length(textOf(first));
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

// The first eight bytes of a text from `at` as the compare sees them, in a number that orders as
// the compare does: folded to lower case, as signed values (the top bit flipped), NUL where the
// text ends and after its first NUL.
std::uint64_t leadOf(const char* text, std::size_t size, std::size_t at) {
    std::uint64_t lead = 0;
    bool ended = false;
    for (std::size_t i = 0; i < 8; ++i) {
        const char c = at + i < size && !ended ? text[at + i] : '\0';
        ended = ended || c == '\0';
        lead = lead << 8 | (static_cast<unsigned char>(toCLower(c)) ^ 0x80u);
    }
    return lead;
}

template <typename Name>
void sortUnique(std::vector<Name>& names) {
    // The names of one section mostly share a long folder: comparing from where they part
    // decides the same, and mostly the eight bytes there do.
    const std::size_t skip = sharedPrefix(names);
    const auto compareNames = [skip](const Name& a, const Name& b) {
        return compareNoCaseTexts(textOf(a) + skip, a.size() - skip, textOf(b) + skip, b.size() - skip);
    };
    struct Place {
        std::uint64_t lead;
        std::uint32_t index;
    };
    std::vector<Place> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = {leadOf(textOf(names[i]), names[i].size(), skip), i};
    // Of equal names the first stays first, and is the one kept.
    std::sort(order.begin(), order.end(), [&](const Place& a, const Place& b) {
        if (a.lead != b.lead) return a.lead < b.lead;
        const int c = compareNames(names[a.index], names[b.index]);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    std::vector<Name> sorted;
    sorted.reserve(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && order[i - 1].lead == order[i].lead && compareNames(sorted.back(), names[order[i].index]) == 0)
            continue;
        sorted.push_back(std::move(names[order[i].index]));
    }
    names = std::move(sorted);
}

}  // namespace

void sortUniqueNoCase(std::vector<CStdString>& names) { sortUnique(names); }

void sortUniqueNoCase(std::vector<std::string_view>& names) { sortUnique(names); }
