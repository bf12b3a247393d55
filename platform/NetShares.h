#pragma once
// Shares of the network computers (Network.h) and the machine's connections to them. A share
// is a folder of the host that stands for the computer's shared folder ("D$", the
// administrative share of its drive D:). Paths on a share ("\\PC1\D$\WINNT") are reachable
// only while the machine holds a connection to that computer; connections are made with the
// computer's user name and password (never stored) and last until they are cancelled.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

constexpr std::uint32_t kErrorNotConnected = 2250;  // "This network connection does not exist."

struct NetworkShare {
    std::string computer;
    std::string share;
    std::filesystem::path host;
};

struct NetConnection {
    std::string remote;  // "\\PC1" or "\\PC1\D$"
    std::string user;
};

// Adds or replaces a share of a known network computer. The host folder (created) is taken
// below the machine folder when relative; empty means network/<computer>/<share>.
bool addNetworkShare(const std::string& computer, const std::string& share, const std::string& hostFolder = "");
std::vector<NetworkShare> networkShares();
std::vector<NetConnection> netConnections();
// The session ends (the machine restarts): its connections go.
void dropNetConnections(Machine& machine);

// WNetAddConnection2 to a disk resource ("\\computer" or "\\computer\share") without a
// local name. 0, or 53 (unknown or unreachable computer), 67 (no such share, or not a
// computer or share name), 1326 (user or password refused). Without a user and a password
// an existing connection to the computer lends its credentials.
std::uint32_t netAddConnection(const std::string& remote, const std::string& user, const std::string& password);
// WNetCancelConnection2: 0, or 2250 when there is no such connection.
std::uint32_t netCancelConnection(const std::string& remote, bool force);

// The host folder of a share while the machine holds a connection to its computer; false
// with the last error 53 (unknown or unreachable computer), 5 (not connected) or 67 (no
// such share). For path mapping (Paths.h).
bool connectedShareFolder(Machine& machine, const std::string& computer, const std::string& share,
                          std::filesystem::path& host);

}  // namespace plat
