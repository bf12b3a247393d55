// A stand-in of the package's host-name library (a "*hcp.dll" in the package's Common\x86 or
// Common\x64 folder), loaded by absolute path. It resolves names from a text file "hosts"
// beside itself: one "address name..." entry per line, names ignoring case, "#" starts a
// comment. It touches nothing else of the machine.

#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorInsufficientBuffer = 122;
constexpr int kHostNotFound = 11001;

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string hostsFile() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&hostsFile), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "hosts";
}

bool lookUp(const std::string& name, std::string& address) {
    std::ifstream in(hostsFile());
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first, alias;
        if (!(words >> first)) continue;
        while (words >> alias)
            if (sameNoCase(alias, name)) {
                address = first;
                return true;
            }
    }
    return false;
}

}  // namespace

// The address of a host name into the buffer. `needed` receives the size the address needs,
// terminator included; a buffer smaller than that gets nothing and the answer 122.
extern "C" __attribute__((visibility("default"))) int ResolveHostName(const char* name, char* buffer, int size,
                                                                      int* needed) {
    if (!name || !needed || size < 0 || (size > 0 && !buffer)) return kErrorInvalidParameter;
    std::string address;
    if (!lookUp(name, address)) {
        *needed = 0;
        return kHostNotFound;
    }
    *needed = static_cast<int>(address.size()) + 1;
    if (size < *needed) return kErrorInsufficientBuffer;
    std::memcpy(buffer, address.c_str(), address.size() + 1);
    return 0;
}
