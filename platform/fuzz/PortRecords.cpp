// The records programs send to the port monitors' data channel. The first byte picks the
// command and the monitor (AddPort or DeletePort, for the standard TCP/IP or the local port
// monitor); the rest is the record. Ports added stay on the one machine of the process.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PortMonitor.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    if (size == 0) return 0;
    const std::uint8_t* record = data + 1;
    const std::size_t recordSize = size - 1;
    plat::PortData1 port;
    plat::parsePortData1(record, recordSize, port);
    std::u16string name;
    std::uint32_t version = 0;
    plat::parseDeletePortData1(record, recordSize, name, version);
    plat::parsePortNameText(record, recordSize, name);

    const char* monitor = (data[0] & 2) ? "Local Port" : "Standard TCP/IP Port";
    const char16_t* command = (data[0] & 1) ? u"DeletePort" : u"AddPort";
    plat::PrinterHandle channel = plat::openPrinter(std::string(",XcvMonitor ") + monitor, plat::kServerAccessAdminister);
    if (!channel) return 0;
    std::uint32_t needed = 0, status = 0;
    plat::xcvData(channel, command, record, static_cast<std::uint32_t>(recordSize), nullptr, 0, &needed, &status);
    plat::closePrinter(channel);
    return 0;
}
