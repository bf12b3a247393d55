#pragma once
// Registry access by root name and key path, on the local computer or a remote one.
// A plain object made on the stack; every failure is logged and reported as false or an
// empty result. Root names: "HKLM", "HKU", "HKCU", "HKCR" (which is HKLM "Software\Classes")
// and "HKCC", ignoring case; a remote computer has only HKLM, HKU and HKCR.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/Registry.h"

// A typed registry value.
struct RegistryValue {
    enum Kind : std::int32_t {
        kNone = 0,        // unsupported
        kNumber = 1,      // REG_DWORD
        kText = 2,        // REG_SZ
        kExpandText = 3,  // REG_EXPAND_SZ, not expanded
        kBinary = 4,      // REG_BINARY given as hexadecimal text; written only
        kStringList = 5,  // REG_MULTI_SZ; read only
    };

    std::int32_t kind = kNone;
    std::uint32_t number = 0;
    CStdString text;
    std::vector<CStdString> list;
};

class Registry {
public:
    Registry();
    explicit Registry(const char* computer);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // A different name (ignoring case) drops the root handles; the local computer's are ready at once.
    void setComputerName(const char* name);

    // The handle for a root name; false when there is none.
    bool getRootKey(const CStdString& root, plat::RegKey& out);
    bool openKey(const CStdString& root, const CStdString& path, std::uint32_t access, plat::RegKey& out);

    bool KeyExists(const CStdString& root, const CStdString& path);
    // True when the value exists with at least one byte of data.
    bool ValueExists(const CStdString& root, const CStdString& path, const CStdString& name);
    bool ReadValue(const CStdString& root, const CStdString& path, const CStdString& name,
                   RegistryValue& value);
    // A number as "%d", texts as stored, a string list as "|a|b"; "" when it cannot be read.
    CStdString ReadString(const CStdString& root, const CStdString& path, const CStdString& name);
    // The key must exist.
    bool WriteValue(const CStdString& root, const CStdString& path, const CStdString& name,
                    const RegistryValue& value);
    bool DeleteValue(const CStdString& root, const CStdString& path, const CStdString& name);

    // Makes every key along the path. With `inherit`, each new key gets a copy of its
    // parent's access list. Without it, a new key inherits its security, unless the caller
    // asks for an access list that gives everyone full access (`everyoneFullAccess`).
    bool CreateKey(const CStdString& root, const CStdString& path, bool inherit = true,
                   bool everyoneFullAccess = false);
    // Copies the source key's access list to the target; a Windows error number, 0 on success.
    std::uint32_t cloneKeyAccess(const plat::RegKey& source, const plat::RegKey& target);

    // No subkeys, and no values but perhaps the unnamed default one. `found`, when given, says
    // whether the key could be opened.
    bool isKeyEmpty(const CStdString& root, const CStdString& path, bool* found = nullptr);
    // Deletes the key while it is empty, with `parents` also each parent that becomes empty;
    // true when at least one key went.
    bool DeleteEmptyKey(const CStdString& root, const CStdString& path, bool parents);
    // Removes the empty subkeys bottom up, then the key itself when it is empty.
    bool CleanKey(const CStdString& root, const CStdString& path);
    // Deletes the key with all its subkeys and values.
    bool DeleteKey(const CStdString& root, const CStdString& path);

private:
    bool cleanHelper(const CStdString& root, const CStdString& path, bool force);
    bool connect(plat::RegRoot root, plat::RegKey& slot);
    void closeRoots();

    CStdString computer_;
    plat::RegKey hklm_;
    plat::RegKey hku_;
    plat::RegKey hkcr_;
};
