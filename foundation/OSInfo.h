#pragma once
// Which Windows the program runs on: a small type number with predicates, the version
// numbers, the service pack and the 64-bit flag, and the OS tags product files label their
// entries with ("XP", "2K3", "VISTA64", ...). A plain value made on the stack.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"

class OSInfo {
public:
    enum Type : std::int32_t {
        kUnknown = -1,
        kWin95 = 0,
        kWin98 = 1,
        kWin98SE = 2,
        kWinME = 3,
        kWinNT4 = 4,
        kWin2000 = 5,
        kWin2003 = 6,
        kWinXP = 7,
        kWin64 = 8,  // any 64-bit Windows; never detected, only asked about
        kWinVista = 9,
    };

    // Detects the running system from the registry.
    OSInfo();
    // What the given type would be: no service pack, versions 0, not 64-bit.
    explicit OSInfo(int type);

    int GetType() const { return type_; }
    bool Is9x() const { return type_ >= kWin95 && type_ <= kWinME; }
    bool IsNT() const { return (type_ >= kWinNT4 && type_ <= kWinXP) || type_ == kWinVista; }
    bool Is2000OrLater() const { return (type_ >= kWin2000 && type_ <= kWinXP) || type_ == kWinVista; }
    bool IsXPOrLater() const { return type_ == kWin2003 || type_ == kWinXP || type_ == kWinVista; }
    bool IsVista() const { return type_ == kWinVista; }
    bool Is64Bit() const { return type_ == kWin64 || is64_; }
    std::uint32_t GetMajorVersion() const { return major_; }
    std::uint32_t GetMinorVersion() const { return minor_; }

    // Appends the tags of the type, then the service-pack tag ("XPSP2", "2KNOSP", "NOSP").
    void GetOsTags(std::vector<CStdString>& tags) const;

private:
    void initialize();

    std::int32_t type_ = kUnknown;
    std::uint32_t servicePack_ = 0;
    std::uint32_t major_ = 0;
    std::uint32_t minor_ = 0;
    bool is64_ = false;
};

// True when this (32-bit) process runs under the 32-bit layer of a 64-bit Windows.
bool isWow64Process();
