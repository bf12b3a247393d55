// REGEDIT4 text imported into the machine's registry (fixtures and the demo seed machines
// with it; a tool imports any file it is given). Successful imports add up on the one
// machine of the process, as they would on a real one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/RegFile.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::TestMachine& machine = plat::fuzzMachine();
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (plat::importRegText(machine.machine(), text, error)) {
        std::string exported;
        plat::exportRegText(machine.machine(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Fuzz", exported, error);
    }
    return 0;
}
