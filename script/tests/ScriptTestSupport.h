#pragma once
// A test machine with the program in "C:\Program Files\Acme\Bin" (so the script file lies in
// "C:\Program Files\Acme\Config"), the debug log in a file the test reads back, a fixed local
// time, and the script host reset afterwards. RecordingExtension takes every command line
// and records which strings were resolved, in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/RebootReplace.h"
#include "foundation/SystemPath.h"
#include "gui/WindowRegistry.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "script/CGFFile.h"
#include "script/ScriptBlock.h"
#include "script/ScriptControl.h"

namespace scripttest {

inline const char* const kProgram = "C:\\Program Files\\Acme\\Bin\\uninstaller.exe";
inline const char* const kConfig = "C:\\Program Files\\Acme\\Config";
inline const char* const kLog = "C:\\test.log";

inline std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 2007 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Answers every command line with `answer` and records it as "Name,arg,...";
// resolves "!name" from the variables and "#name" to the control's stored value, and leaves
// other strings as they are.
class RecordingExtension : public ScriptExtension {
public:
    int RunScript(const CStdString& name, std::vector<CStdString>& arguments) override {
        std::string line = name;
        for (const auto& argument : arguments) line += "," + argument;
        lines.push_back(line);
        return answers.empty() ? answer : popAnswer();
    }
    bool resolveString(const CStdString& input, CStdString& output) override {
        resolved.push_back(input);
        if (!input.empty() && input[0] == '!') {
            const auto it = variables.find(input.substr(1));
            output = it == variables.end() ? CStdString() : it->second;
            return true;
        }
        if (!input.empty() && input[0] == '#') {
            output = WindowRegistry::GetValue(WindowRegistry::GetIdByName(input.substr(1)));
            return true;
        }
        output = input;
        return true;
    }
    ScriptBlock* createBlock(const CGFFileSection* section) override {
        auto* block = new ScriptBlock(section, -1, &restart, &variables, nullptr);
        block->setRemovalOutcome(&removal);
        return block;
    }

    int popAnswer() {
        int next = answers.front();
        answers.erase(answers.begin());
        return next;
    }

    int answer = 1;
    std::vector<int> answers;  // taken first, one per line
    std::vector<std::string> lines;
    std::vector<std::string> resolved;
    VariableMap variables;
    bool restart = false;
    RemovalOutcome removal = RemovalOutcome::kNone;
};

// The recording extension that cannot resolve strings beginning with "?".
class RefusingExtension : public RecordingExtension {
public:
    bool resolveString(const CStdString& input, CStdString& output) override {
        if (!input.empty() && input[0] == '?') {
            output.clear();
            return false;
        }
        return RecordingExtension::resolveString(input, output);
    }
};

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() {
        plat::setModuleFileName(kProgram);
        getDebugLog().setFileName(kLog);
        setLocalTimeSource(&fixedTime);
        WindowRegistry::ResetForTests();
    }
    ~ScriptTest() override {
        ScriptControl::ResetForTests();
        WindowRegistry::ResetForTests();
        setLocalTimeSource(nullptr);
        getDebugLog().setFileName("");
        plat::setModuleFileName("");
        setRebootRequired(false);
    }

    // Writes the script file into the config folder and loads it through the host.
    bool loadScript(const std::string& text, ScriptExtension* ext, const std::string& name = "uninstall.cgf") {
        machine_.writeFile(std::string(kConfig) + "\\" + name, text);
        return ScriptControl::Initialize(nullptr, ext, name, nullptr, variables_);
    }

    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(machine_.host(kLog))) return lines;
        const std::string text = machine_.readFile(kLog);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // The pending lines the named section queues, taken off the host.
    std::vector<std::string> queued(const std::string& section) {
        ScriptControl::parseSection(section);
        std::vector<CStdString> lines;
        ScriptControl::takePendingCommands(lines);
        return {lines.begin(), lines.end()};
    }

    plat::TestMachine machine_;
    VariableMap variables_;
};

// The script trace in the temporary folder.
inline std::string tracePath() {
    SystemPath path(SystemPath::kTemp);
    path.setFileName("cgf.log");
    return path.getFullPath();
}

// A section of the given lines, as the store would hold them.
inline CGFFileSection sectionOf(const std::vector<std::string>& lines) {
    CGFFileSection section("Test");
    for (const auto& line : lines) section.AddLine(line);
    return section;
}

}  // namespace scripttest
