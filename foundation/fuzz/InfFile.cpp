// Setup information files of driver packages: read one and look for the install section of
// a few device IDs, as the driver removal does.

#include <cstddef>
#include <cstdint>

#include "foundation/InfFile.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::writeFuzzFile("C:\\fuzz\\input.inf", data, size);
    for (const char* device : {"USBPRINT\\QuenbarQX100", "QuenbarQX100", "", "\\", "%QX100%"}) {
        InfFile inf("C:\\fuzz\\input.inf");  // a fresh model each time: the walk is not rewound
        inf.FindInstallSection(device);
    }
    return 0;
}
