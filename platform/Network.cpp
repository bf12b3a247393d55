/*
 * Keeps the computers of the machine's network in its store and checks logons against them.
 * addNetworkComputer writes a row with a hash in place of the password; the lookups return the
 * other columns, and only credentialsAccepted reads the hash. Leading backslashes are dropped
 * before each write or lookup, so "\\PC1" and "PC1" mean the same row. Failure shows as false or
 * an empty result, without a reason.
 */
#include "platform/Network.h"

#include <crypt.h>

#include <cstring>
#include <memory>

#include "platform/Machine.h"
#include "platform/Paths.h"

namespace plat {

namespace {

bool ready(Machine& m) { return m.store().ok(); }

std::string hashPassword(const std::string& password) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes passed in, the library draws the salt itself, so hashing one password
    // twice gives different strings.
    if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt)) return {};
    auto data = std::make_unique<crypt_data>();
    // crypt_r needs its work area cleared before first use.
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* hash = crypt_r(password.c_str(), salt, data.get());
    // A failed crypt_r may return a token starting with "*" instead of null. Either becomes an
    // empty string, which addNetworkComputer refuses to store.
    return (hash && hash[0] == '$') ? std::string(hash) : std::string();
}

bool passwordMatches(const std::string& password, const std::string& stored) {
    if (stored.empty()) return false;
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    // The stored hash carries its own method and salt, so passing it as the setting repeats the
    // same computation; equal text means the same password.
    const char* hash = crypt_r(password.c_str(), stored.c_str(), data.get());
    return hash && stored == hash;
}

std::string stripBackslashes(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size() && name[i] == '\\') ++i;
    return name.substr(i);
}

}  // namespace

bool addNetworkComputer(const NetworkComputer& computer, const std::string& password) {
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return false;
    std::string name = stripBackslashes(computer.name);
    std::string hash = hashPassword(password);
    if (name.empty() || hash.empty()) return false;
    Statement q(m->store(),
                "INSERT INTO network_computers(name, reachable, user, password_hash) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(name) DO UPDATE SET reachable = excluded.reachable, user = excluded.user, "
                "password_hash = excluded.password_hash");
    q.bind(1, name).bind(2, computer.reachable ? 1 : 0).bind(3, computer.user).bind(4, hash);
    return q.run();
}

bool findNetworkComputer(Machine& machine, const std::string& name, NetworkComputer& out) {
    if (!ready(machine)) return false;
    Statement q(machine.store(), "SELECT name, reachable, user FROM network_computers WHERE name = ?");
    q.bind(1, stripBackslashes(name));
    if (!q.step()) return false;
    // The stored spelling, which NetShares.cpp uses as its key. When no row matches, out is left
    // untouched.
    out.name = q.getText(0);
    out.reachable = q.getInt(1) != 0;
    out.user = q.getText(2);
    return true;
}

bool findNetworkComputer(const std::string& name, NetworkComputer& out) {
    Machine* m = Machine::current();
    return m && findNetworkComputer(*m, name, out);
}

std::vector<NetworkComputer> networkComputers() {
    std::vector<NetworkComputer> out;
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return out;
    Statement q(m->store(), "SELECT name, reachable, user FROM network_computers ORDER BY name");
    while (q.step()) out.push_back({q.getText(0), q.getInt(1) != 0, q.getText(2)});
    return out;
}

bool credentialsAccepted(const std::string& computer, const std::string& user, const std::string& password) {
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return false;
    Statement q(m->store(), "SELECT user, password_hash FROM network_computers WHERE name = ?");
    q.bind(1, stripBackslashes(computer));
    if (!q.step()) return false;
    // The user is compared ignoring case, the password exactly. Reachability is not considered
    // here; netAddConnection checks it first.
    return equalsNoCaseAscii(q.getText(0), user) && passwordMatches(password, q.getText(1));
}

std::string remoteComputerName(Machine& machine, const std::string& name) {
    std::string bare = stripBackslashes(name);
    // The table is not consulted, so a name returned here need not belong to a known computer.
    if (bare.empty() || equalsNoCaseAscii(bare, machine.setting("computer_name"))) return {};
    return bare;
}

}  // namespace plat
