#pragma once
// What the block language's tree conditions read of a check-box tree: items by their dotted
// paths and the check states (1 unchecked, 2 checked, 3 partly checked, 4 unavailable). The
// program's tree control implements it.

#include <vector>

#include "foundation/CStdStr.h"

class TreeQuery {
public:
    virtual ~TreeQuery() = default;
    // The check state of the item the path names, looked up without creating anything;
    // false when no item has that path.
    virtual bool checkStateOfPath(const CStdString& path, int& state) const = 0;
    // The check states of the root's direct children, in order.
    virtual std::vector<int> topLevelCheckStates() const = 0;
};
