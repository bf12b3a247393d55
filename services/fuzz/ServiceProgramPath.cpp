// A service's binary path, as the service manager holds it: any text another installer wrote.
// The program read from it is a full path or nothing, and reading a path the program part of
// which was quoted gives the same program.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/fuzz/FuzzMachine.h"
#include "services/ServiceControl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    const CStdString binaryPath(reinterpret_cast<const char*>(data), size);
    const CStdString program = ServiceControl::programPath(binaryPath);
    if (!program.empty() && program[1] != ':' && program.compare(0, 2, "\\\\") != 0) std::abort();
    // Quoting changes nothing unless the program part holds a quote of its own.
    const CStdString quoted = ServiceControl::quoteBinaryPath(binaryPath);
    if (binaryPath.find('"') == std::string::npos && ServiceControl::programPath(quoted) != program) std::abort();
    return 0;
}
