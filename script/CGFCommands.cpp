// The wizard's commands and conditions as functions of the newer script language, so that a
// script written in it drives the same windows as one in the block language. A command's
// arguments are its texts, as a command line would give them; the call's value is 1 when
// the command list would go on and 0 when it would stop. A condition's value is 1 when it
// holds, else 0.

#include "script/BlockConditions.h"
#include "script/SystemConditions.h"
#include "script/CGFControl.h"
#include "script/ScriptBlock.h"
#include "script/ScriptCommands.h"
#include "script/ScriptControl.h"

namespace {

BuiltinFunction commandFunction(const CStdString& name) {
    return [name](std::vector<CStdString>& arguments, BuiltinResults&) {
        return ScriptControl::runCommand(name, arguments) > 0 ? 1 : 0;
    };
}

BuiltinFunction conditionFunction(const BlockCondition& condition) {
    return [&condition](std::vector<CStdString>& arguments, BuiltinResults&) {
        const int given = static_cast<int>(arguments.size());
        if (given < condition.minArguments || (condition.maxArguments >= 0 && given > condition.maxArguments))
            return 0;
        // The extension's block knows the application's variables and restart answer.
        const std::unique_ptr<ScriptBlock> block = ScriptControl::createBlock(nullptr);
        return condition.evaluate(*block, arguments) ? 1 : 0;
    };
}

}  // namespace

bool registerCommandFunctions(BuiltinFunctionRegistry& registry) {
    for (const auto* conditions : {&wizardConditions(), &systemConditions()})
        for (const BlockCondition& condition : *conditions)
            registry.insert({condition.name, conditionFunction(condition)});
    if (ScriptExtension* extension = ScriptControl::extension())
        for (const CStdString& name : extension->commandNames()) registry.insert({name, commandFunction(name)});
    for (const HostCommand& command : hostCommands()) registry.insert({command.name, commandFunction(command.name)});
    return true;
}
