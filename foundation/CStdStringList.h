#pragma once
// The ordinary list of names: sorted, ignoring ASCII case unless kMatchCase is set.

#include <string_view>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/SortedList.h"

extern template class SortedList<CStdString>;

class CStdStringList : public SortedList<CStdString> {
public:
    explicit CStdStringList(std::uint32_t flags) : SortedList(flags) {}

    // Ignoring case the bytes compare as signed values (0x80 and up before ASCII); with
    // kMatchCase as unsigned ones.
    int compare(const CStdString& a, const CStdString& b) const override;
};

// Sorts the names as a CStdStringList(kRejectDuplicates) would hold them, ignoring case, with
// only the first of equal names kept: the same order without a list node per name.
void sortUniqueNoCase(std::vector<CStdString>& names);
// The same for views of texts that a NUL follows each (as a string's c_str()).
void sortUniqueNoCase(std::vector<std::string_view>& names);
