#pragma once
// The "RunLibFunction" action loads a library, hands it the debug log's file name when it
// exports "SetupDebugLog", and calls one of its functions with one text argument (non-zero
// is success). The library stays loaded as long as the action exists. It records nothing
// in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class RunLibAction : public Action {
public:
    // Fields after the keyword: library path, function name, argument.
    explicit RunLibAction(std::vector<CStdString> parameters);
    ~RunLibAction() override;
    bool Perform() override;
    bool isSame(const Action& other) const override;

private:
    CStdString library_;
    CStdString argument_;
    CStdString function_;
    CStdString libraryFileName_;
    void* handle_ = nullptr;  // loaded by Perform, freed with the action
};
