#pragma once
// The "Reboot" action asks for a restart of Windows at the end of the run.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class RebootAlertAction : public Action {
public:
    RebootAlertAction() = default;
    // The action line has no fields.
    explicit RebootAlertAction(const std::vector<CStdString>&) {}
    bool Perform() override;
    bool isSame(const Action& other) const override { return dynamic_cast<const RebootAlertAction*>(&other); }
};
