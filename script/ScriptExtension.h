#pragma once
// The two interfaces through which the rest of the program plugs into the script host: the
// application's extension (its own commands, string resolution and block factory) and the
// driver of the newer script language.

#include <map>
#include <vector>

#include "foundation/CStdStr.h"

class CGFFileSection;
class ScriptBlock;

// Script variables by name, names compared ignoring case.
using VariableMap = std::map<CStdString, CStdString, NoCaseKeyOrder>;

class ScriptExtension {
public:
    // 1: the command was the extension's, go on; 0: it was, and the remaining lines are
    // dropped; anything else (-1): not the extension's, the host runs it.
    virtual int RunScript(const CStdString& name, std::vector<CStdString>& arguments) = 0;
    // Input and output may be the same object.
    virtual bool resolveString(const CStdString& input, CStdString& output) = 0;
    // A new block for the section, owned by the caller, or null for the host's plain block.
    virtual ScriptBlock* createBlock(const CGFFileSection* section) = 0;
    // The names of the extension's own commands, which scripts of the newer language call
    // as functions.
    virtual std::vector<CStdString> commandNames() const { return {}; }

protected:
    // The application owns and deletes its implementation.
    ~ScriptExtension() = default;
};

class ScriptDriver {
public:
    virtual ~ScriptDriver() = default;
    virtual bool Initialize(VariableMap& variables) = 0;
    // Parses and runs the lines of one section.
    virtual void Parse(const std::vector<CStdString>& lines) = 0;
};
