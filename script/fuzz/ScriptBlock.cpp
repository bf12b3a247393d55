// The script file from outside: read into the section store, every section's version value
// looked up, parsed in the block language and executed, and the lines split as the command
// interpreter splits them. Message boxes are answered without a screen.

#include <cstddef>
#include <cstdint>

#include "script/CGFFile.h"
#include "script/ScriptBlock.h"
#include "script/ScriptCommands.h"
#include "script/fuzz/FuzzScriptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CGFFile file;
    if (!loadFuzzScript(data, size, file)) return 0;
    CStdStr<char> value;
    file.GetValue("ScriptVersion", "Version", value);
    bool restart = true;
    VariableMap variables;
    variables["Mode"] = "silent";
    for (const auto& section : file.GetSections()) {
        file.FindSection(section->GetName());
        CGFFile::GetSectionValue(section.get(), "Version", value);
        ScriptBlock block(section.get(), -1, &restart, &variables, nullptr);
        if (block.Parse() == -1) continue;
        std::vector<CStdStr<char>> lines;
        block.Execute(lines);
        CStdStr<char> name;
        std::vector<CStdStr<char>> arguments;
        for (const auto& line : lines) splitCommandLine(line, name, arguments);
    }
    return 0;
}
