#pragma once
// The product description "product.ini": read once at start-up into one process-wide INI
// model and never written. Free readers return single keys or whole sections of it; a
// missing section or key is reported only by a false result (out values stay untouched).

#include <map>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"
#include "foundation/OSInfo.h"

// The process-wide description (empty until loadProductIni).
IniFile& productIni();
bool loadProductIni(const CStdStr<char>& path);

bool getProductKey(CStdStr<char>& value);
bool getOEMDisplay(CStdStr<char>& value);
bool getLogName(CStdStr<char>& value);
bool getProductValue(const CStdStr<char>& section, const CStdStr<char>& key, CStdStr<char>& value);
// The driver folder for a Windows: "DriverDir9X", "DriverDirX64", "DriverDirNT",
// "DriverDirXP" (XP, when present) or "DriverDir2K", as written.
bool getDriverDirFor(CStdStr<char>& folder, const OSInfo& os);
bool getDriverDir(CStdStr<char>& folder);
// "Platform" cut at every ',' as written (no trimming).
bool getPlatformList(std::vector<CStdStr<char>>& out);
// The pairs of "ARP_INFORMATION", values trimmed and their text keys replaced; false when
// the section is missing or empty.
bool readArpInformation(std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>& values);
// The pairs of "SYSTEM_REQUIREMENT", values resolved; always true.
bool readSystemRequirements(std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>& values);
// Appends "name=value" for every pair of "Variables".
bool getProductVariables(std::vector<CStdStr<char>>& list);
