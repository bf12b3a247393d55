// A printer INF of the driver folders read by the scan that builds the driver catalogue
// (driver media come from anywhere): its models, their driver information and the records
// written into a catalogue, which then gets the INF entries of its models brought up to date.

#include <cstddef>
#include <cstdint>

#include "foundation/IniFile.h"
#include "platform/fuzz/FuzzMachine.h"
#include "services/PrinterInfScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    static const char* const file = "C:\\Media\\Win2K\\printer.inf";
    plat::writeFuzzFile(file, data, size);
    const InfPathList paths{PathObject(file)};
    IniFile catalogue(0);
    catalogue.SetValue("manufacturer", "M1", "PRINTER");
    catalogue.SetValue("PRINTER", "P1", "Vendor Laser 5000");
    catalogue.SetValue("Vendor Laser 5000", "PSInf.2K", "printer.inf");
    mergeInfModels(paths, PathObject(), catalogue);
    return 0;
}
