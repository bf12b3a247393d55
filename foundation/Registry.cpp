/*
 * Reads, writes, creates and deletes registry keys and values under a root named by a short text
 * such as "HKLM", on this computer or on a named one. Calls on a path turn the root text into a
 * handle through getRootKey, most of them by way of openKey. The handles for HKLM, HKU and HKCR
 * are shared state: they are opened at need, kept for later calls and dropped when the computer
 * changes. The cleaning calls go down the tree first and delete on the way back up, so a key is
 * judged only after its subkeys were dealt with. Failures come back as false or an error code,
 * most of them with a line in the debug log.
 */
#include "foundation/Registry.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/Errors.h"

namespace {

constexpr std::uint32_t kKeyRead = plat::kRegRead;
// Asked for wherever a value is written or deleted or a tree is cleaned. Plain reads and existence
// checks ask for kKeyRead, so they also work on keys the user may only read.
constexpr std::uint32_t kKeyAllAccess = plat::kRegAllAccess;

// An empty path, or one of backslashes only, names the whole root.
bool namesWholeRoot(const CStdString& path) { return path.find_first_not_of('\\') == std::string::npos; }

}  // namespace

Registry::Registry() = default;

// A null name means the local computer, like an empty one. Nothing is connected here; the first
// call that needs a root does it.
Registry::Registry(const char* computer) : computer_(computer ? computer : "") {}

Registry::~Registry() { closeRoots(); }

// Emptied slots are no longer valid(), which makes the next getRootKey connect again.
void Registry::closeRoots() {
    hklm_ = {};
    hku_ = {};
    hkcr_ = {};
}

void Registry::setComputerName(const char* name) {
    CStdString next(name ? name : "");
    // The same name in another case keeps the open handles.
    if (computer_.EqualsNoCase(next)) return;
    // The handles belong to the old computer and connect() reuses a valid slot without looking at
    // the name, so they must go before the name changes.
    closeRoots();
    computer_ = next;
    // The local roots are connected at once, those of a named computer at their first use. A slot
    // left invalid here is tried again by connect().
    if (computer_.empty()) {
        plat::regConnect("", plat::RegRoot::LocalMachine, hklm_);
        plat::regConnect("", plat::RegRoot::Users, hku_);
    }
}

// The slot is both cache and result: a valid one is returned as it is, so the connection is made
// once per computer and root.
bool Registry::connect(plat::RegRoot root, plat::RegKey& slot) {
    if (slot.valid()) return true;
    if (plat::regConnect(computer_, root, slot)) return true;
    getDebugLog() << "Registry::getRemoteKey: could not access computer " << computer_ << " (error "
                  << plat::lastError() << ")" << std::endl;
    return false;
}

// Only the five short names are known, in any case; a long form such as "HKEY_LOCAL_MACHINE" is
// logged and refused. The result is cleared first, so a failed call does not leave the caller with
// an earlier key.
bool Registry::getRootKey(const CStdString& root, plat::RegKey& out) {
    out = {};
    if (root.EqualsNoCase("HKLM")) {
        if (!connect(plat::RegRoot::LocalMachine, hklm_)) return false;
        out = hklm_;
        return true;
    }
    if (root.EqualsNoCase("HKU")) {
        if (!connect(plat::RegRoot::Users, hku_)) return false;
        out = hku_;
        return true;
    }
    if (root.EqualsNoCase("HKCR")) {
        // HKCR is reached as Software\Classes below HKLM, so it also works for a named computer,
        // through the one HKLM connection. It needs full access to that key, even when the caller
        // only wants to read.
        if (!hkcr_.valid()) {
            if (!connect(plat::RegRoot::LocalMachine, hklm_)) return false;
            if (!plat::regOpenKey(hklm_, "Software\\Classes", kKeyAllAccess, hkcr_)) return false;
        }
        out = hkcr_;
        return true;
    }
    if (root.EqualsNoCase("HKCU") || root.EqualsNoCase("HKCC")) {
        // The current user and configuration exist only on the local computer.
        if (!computer_.empty()) return false;
        // These two roots are not kept in a slot: each call connects afresh.
        return plat::regConnect("", root.EqualsNoCase("HKCU") ? plat::RegRoot::CurrentUser : plat::RegRoot::CurrentConfig,
                                out);
    }
    getDebugLog() << "Registry::getRootKey: invalid root key " << root << std::endl;
    return false;
}

