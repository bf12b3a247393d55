#pragma once
// The conditions of the block language, looked up by name ignoring case. Each row lists the
// argument counts it accepts; any other count makes the condition false without a word.

#include <vector>

#include "foundation/CStdStr.h"

class ScriptBlock;

struct BlockCondition {
    const char* name;
    int minArguments;
    int maxArguments;  // -1: any number
    bool (*evaluate)(ScriptBlock& block, const std::vector<CStdString>& arguments);
};

// Null for a name no condition has.
const BlockCondition* findBlockCondition(const CStdString& name);

// What conditions make of their arguments: a script string resolved by the host (empty
// without a script extension), and the stored value of a registered control (empty for a
// name no control has).
CStdString resolvedArgument(const CStdString& text);
CStdString storedControlValue(const CStdString& control);

// Conditions about the wizard, its controls and its variables.
const std::vector<BlockCondition>& wizardConditions();
