/*
 * Carries out a print monitor's add and delete commands against the machine's spooler tables.
 * xcvData finds the monitor behind the channel and passes the input bytes to the add or delete
 * command, which reads them with the parse functions, checks them and then changes spooler_ports.
 * For monitors other than the local one, the record's settings also go to spooler_port_settings
 * under the port's name, and listTcpPortSettings reads them back. The commands return a status and
 * leave the last error to their callers. The dialog adds its port through the same insertPort, so
 * both ways share its checks.
 */
#include "platform/PortMonitor.h"

#include <cstring>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/ServicesText.h"
#include "platform/fixtures/PortMonitor.h"
#include "platform/fixtures/Spooler.h"

namespace plat {

namespace {

// Where the fields of the two records lie: texts as (offset, characters with the NUL).
struct TextField {
    std::size_t offset;
    std::size_t chars;
};
// Offsets count bytes and lengths count two-byte characters, so neighbours can be checked against
// each other: the host address ends at 144 + 49 * 2 = 242, where the community starts, and that
// ends at 242 + 33 * 2 = 308, the double-spool value.
constexpr TextField kPortName{0, 64};
constexpr std::size_t kVersionAt = 128, kProtocolAt = 132, kSizeAt = 136;
constexpr TextField kHostAddress{144, 49};
constexpr TextField kSnmpCommunity{242, 33};
constexpr std::size_t kDoubleSpoolAt = 308;
constexpr TextField kQueue{312, 33};
constexpr TextField kIpAddress{378, 16};
constexpr std::size_t kPortNumberAt = 952, kSnmpEnabledAt = 956, kSnmpDevIndexAt = 960;
// Of the fields read here, the two records share only the place of the port name; the version is
// at 228 in this one and at 132 in the other.
constexpr std::size_t kDeleteVersionAt = 228;

// Puts the value together byte by byte, lowest first, so neither the host's byte order nor the
// buffer's alignment matters: 8C 23 00 00 gives 0x238C, 9100. The caller must have checked that
// four bytes are there.
std::uint32_t readDword(const std::uint8_t* data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// A UTF-16 little-endian text that must end with a NUL within `chars` characters.
bool readText(const std::uint8_t* data, std::size_t chars, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < chars; ++i) {
        const auto c = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
        if (c == 0) return true;
        out.push_back(c);
    }
    // No NUL within the field: a 64-character field holds at most 63 characters of text. `out`
    // then still holds what was read, so callers must not use it after false.
    return false;
}

bool readField(const std::uint8_t* data, TextField field, std::u16string& out) {
    return readText(data + field.offset, field.chars, out);
}

Store* store() {
    Machine* m = Machine::current();
    if (!m) return nullptr;
    return &m->store();
}

bool portRow(Store& st, const std::string& name, std::string& monitor) {
    Statement q(st, "SELECT monitor FROM spooler_ports WHERE name = ?");
    q.bind(1, name);
    if (!q.step()) return false;
    monitor = q.getText(0);
    return true;
}

// A printer's port column may name several ports separated by commas. Whole names are compared, so
// a printer on "IP_10" does not keep "IP_1" busy.
bool portInUse(Store& st, const std::string& name) {
    Statement q(st, "SELECT port FROM spooler_printers");
    while (q.step()) {
        for (const auto& port : splitText(q.getText(0), ',')) {
            if (equalsNoCaseAscii(port, name)) return true;
        }
    }
    return false;
}

bool isLocalMonitor(const std::string& monitor) { return equalsNoCaseAscii(monitor, "Local Port"); }

// Looks for the name first, so that a port already there, whichever monitor owns it, gives its own
// status instead of a failed insert. The monitor's name also serves as the description.
std::uint32_t insertPort(Store& st, const std::string& name, const std::string& monitor) {
    if (name.empty()) return kErrorInvalidParameter;
    std::string existing;
    if (portRow(st, name, existing)) return kErrorAlreadyExists;
    Statement q(st, "INSERT INTO spooler_ports(name, monitor, description) VALUES(?,?,?)");
    q.bind(1, name).bind(2, monitor).bind(3, monitor);
    return q.run() ? kErrorSuccess : kErrorInvalidData;
}

std::uint32_t addPortCommand(Store& st, const std::string& monitor, const std::uint8_t* input, std::size_t size) {
    if (!input) return kErrorInvalidParameter;
    if (isLocalMonitor(monitor)) {
        std::u16string name;
        // The text fills the input exactly: its size counts the NUL.
        if (!parsePortNameText(input, size, name) || (name.size() + 1) * 2 != size) return kErrorInvalidParameter;
        return insertPort(st, utf16ToAnsi(name), monitor);
    }
    // Three checks in this order: the bytes must read as a record whose own size field also says
    // 964, then the version must be 1, and only then are the protocol and host address looked at.
    // A record of another version with an odd protocol is thus reported for its version.
    PortData1 record;
    if (!parsePortData1(input, size, record) || record.size != kPortData1Size) return kErrorInvalidParameter;
    if (record.version != 1) return kErrorInvalidLevel;
    if ((record.protocol != kProtocolRawTcp && record.protocol != kProtocolLpr) || record.hostAddress.empty())
        return kErrorInvalidParameter;
    const std::string name = utf16ToAnsi(record.portName);
    // The port and its settings belong together: commit is reached only when both statements have
    // run.
    Transaction tx(st);
    const std::uint32_t status = insertPort(st, name, monitor);
    if (status != kErrorSuccess) return status;
    // REPLACE lets a new port take over a settings row left under the same name; an existing port
    // has already returned above, so its settings are not overwritten.
    Statement q(st,
                "INSERT OR REPLACE INTO spooler_port_settings(port, host, protocol, port_number, queue, ip_address, "
                "snmp_community, snmp_enabled, snmp_index, double_spool) VALUES(?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, name)
        .bind(2, utf16ToAnsi(record.hostAddress))
        .bind(3, record.protocol)
        .bind(4, record.portNumber)
        .bind(5, utf16ToAnsi(record.queue))
        .bind(6, utf16ToAnsi(record.ipAddress))
        .bind(7, utf16ToAnsi(record.snmpCommunity))
        .bind(8, record.snmpEnabled)
        .bind(9, record.snmpDevIndex)
        .bind(10, record.doubleSpool);
    return q.run() && tx.commit() ? kErrorSuccess : kErrorInvalidData;
}

std::uint32_t deletePortCommand(Store& st, const std::string& monitor, const std::uint8_t* input, std::size_t size) {
    if (!input) return kErrorInvalidParameter;
    std::u16string wideName;
    if (isLocalMonitor(monitor)) {
        // Reading stops at the first NUL and the rest of the input is ignored, unlike in AddPort,
        // where the text must fill it. This is what lets a whole delete record pass here as well
        // as a bare name.
        if (!parsePortNameText(input, size, wideName)) return kErrorInvalidParameter;
    } else {
        std::uint32_t version = 0;
        if (!parseDeletePortData1(input, size, wideName, version)) return kErrorInvalidParameter;
        if (version != 1) return kErrorInvalidLevel;
    }
    const std::string name = utf16ToAnsi(wideName);
    std::string owner;
    // A port owned by another monitor is answered as unknown, so a channel can delete only its own
    // monitor's ports.
    if (!portRow(st, name, owner) || !equalsNoCaseAscii(owner, monitor)) return kErrorUnknownPort;
    if (portInUse(st, name)) return kErrorBusy;
    Transaction tx(st);
    Statement q(st, "DELETE FROM spooler_ports WHERE name = ?");
    q.bind(1, name);
    if (!q.run()) return kErrorInvalidData;
    // Local ports come through here too; for a port without a settings row this deletes nothing.
    forgetPortSettings(st, name);
    return tx.commit() ? kErrorSuccess : kErrorInvalidData;
}

}  // namespace

bool parsePortData1(const std::uint8_t* data, std::size_t size, PortData1& out) {
    if (!data || size != kPortData1Size) return false;
    // Filled apart and moved out at the end, so `out` stays as it was when a text does not read.
    PortData1 r;
    if (!readField(data, kPortName, r.portName) || !readField(data, kHostAddress, r.hostAddress) ||
        !readField(data, kSnmpCommunity, r.snmpCommunity) || !readField(data, kQueue, r.queue) ||
        !readField(data, kIpAddress, r.ipAddress))
        return false;
    r.version = readDword(data, kVersionAt);
    r.protocol = readDword(data, kProtocolAt);
    r.size = readDword(data, kSizeAt);
    r.doubleSpool = readDword(data, kDoubleSpoolAt);
    r.portNumber = readDword(data, kPortNumberAt);
    r.snmpEnabled = readDword(data, kSnmpEnabledAt);
    r.snmpDevIndex = readDword(data, kSnmpDevIndexAt);
    out = std::move(r);
    return true;
}

bool parseDeletePortData1(const std::uint8_t* data, std::size_t size, std::u16string& portName,
                          std::uint32_t& version) {
    if (!data || size != kDeletePortData1Size || !readField(data, kPortName, portName)) return false;
    version = readDword(data, kDeleteVersionAt);
    return true;
}

// Halving the size drops an odd last byte, and an empty input gives no characters and so fails.
// AddPort compares the size again: "LPT9:" must come as exactly (5 + 1) * 2 = 12 bytes.
bool parsePortNameText(const std::uint8_t* data, std::size_t size, std::u16string& portName) {
    return data && readText(data, size / 2, portName);
}

std::vector<TcpPortSettings> listTcpPortSettings() {
    std::vector<TcpPortSettings> out;
    Store* st = store();
    if (!st) return out;
    Statement q(*st,
                "SELECT port, host, protocol, port_number, queue, ip_address, snmp_community, snmp_enabled, snmp_index, "
                "double_spool FROM spooler_port_settings ORDER BY port");
    // Columns are numbered from 0 in the order of the SELECT above, while bind counts from 1; a
    // column added there shifts the numbers here.
    while (q.step()) {
        TcpPortSettings s;
        s.portName = q.getText(0);
        s.hostAddress = q.getText(1);
        s.protocol = static_cast<std::uint32_t>(q.getInt(2));
        s.portNumber = static_cast<std::uint32_t>(q.getInt(3));
        s.queue = q.getText(4);
        s.ipAddress = q.getText(5);
        s.snmpCommunity = q.getText(6);
        s.snmpEnabled = static_cast<std::uint32_t>(q.getInt(7));
        s.snmpDevIndex = static_cast<std::uint32_t>(q.getInt(8));
        s.doubleSpool = static_cast<std::uint32_t>(q.getInt(9));
        out.push_back(std::move(s));
    }
    return out;
}

bool xcvData(PrinterHandle channel, const char16_t* command, const std::uint8_t* input, std::uint32_t inputSize,
             std::uint8_t* output, std::uint32_t outputSize, std::uint32_t* needed, std::uint32_t* status) {
    (void)output;
    (void)outputSize;
    const std::string monitor = xcvMonitorOf(channel);
    // These checks come before anything is written through `status`; from here on a refusal by the
    // monitor goes there and the call itself succeeds.
    if (monitor.empty() || !command || !status) return fail(kErrorInvalidHandle);
    Store* answering = spoolerAnswer("XcvData", monitor);
    if (!answering) return false;
    Store& st = *answering;
    if (needed) *needed = 0;
    const std::u16string verb(command);
    if (verb == u"AddPort") {
        *status = addPortCommand(st, monitor, input, inputSize);
    } else if (verb == u"DeletePort") {
        *status = deletePortCommand(st, monitor, input, inputSize);
    } else {
        *status = kErrorInvalidFunction;
    }
    return succeed();
}

bool addPortDialog(const std::string& monitorName) {
    Store* st = spoolerAnswer("AddPort", monitorName);
    if (!st) return false;
    Statement mon(*st, "SELECT name FROM spooler_monitors WHERE name = ?");
    mon.bind(1, monitorName);
    if (!mon.step()) return fail(kErrorUnknownPrintMonitor);
    // The name is taken from the table, so the port's row and the journal carry the monitor's
    // stored spelling.
    const std::string monitor = mon.getText(0);
    Machine* m = Machine::current();
    // Journalled before the answer is looked at, so a cancelled dialog leaves its entry too.
    m->journal("dialog", "Add Port: " + monitor);
    const std::string answer = m->setting("add_port_answer");
    if (answer.empty()) return fail(kErrorCancelled);
    const std::uint32_t status = insertPort(*st, answer, monitor);
    return status == kErrorSuccess ? succeed() : fail(status);
}

void forgetPortSettings(Store& st, const std::string& portName) {
    Statement q(st, "DELETE FROM spooler_port_settings WHERE port = ?");
    q.bind(1, portName).run();
}

}  // namespace plat
