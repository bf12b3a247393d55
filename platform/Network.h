#pragma once
// The network around the machine: computers it may reach by name, each with the one user
// and password it accepts. The password is kept only as a salted hash.

#include <string>
#include <vector>

namespace plat {

class Machine;

struct NetworkComputer {
    std::string name;
    bool reachable = true;
    std::string user;  // the accepted user; compared ignoring case
};

// Adds or replaces a computer of the current machine's network.
bool addNetworkComputer(const NetworkComputer& computer, const std::string& password);
bool findNetworkComputer(const std::string& name, NetworkComputer& out);
bool findNetworkComputer(Machine& machine, const std::string& name, NetworkComputer& out);
std::vector<NetworkComputer> networkComputers();

// True when the computer exists and accepts this user and password.
bool credentialsAccepted(const std::string& computer, const std::string& user, const std::string& password);

// The name of a remote computer without leading backslashes ("\\\\PC1" -> "PC1"); "" when the
// name is empty or names the machine itself (its computer_name setting, ignoring case).
std::string remoteComputerName(Machine& machine, const std::string& name);

}  // namespace plat
