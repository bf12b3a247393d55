#include "foundation/CStdStringList.h"

#include <algorithm>
#include <cstring>

template class SortedList<CStdStr<char>>;

int CStdStringList::compare(const CStdStr<char>& a, const CStdStr<char>& b) const {
    if (flags_ & kMatchCase) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Identical bytes fold alike; a NUL among them ends both texts there.
    const std::size_t same = identicalPrefix(a.data(), b.data(), std::min(a.size(), b.size()));
    if (std::memchr(a.data(), 0, same)) return 0;
    return CompareNoCaseChars(a.c_str() + same, b.c_str() + same);
}
