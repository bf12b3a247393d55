#pragma once
// The "Port" action: creates or deletes a printer port through its port monitor's data
// channel ("Create", "Delete"), or has the monitor ask the user for a new port
// ("CreateWithAddPort"). It records nothing in the uninstall log.

#include <cstdint>
#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "platform/Spooler.h"

class PortAction : public Action {
public:
    enum Operation { kCreate = 0, kDelete = 1, kCreateWithAddPort = 2, kInvalid = 3 };

    // Fields after the keyword: operation, port name, monitor name, a text kept for isSame,
    // host address, no-AddPort flag, SNMP community, TCP port number.
    explicit PortAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    // The records sent to the monitors (little-endian, as the monitors read them): the TCP/IP
    // monitor's PORT_DATA_1 (964 bytes) and DELETE_PORT_DATA_1 (236 bytes), and the Local
    // Port monitor's UTF-16 name with its NUL.
    std::vector<std::uint8_t> addPortRecord() const;
    std::vector<std::uint8_t> deletePortRecord() const;
    std::vector<std::uint8_t> localPortName() const;

    // Lists the ports (level 2), growing the buffer as the spooler asks, at most five calls;
    // 0 or the spooler's error.
    static std::uint32_t OurEnumPorts(std::uint32_t& count, std::vector<plat::PortInfo>& ports);
    static bool listPorts(const CStdString& description, std::vector<CStdString>& names);
    static bool portExists(const CStdString& description, const CStdString& portName);
    static void reportError(std::uint32_t errorCode, const CStdString& portName);

    // The SNMP read community of a TCP/IP port whose line names none.
    static const char* const kDefaultSnmpCommunity;

private:
    bool addPort();
    bool deletePort();
    bool useAddPortApi();
    // Opens the monitor's channel and sends the command; the call's result, the status.
    bool sendToMonitor(const char* logPrefix, const char16_t* command, const std::vector<std::uint8_t>& input,
                       bool& called, std::uint32_t& status);

    int operation_ = kInvalid;
    CStdString portName_;
    CStdString monitorName_;
    CStdString sameText_;
    CStdString hostAddress_;
    bool noAddPort_ = false;
    CStdString snmpCommunity_;
    std::uint32_t portNumber_ = 9100;
};
