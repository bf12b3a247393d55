#pragma once
// The uninstaller's extension of the script host: its blocks see the engine's restart answer
// and the script variables, and it keeps the wizard's variables (SetVariable). Its other
// commands and the "#", "@" and "!" script strings join it with the uninstall tree.

#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptExtension.h"

class UninstallScript : public ScriptExtension {
public:
    UninstallScript(const bool& rebootAlert, VariableMap& variables) : rebootAlert_(rebootAlert), variables_(variables) {}
    virtual ~UninstallScript() = default;
    UninstallScript(const UninstallScript&) = delete;
    UninstallScript& operator=(const UninstallScript&) = delete;

    int RunScript(const CStdStr<char>& name, std::vector<CStdStr<char>>& arguments) override;
    bool resolveString(const CStdStr<char>& input, CStdStr<char>& output) override;
    ScriptBlock* createBlock(const CGFFileSection* section) override;
    std::vector<CStdStr<char>> commandNames() const override;

private:
    const bool& rebootAlert_;
    VariableMap& variables_;
};
