#include "app/UninstallScript.h"

#include "foundation/Resolver.h"
#include "script/ScriptBlock.h"

namespace {

constexpr const char* kSetVariable = "SetVariable";

}  // namespace

int UninstallScript::RunScript(const CStdStr<char>& name, std::vector<CStdStr<char>>& arguments) {
    if (name.EqualsNoCase(kSetVariable)) {
        if (arguments.size() != 2) return 1;
        CStdStr<char> value;
        resolveString(arguments[1], value);
        variables_[arguments[0]] = value;
        return 1;
    }
    return -1;
}

bool UninstallScript::resolveString(const CStdStr<char>& input, CStdStr<char>& output) {
    output = resolveText(input);
    return true;
}

ScriptBlock* UninstallScript::createBlock(const CGFFileSection* section) {
    return new ScriptBlock(section, -1, &rebootAlert_, &variables_, nullptr);
}

std::vector<CStdStr<char>> UninstallScript::commandNames() const { return {kSetVariable}; }
