/*
 * Works out the Windows version from registry values and turns it into a type, a service pack
 * number and a 64-bit flag. The 9x version value is tried first, and the NT key is read when that
 * value is empty. Default construction repeats the detection each time, while construction from a
 * type number skips the registry. GetOsTags then builds its labels from these stored results
 * alone.
 */
#include "foundation/OSInfo.h"

#include <cstdlib>
#include <cstring>

#include "foundation/DebugLog.h"
#include "foundation/Registry.h"
#include "foundation/StringTokenizer.h"
#include "platform/System.h"

namespace {

const char* const kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const kNtKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// "4.10.2222" -> 4 and 10; a missing part is 0.
void splitVersion(const CStdString& text, int& major, int& minor) {
    StringTokenizer tokens(text, '.', 0);
    CStdString token;
    major = tokens.nextToken(token) ? std::atoi(token.c_str()) : 0;
    minor = tokens.nextToken(token) ? std::atoi(token.c_str()) : 0;
}

}  // namespace

bool isWow64Process() { return plat::isWow64Process(); }

OSInfo::OSInfo() { initialize(); }

OSInfo::OSInfo(int type) : type_(type) {}

// The type stays kUnknown when no branch recognises the version, but the numbers read are still
// stored at the end. With no version at all they are 0.
void OSInfo::initialize() {
    Registry registry;
    type_ = kUnknown;
    int major = 0, minor = 0;
    CStdString version = registry.ReadString("HKLM", kWindowsKey, "VersionNumber");
    if (!version.empty()) {
        splitVersion(version, major, minor);
        if (major != 4) {
            // The 9x family has major version 4 throughout, so the minor number alone tells its
            // members apart below.
            getDebugLog() << "OSInfo::initialize: invalid 9X version (major: " << major << ", minor: " << minor << ")"
                          << std::endl;
        } else if (minor >= 90) {
            type_ = kWinME;
        } else if (minor < 10) {
            type_ = kWin95;
        } else {
            // Minor versions 10 to 89 end up here: "4.10.2222" gives 10. The second edition shares
            // that number and is told apart by its sub-version, trimmed first so that " A "
            // matches too.
            type_ = kWin98;
            CStdString sub = registry.ReadString("HKLM", kWindowsKey, "SubVersionNumber");
            sub.TrimLeft();
            sub.TrimRight();
            if (sub.EqualsNoCase("A")) type_ = kWin98SE;
        }
    } else {
        version = registry.ReadString("HKLM", kNtKey, "CurrentVersion");
        // Stays true even when no version was found; a major version other than 4, 5 or 6 turns it
        // off.
        bool readServicePack = true;
        if (version.empty()) {
            getDebugLog() << "OSInfo::initialize: could not locate version info in the registry!" << std::endl;
        } else {
            splitVersion(version, major, minor);
            if (major == 4) {
                type_ = kWinNT4;
            } else if (major == 5) {
                if (minor == 0) {
                    type_ = kWin2000;
                } else if (minor == 1) {
                    type_ = kWinXP;
                } else if (minor == 2) {
                    // Windows Server 2003 and the 64-bit edition of XP both report 5.2, so the
                    // product name has to decide.
                    CStdString product = registry.ReadString("HKLM", kNtKey, "ProductName");
                    type_ = product.find("2003") != std::string::npos ? kWin2003 : kWinXP;
                }
            } else if (major == 6) {
                // The minor version is not looked at, so "6.1" gets this type as well.
                type_ = kWinVista;
            } else {
                getDebugLog() << "OSInfo::initialize: invalid NT version (major: " << major << ", minor " << minor
                              << ")" << std::endl;
                readServicePack = false;
            }
            // The WOW64 layer came after NT 4, so the question is not asked there and the flag
            // stays false.
            if (major == 5 || major == 6) is64_ = isWow64Process();
        }
        if (readServicePack) {
            // "Service Pack 2" -> 2: the number after the last blank, before any ",".
            CStdString csd = registry.ReadString("HKLM", kNtKey, "CSDVersion");
            if (!csd.empty()) {
                // The comma part has to go before the last blank is sought: "Service Pack 2, v.1"
                // would otherwise yield "v.1", which atoi reads as 0. Without a comma, find gives
                // npos and the whole text is kept.
                csd = csd.substr(0, csd.find(','));
                std::size_t blank = csd.rfind(' ');
                CStdString number = blank == std::string::npos ? csd : csd.substr(blank + 1);
                servicePack_ = static_cast<std::uint32_t>(std::atoi(number.c_str()));
            }
        }
    }
    major_ = static_cast<std::uint32_t>(major);
    minor_ = static_cast<std::uint32_t>(minor);
}

// Tags are appended, so whatever the caller already holds stays in front. XP with service pack 2,
// not 64-bit, gives XP, NT_XP, 2K_XP, NT_VISTA, 2K_VISTA, X86, XPX86 and XPSP2.
void OSInfo::GetOsTags(std::vector<CStdString>& tags) const {
    // Stays empty for the 9x types and an unknown one, whose last tag is then a plain "NOSP" or
    // "SP" with the number.
    const char* base = "";
    switch (type_) {
        case kWin95: tags.insert(tags.end(), {"95", "9X", "X86"}); break;
        case kWin98: tags.insert(tags.end(), {"98", "9X", "X86"}); break;
        case kWin98SE: tags.insert(tags.end(), {"98", "98SE", "9X", "X86"}); break;
        case kWinME: tags.insert(tags.end(), {"ME", "9X", "X86"}); break;
        case kWinNT4:
            tags.insert(tags.end(), {"NT", "NT_XP", "NT_VISTA", "X86"});
            base = "NT";
            break;
        case kWin2000:
            // "2K" is also given to Server 2003; an entry meant for Windows 2000 alone needs
            // "2K_ONLY". The tags ending in "_XP" stop before Vista, those ending in "_VISTA"
            // include it.
            tags.insert(tags.end(), {"2K", "2K_ONLY", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86"});
            base = "2K";
            break;
        case kWin2003:
            tags.insert(tags.end(), {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA"});
            if (is64_) {
                tags.insert(tags.end(), {"X64", "2K3X64"});
            } else {
                tags.emplace_back("X86");
            }
            base = "2K3";
            break;
        case kWinXP:
            tags.insert(tags.end(), {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA"});
            if (is64_) {
                tags.insert(tags.end(), {"X64", "XPX64"});
            } else {
                tags.insert(tags.end(), {"X86", "XPX86"});
            }
            base = "XP";
            break;
        // Reached just through the constructor that takes a type, since detection reports 64-bit
        // systems through is64_.
        case kWin64:
            tags.emplace_back("X64");
            base = "X64";
            break;
        case kWinVista:
            tags.insert(tags.end(), {"VISTA", "NT_VISTA", "2K_VISTA"});
            if (is64_) {
                tags.insert(tags.end(), {"VISTA64", "X64"});
            } else {
                tags.emplace_back("X86");
            }
            base = "VISTA";
            break;
        default: break;
    }
    CStdString sp;
    if (servicePack_ != 0) {
        sp.Format("%sSP%d", base, static_cast<int>(servicePack_));
    } else {
        sp.Format("%sNOSP", base);
    }
    tags.push_back(sp);
}
