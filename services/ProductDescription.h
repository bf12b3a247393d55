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
bool loadProductIni(const CStdString& path);

bool getProductKey(CStdString& value);
bool getOEMDisplay(CStdString& value);
bool getLogName(CStdString& value);
bool getProductValue(const CStdString& section, const CStdString& key, CStdString& value);
// The driver folder for a Windows: "DriverDir9X", "DriverDirX64", "DriverDirNT",
// "DriverDirXP" (XP, when present) or "DriverDir2K", as written.
bool getDriverDirFor(CStdString& folder, const OSInfo& os);
bool getDriverDir(CStdString& folder);
// "Platform" cut at every ',' as written (no trimming).
bool getPlatformList(std::vector<CStdString>& out);
// The pairs of "ARP_INFORMATION", values trimmed and their text keys replaced; false when
// the section is missing or empty.
bool readArpInformation(std::map<CStdString, CStdString, NoCaseKeyOrder>& values);
// The pairs of "SYSTEM_REQUIREMENT", values resolved; always true.
bool readSystemRequirements(std::map<CStdString, CStdString, NoCaseKeyOrder>& values);
// Appends "name=value" for every pair of "Variables".
bool getProductVariables(std::vector<CStdString>& list);
