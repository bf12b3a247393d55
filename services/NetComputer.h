#pragma once
// Another computer of the network, reached with a user name and a password: a connection to
// the computer, the administrative share of the drive Windows is installed on there, and a
// folder for temporary files on that share. Also host-name resolution and the local address.
// The password is only handed to the connection call: it never reaches a log.

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

class NetComputer {
public:
    NetComputer(const CStdString& computer, const CStdString& user, const CStdString& password);
    ~NetComputer();
    NetComputer(const NetComputer&) = delete;
    NetComputer& operator=(const NetComputer&) = delete;

    bool Connect();
    bool Disconnect();
    // Connect, then Disconnect in every case; the result of Connect.
    bool Validate();

    // The host's first IPv4 address in dotted form; false (address untouched) when unknown.
    static bool RomoteHost(const CStdString& host, CStdString& address);
    // The local host's first IPv4 address, or empty.
    static CStdString GetLocalMachineIP();

    const PathObject& getTempPath() const { return tempPath_; }
    const CStdString& getAdminShare() const { return adminShare_; }

private:
    CStdString computer_;
    CStdString user_;
    CStdString password_;
    PathObject tempPath_;
    CStdString adminShare_;
};