bool Registry::openKey(const CStdString& root, const CStdString& path, std::uint32_t access,
                       plat::RegKey& out) {
    plat::RegKey base;
    if (!getRootKey(root, base)) return false;
    if (plat::regOpenKey(base, path, access, out)) return true;
    // The code is fetched before any logging, which could change the last error. A missing key is
    // an ordinary answer for callers that only probe, so it gives false without a log line.
    std::uint32_t code = plat::lastError();
    if (code != plat::kErrorFileNotFound)
        getDebugLog() << "Registry::openKey: could not open key " << path << " (error code " << code << ")"
                      << std::endl;
    return false;
}

// A key that is there but cannot be opened for reading counts as missing too.
bool Registry::KeyExists(const CStdString& root, const CStdString& path) {
    plat::RegKey key;
    return openKey(root, path, kKeyRead, key);
}

bool Registry::ValueExists(const CStdString& root, const CStdString& path, const CStdString& name) {
    plat::RegKey key;
    if (!openKey(root, path, kKeyRead, key)) return false;
    std::uint32_t type = 0, size = 0;
    // A value without data counts as missing, in step with ReadValue, which refuses it as well. An
    // empty text written by WriteValue still exists, because its terminating zero is one byte of
    // data.
    return plat::regQueryValue(key, name, &type, nullptr, &size) && size > 0;
}

// Sets the kind and only the field that goes with it; the other fields keep what they held, so
// callers must look at the kind first. If the key or the data cannot be read, the value is left
// untouched.
bool Registry::ReadValue(const CStdString& root, const CStdString& path, const CStdString& name,
                         RegistryValue& value) {
    plat::RegKey key;
    if (!openKey(root, path, kKeyRead, key)) return false;
    // One read gives the size and the data together, so the value cannot change between
    // asking its size and reading it.
    std::uint32_t type = 0;
    std::vector<unsigned char> bytes;
    if (!plat::regGetValue(key, name, type, bytes) || bytes.empty()) return false;
    std::string data(bytes.begin(), bytes.end());
    switch (type) {
        case plat::kRegSz:
        case plat::kRegExpandSz:
            value.kind = type == plat::kRegSz ? RegistryValue::kText : RegistryValue::kExpandText;
            // The text ends at the first zero byte, which drops the terminator and anything behind
            // it. Without a zero, find gives npos and the whole data is taken.
            value.text = data.substr(0, data.find('\0'));
            return true;
        case plat::kRegDword: {
            // Shorter data gives the bytes there are; nothing past the data is read.
            unsigned char bytes[4] = {0, 0, 0, 0};
            std::memcpy(bytes, data.data(), data.size() < 4 ? data.size() : 4);
            value.kind = RegistryValue::kNumber;
            // The lowest byte comes first: the bytes 01 02 00 00 give 0x0201, which is 513.
            value.number = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
            return true;
        }
        case plat::kRegMultiSz: {
            value.kind = RegistryValue::kStringList;
            value.list.clear();
            std::size_t start = 0;
            // Each text ends at a zero byte. For "a\0b\0\0" (5 bytes) the starts are 0, 2 and 4:
            // "a" and "b" are added, the empty piece at 4 is skipped, and start 5 ends the loop. A
            // last text without its zero is still taken.
            while (start < data.size()) {
                std::size_t end = data.find('\0', start);
                if (end == std::string::npos) end = data.size();
                if (end > start) value.list.emplace_back(data.substr(start, end - start));
                start = end + 1;
            }
            return true;
        }
        default:
            value.kind = RegistryValue::kNone;
            getDebugLog() << "Registry::ReadValue: registry entry " << name << " had unsupported data type " << type
                          << std::endl;
            return false;
    }
}

