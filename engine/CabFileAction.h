#pragma once
// The "CabFile" action: takes one file out of a cabinet with the system's expand.exe, from a
// cabinet the action names or from the Windows driver cabinets (found through the system's
// "drvindex.inf"); on Windows Vista, which keeps no driver cabinets, it copies the file from
// the system's driver store instead.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

class CabFileAction : public Action {
public:
    enum Operation { kExpand = 0, kSystemExpand = 1, kDriverStore = 2, kNone = 3 };

    // Fields after the keyword: "Expand", the cabinet's path or "DriverCab", the file in the
    // cabinet, the target (a file, or a folder ending in "\"), "KeepExisting", "NotLogIt".
    explicit CabFileAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool doExpand();
    bool doSystemExpand();
    bool copyFromDriverStore();
    int getOperation() const { return operation_; }

private:
    int operation_ = kNone;
    PathObject cabinet_;
    CStdString fileName_;
    PathObject target_;
    bool keepExisting_ = false;
};
