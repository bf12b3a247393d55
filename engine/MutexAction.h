#pragma once
// The "Mutex" action takes a named mutex and holds it for a time, so that other processes
// watching the same mutex wait meanwhile; one it cannot get within 500 ms it does not hold.
// It records nothing in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class MutexAction : public Action {
public:
    enum Operation { kNone = -1, kCreate = 0 };

    // Fields after the keyword: "Create", the mutex name, the hold time in milliseconds.
    explicit MutexAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

private:
    int operation_ = kNone;
    CStdString mutexName_;
    int holdTime_ = 0;
};
