#pragma once
// The machine's INF store: the Windows "inf" folder, where driver INF files are installed
// under the names "oem0.inf", "oem1.inf"... each with its precompiled ".pnf" beside it. An
// INF whose bytes equal those of an installed one is answered with the installed name
// instead of being copied again. The calls are those of the device-setup library
// ("setupapi.dll"), looked up by name (SystemLibrary.h).
//
// The ".pnf" files are of our own small format: they record where the INF came from, which
// is what Windows keeps them for.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum : std::uint32_t {
    kSpostPath = 1,
    kSpCopyNoOverwrite = 0x0008,
    kSuoiForceDelete = 0x0001,
};

// SetupCopyOEMInfA: the stored INF's full path in `destName` (at most 259 characters). An INF
// already in the store: with kSpCopyNoOverwrite false with 80 and the stored name, else true
// with the stored name. 2 for a missing source.
using SetupCopyOEMInfProc = bool (*)(const char* source, const char* mediaLocation, std::uint32_t mediaType,
                                     std::uint32_t copyStyle, std::string& destName);
bool setupCopyOEMInf(const char* source, const char* mediaLocation, std::uint32_t mediaType,
                     std::uint32_t copyStyle, std::string& destName);
// SetupUninstallOEMInfA: removes "oemN.inf" (a file name in the store) with its ".pnf"; 2
// when it is not there, 87 for a name that is no "oem*.inf", 0xE000023D while a device's
// driver uses it unless kSuoiForceDelete is given.
using SetupUninstallOEMInfProc = bool (*)(const char* infFileName, std::uint32_t flags, void* reserved);
bool setupUninstallOEMInf(const char* infFileName, std::uint32_t flags, void* reserved);

}  // namespace plat
