/*
 * Keeps two tables in the current machine's store: shares, which map a computer and share name to
 * a host folder, and connections, which decide whether those shares can be used. A computer must
 * be known to Network.cpp before addNetworkShare can give it a share or netAddConnection can
 * connect to it. connectedShareFolder then uses both tables to turn a share into a host folder for
 * path lookups. Rows are written under the computer name findNetworkComputer returns, so the two
 * tables agree on it.
 */
#include "platform/NetShares.h"

#include "platform/Errors.h"
#include "platform/Network.h"
#include "platform/Paths.h"
#include "platform/fixtures/NetShares.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

bool ready(Machine& m) { return m.store().ok(); }

// "\\computer" or "\\computer\share" (a trailing backslash allowed) into its parts; false for
// anything else.
bool splitRemote(const std::string& remote, std::string& computer, std::string& share) {
    // Slashes become backslashes and trailing ones go, so "//PC1/D$/" gives "PC1" and "D$", and
    // "\\PC1" gives an empty share. The outputs may already be overwritten when the result is
    // false.
    std::string r = remote;
    for (char& c : r) {
        if (c == '/') c = '\\';
    }
    if (r.size() < 3 || r[0] != '\\' || r[1] != '\\') return false;
    while (r.size() > 2 && r.back() == '\\') r.pop_back();
    const std::size_t cut = r.find('\\', 2);
    computer = r.substr(2, cut == std::string::npos ? std::string::npos : cut - 2);
    share = cut == std::string::npos ? std::string() : r.substr(cut + 1);
    auto valid = [](const std::string& name) {
        if (name.empty() || name == "." || name == "..") return false;
        for (unsigned char c : name) {
            // The backslash is refused too, so a path below a share fails: "\\PC1\D$\WINNT" would
            // have the share "D$\WINNT". Read as unsigned, bytes from 0x80 up do not count as
            // control characters.
            if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
                return false;
        }
        return true;
    };
    return valid(computer) && (share.empty() || valid(share));
}

// The host folder of a share and its name as the computer spells it.
bool shareFolder(Machine& m, const std::string& computer, const std::string& share, fs::path& host,
                 std::string* spelling = nullptr) {
    Statement q(m.store(), "SELECT host, share FROM network_shares WHERE computer = ? AND share = ?");
    q.bind(1, computer).bind(2, share);
    if (!q.step()) return false;
    fs::path folder = q.getText(0);
    // A relative folder is stored as given and placed under the machine's root at each read, as
    // networkShares also does.
    host = folder.is_absolute() ? folder : m.root() / folder;
    // Written last because netAddConnection passes one string as both share and spelling.
    if (spelling) *spelling = q.getText(1);
    return true;
}

// Asks by computer, not by share: a row for "\\PC1\D$" or for "\\PC1" alone opens every share of
// PC1.
bool connectedTo(Machine& m, const std::string& computer) {
    Statement q(m.store(), "SELECT 1 FROM net_connections WHERE computer = ?");
    q.bind(1, computer);
    return q.step();
}

}  // namespace

bool addNetworkShare(const std::string& computer, const std::string& share, const std::string& hostFolder) {
    Machine* m = Machine::current();
    NetworkComputer found;
    std::string c, s;
    if (!m || !ready(*m)) return fail(kErrorInvalidHandle);
    // Joining the names and splitting them again puts both through splitRemote's checks. An empty
    // share comes back empty and is refused here.
    if (!splitRemote("\\\\" + computer + "\\" + share, c, s) || s.empty() || s.find('\\') != std::string::npos ||
        !findNetworkComputer(*m, c, found))
        return fail(kErrorBadNetName);
    // Without a host folder, share "D$" of PC1 goes to "network/PC1/D$" under the machine's root.
    // The row keeps this relative form.
    const std::string folder = hostFolder.empty() ? "network/" + found.name + "/" + s : hostFolder;
    const fs::path host = fs::path(folder).is_absolute() ? fs::path(folder) : m->root() / folder;
    std::error_code ec;
    // Done before the row is written, so a folder that cannot be made leaves the table as it was.
    fs::create_directories(host, ec);
    if (ec) return fail(kErrorPathNotFound);
    Statement q(m->store(),
                "INSERT INTO network_shares(computer, share, host) VALUES(?, ?, ?) "
                "ON CONFLICT(computer, share) DO UPDATE SET host = excluded.host");
    q.bind(1, found.name).bind(2, s).bind(3, folder);
    return q.run() ? succeed() : fail(kErrorInvalidHandle);
}

