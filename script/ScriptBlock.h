#pragma once
// One section of the block language, parsed into if/else chains of command lines. Parsing
// collects the lines of every branch and evaluates nested chains as soon as their closing
// brace is reached; executing appends the lines of the first branch whose condition holds.
// So every condition of a section is evaluated before any of its commands runs.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptExtension.h"

class CGFFileSection;
class ComponentInfoMap;
class PathObject;
// A section's blocks as read from its lines, without the conditions' answers: kept, it runs
// the section again without reading its lines again.
struct ParsedBlocks;

// How the last removal the script started ended, as the condition CheckUninstallResult reads
// it. Only kRemoved and kFailed reached the engine library's removal; the others removed
// nothing.
enum class RemovalOutcome {
    kNone,        // no removal was asked for, or it is still going
    kRemoved,     // the engine library reported the removal done
    kFailed,      // the engine library reported a failure: some or all of the selection is left
    kNotWritten,  // the answers file could not be written
    kNoEngine,    // the engine library could not be loaded or run
    kRefused,     // the answers file the user chose was refused
};

// One branch: its condition (empty: always taken) and its command lines "Name,value,...".
struct BlockStatement {
    CStdString condition;
    std::vector<CStdString> commands;
};

class ScriptBlock {
public:
    // startLine -1 parses the whole section; otherwise the index of the "if" line that opens
    // a nested chain. The references may be null.
    ScriptBlock(const CGFFileSection* section, int startLine, const bool* restartFlag, VariableMap* variables,
                ComponentInfoMap* components);
    virtual ~ScriptBlock() = default;
    ScriptBlock(const ScriptBlock&) = delete;
    ScriptBlock& operator=(const ScriptBlock&) = delete;

    // The index at which parsing stopped (a closing brace, or the number of lines); -1
    // without a section.
    int Parse();
    // The same from the section's blocks read before (read), with every condition of a
    // nested chain evaluated now, in the order Parse evaluates them.
    int Parse(const ParsedBlocks& parsed);
    // Reads the blocks of the section from the start line (-1: the whole section).
    static std::shared_ptr<const ParsedBlocks> read(const CGFFileSection& section, int startLine);
    // Appends the command lines of the first branch that is taken.
    void Execute(std::vector<CStdString>& target);
    bool evalCondition(const CStdString& condition);

    // "Name(arguments)" -> "Name,arguments"; false without parentheses or without a name.
    static bool parseAction(const CStdString& text, CStdString& out);
    // The words of a line: "{" or "}" alone, else blank-separated words with everything from
    // the name of the first action to the end of the line as the last word.
    static void tokenizeLine(const CStdString& line, std::vector<CStdString>& words);
    static bool compareStrings(CStdString left, CStdString right, const CStdString& op);
    static bool compareNumbers(std::int32_t left, const CStdString& op, std::int32_t right);

    // Printer questions of the system conditions (SystemConditions.cpp). The catalogue model
    // whose driver is installed (empty when several match and none has more than one stream);
    // false when no model matches.
    static bool findInstalledModel(CStdString& model);
    // The one local printer that can become the model's default; false when there is not
    // exactly one.
    static bool findDefaultPrinter(const CStdString& model, CStdString& printer);
    // Expands a compressed file into the temporary folder's sub-folder `folder` and points
    // `path` at the copy; false, path untouched, when no copy was made.
    static bool expandCompressedCopy(PathObject& path, const CStdString& folder);

    const std::vector<BlockStatement>& statements() const { return statements_; }
    const CGFFileSection* section() const { return section_; }
    const bool* restartFlag() const { return restartFlag_; }
    VariableMap* variables() const { return variables_; }
    ComponentInfoMap* components() const { return components_; }
    // The application's outcome of its last removal; null (the default) for a block that
    // knows of no removal.
    void setRemovalOutcome(const RemovalOutcome* outcome) { removalOutcome_ = outcome; }
    const RemovalOutcome* removalOutcome() const { return removalOutcome_; }

private:
    const CGFFileSection* section_;
    int startLine_;
    const bool* restartFlag_;
    VariableMap* variables_;
    ComponentInfoMap* components_;
    const RemovalOutcome* removalOutcome_ = nullptr;
    std::vector<BlockStatement> statements_;
};
