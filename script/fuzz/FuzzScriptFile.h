#pragma once
// What the script fuzz targets share: the input becomes the script host's script file, read
// in the target's language whatever its own version says, and every section then runs as a
// window's event runs it, so that sections reach one another (RunSection) and the wizard's
// commands and conditions run, without windows. Message boxes are answered No without a
// screen, and the whole input is one event with a small budget, so that its time stays small.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/MessageDialog.h"
#include "platform/fuzz/FuzzMachine.h"
#include "script/CGFFile.h"
#include "script/ScriptBlock.h"
#include "script/ScriptControl.h"

namespace fuzzscript {

inline const char* const kScriptPath = "C:\\fuzz\\input.cgf";

// Stands in for the application's extension: its blocks see script variables and a restart
// answer, strings resolve to themselves, and the application's own commands are names that a
// script may call (their work is the application's; the host logs them as unknown here).
class FuzzExtension : public ScriptExtension {
public:
    int RunScript(const CStdString&, std::vector<CStdString>&) override { return -1; }
    bool resolveString(const CStdString& input, CStdString& output) override {
        output = input;
        return true;
    }
    ScriptBlock* createBlock(const CGFFileSection* section) override {
        return new ScriptBlock(section, -1, &restart, &variables, nullptr);
    }
    std::vector<CStdString> commandNames() const override {
        return {"StartUninstall", "ClearScript",        "WriteToScript",        "WriteTreeToScript", "SetVariable",
                "FormatString",   "FormatStringEx",     "ChangeLanguage",       "TreeNodeCount",     "FormatTreeItems",
                "PrinterBusy",    "RunUnInstallAction", "PopulateUninstallTree"};
    }

    bool restart = true;
    VariableMap variables{{"Mode", "silent"}};
};

// Writes the input as the script file, after a first section that gives the version (in the
// input's own encoding when it is UTF-16).
inline void writeFuzzScript(const std::uint8_t* data, std::size_t size, const char* version) {
    static const bool quiet = [] {
        MessageDialog::setPresenter([](const MessageBoxRequest&) { return static_cast<int>(wxID_NO); });
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string header = std::string("[ScriptVersion]\r\nVersion=") + version + "\r\n";
    if (text.compare(0, 2, "\xFF\xFE") == 0) {
        std::string wide;
        for (const char c : header) wide += {c, '\0'};
        text.insert(2, wide);
    } else {
        text.insert(0, header);
    }
    plat::fuzzMachine().writeFile(kScriptPath, text);
}

// Loads the script through the host and runs every section, with the pending lines after
// each, as a page does. Leaves the host as it was before.
inline void runFuzzScript(const std::uint8_t* data, std::size_t size, const char* version, ScriptDriver* driver) {
    writeFuzzScript(data, size, version);
    FuzzExtension extension;
    VariableMap variables{{"Mode", "silent"}, {"ExitApp", "1"}};
    ScriptControl::setWorkLimit(100000);
    if (ScriptControl::Initialize(nullptr, &extension, kScriptPath, driver, variables)) {
        ScriptControl::EventScope input;
        CStdString value;
        for (const auto& section : ScriptControl::sectionStore().GetSections()) {
            CGFFile::GetSectionValue(section.get(), "Version", value);
            ScriptControl::parseSection(section->GetName());
            ScriptControl::RunScript(nullptr);
        }
    }
    ScriptControl::ResetForTests();
}

}  // namespace fuzzscript
