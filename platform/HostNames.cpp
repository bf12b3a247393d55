/*
 * Answers host-name lookups from rows in the current machine's store. Adding a host checks the
 * address first and stores its dotted text, so a lookup can hand back the row as it stands. A
 * lookup tries the name as an address, then the table, then the names that mean this machine.
 * Without a current machine, listing gives nothing and adding or resolving fails.
 */
#include "platform/HostNames.h"

#include <arpa/inet.h>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/fixtures/HostNames.h"

namespace plat {

namespace {

bool ready(Machine& m) { return m.store().ok(); }

// The dotted form of an IPv4 address as the resolver gives it back ("010.1.1.1" is no address).
bool dottedAddress(const std::string& text, std::string& out) {
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    char buffer[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &address, buffer, sizeof buffer)) return false;
    out = buffer;
    return true;
}

}  // namespace

bool addHostName(const std::string& name, const std::string& address) {
    Machine* m = Machine::current();
    std::string dotted;
    // The null test must come first, since ready() takes a reference.
    if (!m || !ready(*m)) return fail(kErrorInvalidHandle);
    if (name.empty() || !dottedAddress(address, dotted)) return fail(kErrorInvalidParameter);
    Statement q(m->store(),
                "INSERT INTO network_hosts(name, address) VALUES(?, ?) "
                "ON CONFLICT(name) DO UPDATE SET address = excluded.address");
    q.bind(1, name).bind(2, dotted);
    return q.run() ? succeed() : fail(kErrorInvalidHandle);
}

std::vector<std::pair<std::string, std::string>> hostNames() {
    std::vector<std::pair<std::string, std::string>> out;
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return out;
    Statement q(m->store(), "SELECT name, address FROM network_hosts ORDER BY name");
    while (q.step()) out.emplace_back(q.getText(0), q.getText(1));
    return out;
}

std::uint32_t wsaStartup(std::uint16_t) {
    Machine* m = Machine::current();
    // With no current machine this gives 0, the same as a successful start.
    return m ? static_cast<std::uint32_t>(m->settingInt("winsock_error", 0)) : 0;
}

void wsaCleanup() {}

bool resolveHostName(const std::string& name, std::string& address) {
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return fail(kWsaHostNotFound);
    std::string dotted;
    // The caller's address is written only on success, so a failed lookup leaves it as it was.
    if (dottedAddress(name, dotted)) {
        address = dotted;
        return succeed();
    }
    {
        Statement q(m->store(), "SELECT address FROM network_hosts WHERE name = ?");
        q.bind(1, name);
        if (q.step()) {
            address = q.getText(0);
            return succeed();
        }
    }
    // Reached only when the table has no row for the name, so an added "localhost" entry wins over
    // 127.0.0.1.
    if (equalsNoCaseAscii(name, "localhost") || equalsNoCaseAscii(name, localHostName())) {
        address = "127.0.0.1";
        return succeed();
    }
    return fail(kWsaHostNotFound);
}

std::string localHostName() {
    Machine* m = Machine::current();
    return m ? m->setting("computer_name") : std::string();
}

}  // namespace plat
