#pragma once
// Host-name resolution on the machine's network: names are answered from the machine's own
// table of host addresses, never from the host's resolver, so nothing outside the machine is
// asked and tests see the same answers everywhere. "localhost" is 127.0.0.1; the machine's own
// computer name is its entry in the table, or 127.0.0.1 when it has none (a machine with no
// network card); a name in dotted form stands for itself.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

constexpr std::uint32_t kWsaHostNotFound = 11001;

// WSAStartup: 0 when WinSock of the version (2.2 as 0x0202) is ready, else the error of the
// machine setting "winsock_error" (10091 network not ready...). WSACleanup ends a start that
// succeeded; the machine keeps nothing for one.
std::uint32_t wsaStartup(std::uint16_t version);
void wsaCleanup();

// gethostbyname: the first IPv4 address of the name in dotted form; false with the last
// error 11001 for a name the network does not know.
bool resolveHostName(const std::string& name, std::string& address);
// gethostname: the machine's computer name.
std::string localHostName();

}  // namespace plat
