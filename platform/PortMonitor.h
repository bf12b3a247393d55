#pragma once
// The port monitors' data channel: a program opens ",XcvMonitor NAME" with openPrinter
// (administer-server access) and sends commands with xcvData. The monitors of the machine
// take "AddPort" and "DeletePort":
//
// - "Local Port": AddPort takes the port's name as UTF-16 text with its NUL; DeletePort the
//   name at the start of its input (a DELETE_PORT_DATA_1 record begins with it).
// - Any other monitor speaks the standard TCP/IP port monitor's records: AddPort takes a
//   PORT_DATA_1 record (964 bytes) and keeps its settings with the port; DeletePort takes a
//   DELETE_PORT_DATA_1 record (236 bytes).
//
// xcvData fails (false) only when the call itself cannot be made: no channel handle, the
// spooler not answering, a scripted fault (addSpoolerFault "XcvData", target the monitor).
// What the monitor thinks of the command comes back as its status: 0 done, 183 the port
// exists, 1796 no such port of this monitor, 170 a printer uses the port, 87 a record that
// does not read, 124 a record of another version, 1 a command the monitor does not know.
//
// The monitor's own add-port dialog (addPortDialog, the spooler's AddPort) is answered by the
// machine setting add_port_answer: the port name the user types; empty: the user cancels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Spooler.h"

namespace plat {

constexpr std::size_t kPortData1Size = 964;
constexpr std::size_t kDeletePortData1Size = 236;

constexpr std::uint32_t kProtocolRawTcp = 1;
constexpr std::uint32_t kProtocolLpr = 2;

// The fields of a PORT_DATA_1 record, texts as they stood in it (UTF-16, without the NUL).
struct PortData1 {
    std::u16string portName;       // at most 63 characters
    std::uint32_t version = 0;
    std::uint32_t protocol = 0;
    std::uint32_t size = 0;
    std::u16string hostAddress;    // at most 48
    std::u16string snmpCommunity;  // at most 32
    std::uint32_t doubleSpool = 0;
    std::u16string queue;          // at most 32
    std::u16string ipAddress;      // at most 15
    std::uint32_t portNumber = 0;
    std::uint32_t snmpEnabled = 0;
    std::uint32_t snmpDevIndex = 0;
};

// Reads a record; false when the bytes are not one (wrong size, a text without its NUL
// inside its field). The version and the protocol are read, not judged.
bool parsePortData1(const std::uint8_t* data, std::size_t size, PortData1& out);
// Reads the port name and the version of a DELETE_PORT_DATA_1 record.
bool parseDeletePortData1(const std::uint8_t* data, std::size_t size, std::u16string& portName,
                          std::uint32_t& version);
// Reads a UTF-16 text that ends with its NUL within the bytes (the Local Port monitor's input).
bool parsePortNameText(const std::uint8_t* data, std::size_t size, std::u16string& portName);

// XcvDataW: a command (UTF-16 with its NUL) with its input; no command of these monitors
// answers with output, so `needed` is always 0.
bool xcvData(PrinterHandle channel, const char16_t* command, const std::uint8_t* input, std::uint32_t inputSize,
             std::uint8_t* output, std::uint32_t outputSize, std::uint32_t* needed, std::uint32_t* status);
using XcvDataFunction = bool (*)(PrinterHandle, const char16_t*, const std::uint8_t*, std::uint32_t, std::uint8_t*,
                                 std::uint32_t, std::uint32_t*, std::uint32_t*);

// AddPort with the monitor's dialog: 3000 unknown monitor, 1223 the user cancelled, 183 the
// name typed exists. The dialog goes to the journal ("dialog", "Add Port: MONITOR").
bool addPortDialog(const std::string& monitorName);

}  // namespace plat
