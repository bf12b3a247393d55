/*
 * Reaches another computer through its administrative share and resolves host names to addresses.
 * Connect works in steps that build on each other: a connection with the user's credentials, the
 * remote registry for the system drive, the share of that drive, and a temporary folder on it. A
 * step that fails does not undo the earlier ones, so Disconnect is needed after a failed Connect
 * as well. The address functions are independent of this and start and end WinSock themselves.
 */
#include "services/NetComputer.h"

#include <cctype>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/Registry.h"
#include "platform/HostNames.h"
#include "platform/NetShares.h"

namespace {

// A name that could turn "\\%s" into another path (or another share) is no computer name.
bool validComputerName(const CStdString& name) {
    return !name.empty() && name.find_first_of("\\/: \t") == std::string::npos;
}

bool startsWithDriveLetter(const CStdString& path) {
    // The cast matters: isalpha is undefined for negative values, which a plain char above 127 can
    // have.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

NetComputer::NetComputer(const CStdString& computer, const CStdString& user, const CStdString& password)
    : computer_(computer), user_(user), password_(password) {}

NetComputer::~NetComputer() {
    // The password goes with the object rather than lingering in freed memory.
    for (char& c : password_) const_cast<volatile char&>(c) = 0;
}

bool NetComputer::Connect() {
    if (!validComputerName(computer_)) {
        getDebugLog() << "NetComputer::Connect: Invalid computer name: " << computer_ << std::endl;
        return false;
    }
    const CStdString remote = "\\\\" + computer_;
    // Comes first because it alone carries the user and password; the share below is connected
    // with empty ones.
    std::uint32_t code = plat::netAddConnection(remote, user_, password_);
    if (code != 0) {
        getDebugLog() << "NetComputer::Connect: Could not connect to remote machine." << std::endl;
        getDebugLog() << "\tShare name: " << remote << std::endl;
        getDebugLog() << "\tComputer name: " << computer_ << std::endl;
        getDebugLog() << "\tError code: " << code << std::endl;
        return false;
    }

    Registry registry(computer_.c_str());
    const CStdString systemRoot =
        registry.ReadString("HKLM", "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
    if (systemRoot.empty()) {
        getDebugLog() << "NetComputer::Connect: could not read remote registry on computer " << computer_ << std::endl;
        return false;
    }
    // Only a drive letter names an administrative share.
    if (!startsWithDriveLetter(systemRoot)) {
        getDebugLog() << "NetComputer::Connect: the system root " << systemRoot << " of computer " << computer_
                      << " names no drive." << std::endl;
        return false;
    }

    // With computer "PC1" and system root "C:\WINDOWS" this gives "\\PC1\C$".
    adminShare_ = "\\\\" + computer_ + "\\" + systemRoot[0] + "$";
    code = plat::netAddConnection(adminShare_, "", "");
    if (code != 0) {
        getDebugLog() << "NetComputer::Connect: WNetAddConnection2 failed with code " << code << std::endl;
        getDebugLog() << "\tShare name: " << adminShare_ << std::endl;
        getDebugLog() << "\tComputer name: " << computer_ << std::endl;
        getDebugLog() << "\tError code: " << code << std::endl;
        return false;
    }

    // Starts from an empty path, so that a second Connect does not build on the folder of the
    // first.
    tempPath_ = PathObject();
    tempPath_.setFolder(adminShare_);
    tempPath_.appendFolder("instdir.tmp");
    if (FileOp::DirExists(tempPath_, true)) return true;
    getDebugLog() << "NetComputer::Connect: temp path could not be created." << std::endl;
    getDebugLog() << "\tTemp path: " << tempPath_.getFullPath() << std::endl;
    return false;
}

bool NetComputer::Disconnect() {
    std::uint32_t code = plat::netCancelConnection("\\\\" + computer_, true);
    // The share is cancelled only when the first connection is gone or was never there. It may be
    // set without being connected, as Connect stores it before trying, so "not connected" counts
    // as success here too.
    if ((code == 0 || code == plat::kErrorNotConnected) && !adminShare_.empty())
        code = plat::netCancelConnection(adminShare_, true);
    if (code != 0 && code != plat::kErrorNotConnected) {
        getDebugLog() << "NetComputer::Disconnect: Could not disconnect from remote machine." << std::endl;
        getDebugLog() << "\tComputer name: " << computer_ << std::endl;
        getDebugLog() << "\tError code: " << code << std::endl;
        return false;
    }
    return true;
}

bool NetComputer::Validate() {
    const bool connected = Connect();
    // Called whatever the outcome, as a failed Connect can leave a connection open.
    Disconnect();
    return connected;
}

namespace {

constexpr std::uint16_t kWinSockVersion = 0x0202;  // 2.2

}  // namespace

bool NetComputer::RomoteHost(const CStdString& host, CStdString& address) {
    // Only a start that succeeded is ended: WinSock has nothing to release after a failed one.
    if (plat::wsaStartup(kWinSockVersion) != 0) {
        getDebugLog() << "NetComputer::RomoteHost: initial WinSock failed." << std::endl;
        return false;
    }
    std::string found;
    const bool resolved = plat::resolveHostName(host, found);
    // The address is written only on success; otherwise the caller's text stays as it was.
    if (resolved)
        address = found;
    else
        getDebugLog() << "NetComputer::RomoteHost: gethostbyname failed." << std::endl;
    plat::wsaCleanup();
    return resolved;
}

CStdString NetComputer::GetLocalMachineIP() {
    CStdString result;
    if (plat::wsaStartup(kWinSockVersion) != 0) {
        getDebugLog() << "NetComputer::GetLocalMachineIP: initial WinSock failed." << std::endl;
        return result;
    }
    const std::string name = plat::localHostName();
    if (name.empty()) {
        getDebugLog() << "NetComputer::GetLocalMachineIP: gethostname failed." << std::endl;
    } else {
        // RomoteHost starts and ends WinSock again inside this pair. That is allowed, as WinSock
        // counts its starts and each successful one needs its own cleanup. If the name cannot be
        // resolved, the result stays empty.
        RomoteHost(name, result);
    }
    plat::wsaCleanup();
    return result;
}