// Gives every readable kind as text. An empty result can mean a missing value, an unsupported type
// or a text that is really empty; callers who must tell these apart need ReadValue.
CStdString Registry::ReadString(const CStdString& root, const CStdString& path, const CStdString& name) {
    RegistryValue value;
    CStdString out;
    if (!ReadValue(root, path, name, value)) return out;
    switch (value.kind) {
        // The number is printed as signed, so 0xFFFFFFFF becomes "-1".
        case RegistryValue::kNumber: out.Format("%d", static_cast<int>(value.number)); break;
        case RegistryValue::kText:
        case RegistryValue::kExpandText: out = value.text; break;
        case RegistryValue::kStringList:
            // Each entry gets its own leading bar: the list a, b becomes "|a|b", and an empty list
            // gives an empty text.
            for (const auto& s : value.list) out += "|" + s;
            break;
        default: break;
    }
    return out;
}

// The key must exist already, since openKey does not create it; CreateKey has to come first for a
// new path.
bool Registry::WriteValue(const CStdString& root, const CStdString& path, const CStdString& name,
                          const RegistryValue& value) {
    plat::RegKey key;
    if (!openKey(root, path, kKeyAllAccess, key)) return false;
    bool ok = false;
    switch (value.kind) {
        case RegistryValue::kNumber: {
            // Stored lowest byte first whatever the machine's own order, matching ReadValue:
            // 0x12345678 becomes 78 56 34 12.
            const unsigned char bytes[4] = {
                static_cast<unsigned char>(value.number), static_cast<unsigned char>(value.number >> 8),
                static_cast<unsigned char>(value.number >> 16), static_cast<unsigned char>(value.number >> 24)};
            ok = plat::regSetValue(key, name, plat::kRegDword, bytes, sizeof bytes);
            break;
        }
        case RegistryValue::kText:
        case RegistryValue::kExpandText:
            ok = plat::regSetValue(key, name, value.kind == RegistryValue::kText ? plat::kRegSz : plat::kRegExpandSz,
                                   value.text.c_str(), value.text.size() + 1);
            break;
        case RegistryValue::kBinary: {
            // An odd digit count gets a "0" at the end; each pair is one byte as strtol reads it.
            CStdString hex = value.text;
            // "ABC" becomes "ABC0" and is stored as the two bytes AB C0. The padding also keeps
            // hex[i + 1] inside the text in the loop below. A pair that does not start with a hex
            // digit, such as "zz", gives the byte 0.
            if (hex.size() % 2 != 0) hex += "0";
            std::string bytes;
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                const char pair[3] = {hex[i], hex[i + 1], '\0'};
                bytes.push_back(static_cast<char>(std::strtol(pair, nullptr, 16)));
            }
            ok = plat::regSetValue(key, name, plat::kRegBinary, bytes.data(), bytes.size());
            break;
        }
        case RegistryValue::kStringList:
            getDebugLog() << "Registry::WriteValue: unsupported registry type Reg_Multi_String" << std::endl;
            return false;
        default:
            getDebugLog() << "Registry::WriteValue: unsupported registry type " << value.kind << std::endl;
            return false;
    }
    // Only a failed regSetValue gets here; the unsupported kinds have returned above.
    if (!ok) {
        getDebugLog() << "Registry::WriteValue: RegSetValueEx returned with code " << plat::lastError() << std::endl;
        return false;
    }
    return true;
}

bool Registry::DeleteValue(const CStdString& root, const CStdString& path, const CStdString& name) {
    plat::RegKey key;
    // A missing key gives false without a log line, while a failed deletion in an opened key is
    // logged.
    if (!openKey(root, path, kKeyAllAccess, key)) return false;
    if (plat::regDeleteValue(key, name)) return true;
    getDebugLog() << "Registry::DeleteValue: RegDeleteValue returned error code" << plat::lastError() << std::endl;
    return false;
}

