// The machine's command interpreter running a batch file, and a command line after "/C": the
// uninstaller writes them, but their lines carry paths and names from outside. Each input runs in C:\fuzz over a small
// tree made anew; nothing outside the machine's drives can be reached.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CommandInterpreter.h"
#include "platform/Paths.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::TestMachine& machine = plat::fuzzMachine();
    machine.writeFile("C:\\fuzz\\tree\\a.txt", "a");
    machine.writeFile("C:\\fuzz\\tree\\sub\\b.txt", "b");
    plat::writeFuzzFile("C:\\fuzz\\run.bat", data, size);
    plat::setCurrentDirectory("C:\\fuzz");
    std::string output;
    plat::runBatchFile("C:\\fuzz\\run.bat", {"tree\\a.txt", "two words"}, &output);
    // Its first line as the command line after "/C", commands chained and all.
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat::setCurrentDirectory("C:\\fuzz");
    plat::runCommandInterpreter({"/C", text.substr(0, text.find('\n'))}, &output);
    return 0;
}
