// The machine's rundll32 taking a command line: the printer name in it comes from a script.
// Each input is split as Windows splits a command line and run against the fuzz machine,
// which has one printer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Process.h"
#include "platform/Spooler.h"
#include "platform/StandInPrograms.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        plat::TestMachine& machine = plat::fuzzMachine();
        ::setenv("UNINSTALLER_MACHINE", machine.root().c_str(), 1);
        return plat::seedPrinter({.name = "Printer 1"});
    }();
    (void)ready;
    const std::string line(reinterpret_cast<const char*>(data), size);
    plat::runStandInRundll32(plat::splitCommandLine(line));
    return 0;
}