std::vector<NetworkShare> networkShares() {
    std::vector<NetworkShare> out;
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return out;
    Statement q(m->store(), "SELECT computer, share, host FROM network_shares ORDER BY computer, share");
    while (q.step()) {
        fs::path host = q.getText(2);
        out.push_back({q.getText(0), q.getText(1), host.is_absolute() ? host : m->root() / host});
    }
    return out;
}

std::vector<NetConnection> netConnections() {
    std::vector<NetConnection> out;
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return out;
    Statement q(m->store(), "SELECT remote, user FROM net_connections ORDER BY remote");
    while (q.step()) out.push_back({q.getText(0), q.getText(1)});
    return out;
}

void dropNetConnections(Machine& machine) {
    if (ready(machine)) machine.store().exec("DELETE FROM net_connections");
}

std::uint32_t netAddConnection(const std::string& remote, const std::string& user, const std::string& password) {
    auto failWith = [](std::uint32_t code) {
        setLastError(code);
        return code;
    };
    Machine* m = Machine::current();
    if (!m || !ready(*m)) return failWith(kErrorInvalidHandle);
    std::string computer, share;
    if (!splitRemote(remote, computer, share) || share.find('\\') != std::string::npos)
        return failWith(kErrorBadNetName);
    NetworkComputer found;
    // The order of the checks decides the error: an unreachable computer is reported before a
    // missing share, and a missing share before a refused password.
    if (!findNetworkComputer(*m, computer, found) || !found.reachable) return failWith(kErrorBadNetPath);
    fs::path folder;
    if (!share.empty() && !shareFolder(*m, found.name, share, folder, &share)) return failWith(kErrorBadNetName);
    // Empty credentials skip the check only when a connection to this computer exists; otherwise
    // they are checked like others.
    const bool lent = user.empty() && password.empty() && connectedTo(*m, found.name);
    if (!lent && !credentialsAccepted(found.name, user, password)) return failWith(kErrorLogonFailure);
    // Built from the stored spellings, not the caller's. Connecting to the same name again updates
    // its row instead of adding a second.
    const std::string name = "\\\\" + found.name + (share.empty() ? std::string() : "\\" + share);
    Statement q(m->store(),
                "INSERT INTO net_connections(remote, computer, user) VALUES(?, ?, ?) "
                "ON CONFLICT(remote) DO UPDATE SET user = excluded.user");
    q.bind(1, name).bind(2, found.name).bind(3, user);
    if (!q.run()) return failWith(kErrorInvalidHandle);
    setLastError(kErrorSuccess);
    return kErrorSuccess;
}

std::uint32_t netCancelConnection(const std::string& remote, bool /*force*/) {
    Machine* m = Machine::current();
    std::string computer, share;
    if (!m || !ready(*m) || !splitRemote(remote, computer, share)) {
        setLastError(kErrorNotConnected);
        return kErrorNotConnected;
    }
    // Only the row of exactly this name goes. Cancelling "\\PC1" leaves "\\PC1\D$" in place, and
    // that row still opens PC1's shares.
    const std::string name = "\\\\" + computer + (share.empty() ? std::string() : "\\" + share);
    Statement q(m->store(), "DELETE FROM net_connections WHERE remote = ? RETURNING remote");
    q.bind(1, name);
    // RETURNING gives a row only if one was deleted, which separates success from 2250. The loop
    // below steps the statement to its end.
    const bool cancelled = q.step();
    while (q.step()) {
    }
    const std::uint32_t code = cancelled ? kErrorSuccess : kErrorNotConnected;
    setLastError(code);
    return code;
}

bool connectedShareFolder(Machine& m, const std::string& computer, const std::string& share, fs::path& host) {
    if (!ready(m)) return fail(kErrorBadNetPath);
    NetworkComputer found;
    // Reachability is asked again at each use, so a connection made earlier does not open a
    // computer that has since become unreachable.
    if (!findNetworkComputer(m, computer, found) || !found.reachable) return fail(kErrorBadNetPath);
    if (!connectedTo(m, found.name)) return fail(kErrorAccessDenied);
    if (!shareFolder(m, found.name, share, host)) return fail(kErrorBadNetName);
    return true;
}

}  // namespace plat