// Walks the path one component at a time, opening what exists and creating the rest, each below
// the key reached before. If a step fails, the keys created above it stay. With both flags set,
// inherit wins and everyoneFullAccess has no effect.
bool Registry::CreateKey(const CStdString& root, const CStdString& path, bool inherit, bool everyoneFullAccess) {
    plat::RegKey current;
    if (!getRootKey(root, current)) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('\\', start);
        CStdString component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A path ending in a backslash, such as "A\B\", leaves an empty component after B, and the
        // walk is then done.
        if (component.empty()) return true;
        plat::RegKey next;
        if (!plat::regOpenKey(current, component, kKeyRead, next)) {
            bool ok;
            if (inherit) {
                bool created = false;
                ok = plat::regCreateKey(current, component, next, &created);
                // Only a key made by this very call takes over its parent's access; one that
                // existed already keeps its own. If the copy fails, the new key is still used.
                if (ok && created) cloneKeyAccess(current, next);
            } else if (everyoneFullAccess && plat::regKeySecuritySupported()) {
                ok = plat::regCreateKey(current, component, next, nullptr, plat::kKeySecurityEveryoneFull);
            } else {
                // The 9x family keeps no key security: such a key is made plainly.
                if (everyoneFullAccess)
                    getDebugLog() << "Registry::CreateKey: Can't find ADVAPI32.dll on the system.  Can't create key "
                                     "with special permission. ";
                ok = plat::regCreateKey(current, component, next);
            }
            if (!ok) {
                getDebugLog() << "Registry::CreateKey: RegCreteKeyEx of " << component << " failed with code "
                              << plat::lastError() << std::endl;
                return false;
            }
        }
        current = next;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Copies the access rights of one key to another and returns 0 or an error code. The 9x family has
// no key security, so there is nothing to copy and the answer is 0.
std::uint32_t Registry::cloneKeyAccess(const plat::RegKey& source, const plat::RegKey& target) {
    if (OSInfo().Is9x()) return 0;
    std::uint32_t size = 0;
    // Called without a buffer to learn the size, so kErrorInsufficientBuffer is the expected
    // answer here; with any other the copy is given up.
    std::uint32_t code = plat::regGetKeySecurity(source, nullptr, &size) ? 0 : plat::lastError();
    if (code != plat::kErrorInsufficientBuffer) {
        getDebugLog() << "Registry::cloneKeyAccess: ruh roh, something went wrong; error " << code << std::endl;
        return code;
    }
    if (size == 0) {
        getDebugLog() << "Registry::cloneKeyAccess: size is an unbelievable value..." << std::endl;
        return plat::kErrorInvalidFunction;
    }
    std::string security(size, '\0');
    if (!plat::regGetKeySecurity(source, security.data(), &size)) {
        code = plat::lastError();
        getDebugLog() << "Registry::cloneKeyAccess: RegGetKeySecurity returned " << code << std::endl;
        return code;
    }
    // The second call may report fewer bytes than the buffer holds; only those are passed on.
    security.resize(size);
    if (!plat::regSetKeySecurity(target, security)) {
        code = plat::lastError();
        getDebugLog() << "Registry::cloneKeyAccess: RegSetKeySecurity returned " << code << std::endl;
        return code;
    }
    return 0;
}

// A key is empty when it has no subkeys and no values, or just its unnamed default value. The
// found flag lets a caller tell a missing key from one that is in use, as both return false.
bool Registry::isKeyEmpty(const CStdString& root, const CStdString& path, bool* found) {
    plat::RegKey key;
    plat::RegKeyInfo info;
    const bool opened = openKey(root, path, kKeyRead, key);
    if (found) *found = opened;
    if (!opened || !plat::regQueryInfoKey(key, info)) return false;
    if (info.subkeys != 0) return false;
    if (info.values == 0) return true;
    std::string name;
    // The default value is the one with an empty name, so a single named value makes the key count
    // as used.
    return info.values == 1 && plat::regEnumValue(key, 0, name) && name.empty();
}

// Returns true once at least one key was deleted, even if a parent then stays. With parents set,
// "A\B\C" is tried as "A\B\C", "A\B" and "A", up to the first that is not empty. An empty path is
// refused, as it would name the root itself.
bool Registry::DeleteEmptyKey(const CStdString& root, const CStdString& path, bool parents) {
    plat::RegKey base;
    if (!getRootKey(root, base) || path.empty()) return false;
    bool deleted = false;
    CStdString current = path;
    while (isKeyEmpty(root, current)) {
        if (!plat::regDeleteKey(base, current)) {
            getDebugLog() << "Registry::DeleteEmptyKey: RegDeleteKey returned " << plat::lastError() << std::endl;
            break;
        }
        deleted = true;
        if (!parents) break;
        std::size_t cut = current.rfind('\\');
        // Stops at the topmost component, so the shortened path never becomes empty and the root
        // is not touched.
        if (cut == std::string::npos || cut == 0) break;
        current = current.substr(0, cut);
    }
    return deleted;
}

// Deletes the subkeys first, then the key itself: with force whatever values it holds, without it
// only if isKeyEmpty agrees. The results for subkeys are not passed up; without force, a subkey
// that stays makes its parent non-empty, so the parent stays too. The path must not be empty,
// because its last character is read; the two public callers see to that.
bool Registry::cleanHelper(const CStdString& root, const CStdString& path, bool force) {
    plat::RegKey key;
    if (!openKey(root, path, kKeyAllAccess, key)) return false;
    plat::RegKeyInfo info;
    if (!plat::regQueryInfoKey(key, info)) {
        getDebugLog() << "Registry::cleanHelper: could not open " << root << "\\" << path << " (error "
                      << plat::lastError() << ")" << std::endl;
    } else {
        // From the last to the first, so deletions do not move the subkeys still to come.
        for (std::uint32_t i = info.subkeys; i-- > 0;) {
            std::string name;
            if (!plat::regEnumKey(key, i, name)) {
                getDebugLog() << "Registry::cleanHelper: could not enumerate on key " << root << "\\" << path
                              << " (error " << plat::lastError() << ")" << std::endl;
                // One failed enumeration ends the walk over the subkeys, but the key itself is
                // still tried below.
                break;
            }
            // A path given with a trailing backslash must not make the child's path "a\\b".
            cleanHelper(root, path.back() == '\\' ? path + name : path + "\\" + name, force);
        }
    }
    if (!force) return DeleteEmptyKey(root, path, false);
    plat::RegKey base;
    if (!getRootKey(root, base)) return false;
    if (plat::regDeleteKey(base, path)) return true;
    getDebugLog() << "Registry::cleanHelper: RegDeleteKey of " << root << "\\" << path << " failed (error "
                  << plat::lastError() << ")" << std::endl;
    return false;
}

// Removes only the empty branches of a tree. False may just mean that the top key is still in use,
// although empty subkeys below it have gone.
bool Registry::CleanKey(const CStdString& root, const CStdString& path) {
    if (namesWholeRoot(path)) {
        getDebugLog() << "Registry::CleanKey: refused to clean the whole root key " << root << std::endl;
        return false;
    }
    return cleanHelper(root, path, false);
}

bool Registry::DeleteKey(const CStdString& root, const CStdString& path) {
    if (namesWholeRoot(path)) {
        getDebugLog() << "Registry::DeleteKey: refused to delete the whole root key " << root << std::endl;
        return false;
    }
    // With force, keys go together with their values. The check above matters most here, since an
    // empty path would aim this at everything under the root.
    return cleanHelper(root, path, true);
}
