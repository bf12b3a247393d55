#pragma once
// The machine's registry, kept in the store: keys with typed values under the roots of a
// computer's registry ("" = this machine, else a network computer of Network.h). Key and
// value names compare ignoring ASCII case and keep the spelling they were created with.
// Subkeys enumerate by name ignoring case, values in the order they were first written.
//
// Failures return false and set the last error (Errors.h) as Windows would: 2 no such key or
// value, 5 access denied (writing through a read-only key, deleting a key that has subkeys),
// 53 unknown or unreachable computer, 87 bad root for a remote computer, 120 key security on
// the 9x family, 122 and 234 buffer too small (the two-call size protocol), 161 bad key path,
// 259 end of an enumeration, 1018 key deleted meanwhile. The machine setting
// "registry_delete_refusals" makes that many of the next key deletions fail with 5.
//
// Key paths are relative to an open key, components separated by "\"; one trailing "\" is
// allowed, a leading or doubled one is not.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_LOCAL_MACHINE" or "HKLM" (ignoring case) -> the root; false for anything else.
bool regRootFromName(const std::string& name, RegRoot& out);
// The full name, "HKEY_LOCAL_MACHINE". HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes.
const char* regRootName(RegRoot root);

enum RegAccess : std::uint32_t { kRegRead = 1, kRegWrite = 2, kRegAllAccess = 3 };

// An open key. It holds no host resource: copying or dropping it costs nothing.
struct RegKey {
    std::int64_t id = 0;
    std::uint32_t access = 0;
    bool valid() const { return id != 0; }
};

// Key security is recorded, not enforced: a tag per key.
inline constexpr const char* kKeySecurityInherited = "inherited";
inline constexpr const char* kKeySecurityEveryoneFull = "explicit:Everyone=KEY_ALL_ACCESS";

// RegConnectRegistry: a root of a computer's registry with full access. The local computer
// is "" or its own name; a remote one has only HKLM, HKU and HKCR.
bool regConnect(const std::string& computer, RegRoot root, RegKey& out);
// A predefined key of this computer (HKEY_CURRENT_USER...) for a program that only reads:
// looking makes nothing, so a root the machine holds no key under yet fails with 2, as a key
// that is not there.
bool regOpenPredefinedKey(RegRoot root, RegKey& out);

// The full path of an open key in its stored spelling, root included
// ("HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.txt"); the computer is not part of it.
bool regKeyPath(const RegKey& key, std::string& path);

// RegOpenKeyEx: "" opens the key itself again.
bool regOpenKey(const RegKey& key, const std::string& path, std::uint32_t access, RegKey& out);

// RegCreateKeyEx: opens the key, or creates it and every missing key on the way; new keys get
// `security` (null: inherited) on the last component and inherited security on the others.
// `created` tells whether the last component was made by this call.
bool regCreateKey(const RegKey& key, const std::string& path, RegKey& out, bool* created = nullptr,
                  const char* security = nullptr);

// RegDeleteKey: one key with its values. On the NT family a key with subkeys is refused (5);
// the 9x family deletes the whole tree. "" deletes the open key itself; a root is refused.
bool regDeleteKey(const RegKey& key, const std::string& path);
// Deletes a key with all its subkeys and values (.reg "[-key]" lines).
bool regDeleteTree(const RegKey& key, const std::string& path);
// Windows' own deletion of a key of this machine with its subtree (the service manager's of a
// deleted service's key): no program's hold on the key refuses it. True also when it is not there.
bool regRemoveSystemTree(RegRoot root, const std::string& path);

struct RegKeyInfo {
    std::uint32_t subkeys = 0;
    std::uint32_t maxSubkeyLength = 0;  // bytes, without the terminator
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLength = 0;
    std::uint32_t maxValueDataLength = 0;
};
bool regQueryInfoKey(const RegKey& key, RegKeyInfo& out);

// RegEnumKeyEx / RegEnumValue by index; 259 past the last one.
bool regEnumKey(const RegKey& key, std::uint32_t index, std::string& name);
bool regEnumValue(const RegKey& key, std::uint32_t index, std::string& name, std::uint32_t* type = nullptr,
                  std::vector<unsigned char>* data = nullptr);

// Everything at once, in enumeration order.
struct RegValueEntry {
    std::string name;
    std::uint32_t type = kRegNone;
    std::vector<unsigned char> data;
};
bool regListSubkeys(const RegKey& key, std::vector<std::string>& names);
bool regListValues(const RegKey& key, std::vector<RegValueEntry>& values);

// RegQueryValueEx with its size protocol: a null `data` only asks the size (into *size); a
// buffer smaller than the data fails with 234 and *size set to the size needed.
bool regQueryValue(const RegKey& key, const std::string& name, std::uint32_t* type, void* data,
                   std::uint32_t* size);
// The whole value in one call.
bool regGetValue(const RegKey& key, const std::string& name, std::uint32_t& type, std::vector<unsigned char>& data);

// RegSetValueEx: stores the bytes as given (strings bring their terminating NUL). Needs write access.
bool regSetValue(const RegKey& key, const std::string& name, std::uint32_t type, const void* data, std::size_t size);
bool regDeleteValue(const RegKey& key, const std::string& name);

// RegGetKeySecurity with its size protocol (122 and the size when the buffer is null or small);
// RegSetKeySecurity needs write access. Both fail with 120 on the 9x family.
bool regGetKeySecurity(const RegKey& key, char* buffer, std::uint32_t* size);
bool regSetKeySecurity(const RegKey& key, const std::string& security);
// False on the 9x family, which keeps no key security.
bool regKeySecuritySupported();

}  // namespace plat
