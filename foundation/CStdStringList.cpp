#include "foundation/CStdStringList.h"

template class SortedList<CStdString>;

int CStdStringList::compare(const CStdString& a, const CStdString& b) const {
    if (flags_ & kMatchCase) {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return compareNoCaseTexts(a.c_str(), a.size(), b.c_str(), b.size());
}
