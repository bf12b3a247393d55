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

namespace plat {

constexpr std::uint32_t kErrorNotConnected = 2250;  // "This network connection does not exist."

// WNetAddConnection2 to a disk resource ("\\computer" or "\\computer\share") without a
// local name. 0, or 53 (unknown or unreachable computer), 67 (no such share, or not a
// computer or share name), 1326 (user or password refused). Without a user and a password
// an existing connection to the computer lends its credentials.
std::uint32_t netAddConnection(const std::string& remote, const std::string& user, const std::string& password);
// WNetCancelConnection2: 0, or 2250 when there is no such connection.
std::uint32_t netCancelConnection(const std::string& remote, bool force);

}  // namespace plat
