#pragma once
// The "BidiUnst" action removes the printer's bidirectional-communication support through the
// uninstall entry of the maker's library, then stops that library's service. Any refusal or
// failure is fatal: the action set stops there. It records nothing in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

class BidiUnstAction : public Action {
public:
    // Fields after the keyword: the full path of the library.
    explicit BidiUnstAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool failureIsFatal() override { return failed_; }
    bool isSame(const Action&) const override { return true; }

private:
    PathObject library_;
    bool failed_ = false;
};
