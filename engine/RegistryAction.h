#pragma once
// The "RegistryEntry" action (add, append to, delete or wipe out a registry value or key on
// the local computer) and the "EnvVariable" action built on it, which appends to, updates or
// clears an environment variable and tells running programs that the environment changed.
// Only ADD (and so an environment UPDATE) records what it wrote in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/Registry.h"

class RegistryAction : public Action {
public:
    enum Operation { kNone = -1, kAdd = 0, kDelete = 1, kAppend = 2, kWipeOut = 3 };

    // Fields after the keyword: operation, root, key, value name, type, data, separator,
    // special flags ("SP_PERMIT", "SP_APPEND_NOT_CREATE" joined by "|").
    explicit RegistryAction(const std::vector<CStdString>& parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

protected:
    // For subclasses, which set the parameters before each operation.
    RegistryAction();
    void setParameters(std::vector<CStdString> parameters);
    bool addKey();
    bool deleteKey();
    bool appendKey();
    bool wipeOut();

private:
    bool hasFlag(const char* flag) const;
    RegistryValue typedValue() const;
    bool writeAppended(Registry& registry);

    CStdString root_;
    CStdString key_;
    CStdString valueName_;
    CStdString type_;
    CStdString data_;
    CStdString separator_;
    CStdString specialFlags_;
    int operation_ = kNone;
    RegistryValue value_;
};

class EnvVariableAction : public RegistryAction {
public:
    enum Operation { kNone = -1, kAppend = 0, kUpdate = 1, kClear = 2 };

    // Fields after the keyword: operation, variable name, value, scope ("AllUsers" or
    // "CurrentUser"), separator.
    explicit EnvVariableAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

private:
    CStdString variable_;
    CStdString value_;
    CStdString scope_;
    CStdString separator_;
    int operation_ = kNone;
};
