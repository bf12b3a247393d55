#include "foundation/CStdStringList.h"

template class SortedList<CStdStr<char>>;

int CStdStringList::compare(const CStdStr<char>& a, const CStdStr<char>& b) const {
    if (flags_ & kMatchCase) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareNoCaseChars(a.c_str(), b.c_str());
}
