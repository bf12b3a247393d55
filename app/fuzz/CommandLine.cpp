// The uninstaller's command line: the arguments, separated by NUL bytes. Answers and log
// files may be named; the folder holds an answers file, a log with lines that are no
// name=value pairs, and a few names to aim at.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "platform/Paths.h"
#include "platform/SystemFolders.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::TestMachine& machine = plat::fuzzMachine();
    machine.writeFile("C:\\fuzz\\x.log", "a line of the log\r\n[]\r\n=\r\n");
    machine.writeFile("C:\\fuzz\\answers.isf", "[Uninstall]\r\nTools=2\r\n[Version]\r\nScriptVersion=10.5.0\r\n");
    plat::setModuleFileName("C:\\fuzz\\uninstaller.exe");
    plat::setCurrentDirectory("C:\\fuzz");

    std::vector<CStdString> arguments{"uninstaller.exe"};
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || bytes[i] == '\0') {
            arguments.emplace_back(bytes + start, i - start);
            start = i + 1;
        }
    }
    {
        UninstallApp app;
        app.ParseCommandLine(arguments);
    }
    getDebugLog().setFileName("");
    return 0;
}
