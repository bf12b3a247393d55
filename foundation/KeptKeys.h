#pragma once
// Registry places compared as places, and the keys Windows keeps as it keeps its folder.
//
// A place is one text for every spelling of one key or value: the root by what it stands for
// ("HKEY_LOCAL_MACHINE" is "HKLM", "HKCR" is HKLM's "SOFTWARE\Classes"), case folded, empty
// names (doubled, leading and trailing backslashes) dropped. A value's place is its key's with
// the value name folded behind a separator no key name holds.
//
// Windows' keys: everything but a vendor's own key below HKLM "SOFTWARE" and HKCU "Software"
// (and HKLM "SOFTWARE\Wow6432Node", the same keys for 32-bit programs). The roots themselves,
// "SYSTEM", "HARDWARE", "SAM", "SECURITY", "SOFTWARE" itself with Windows' own keys below it
// ("Microsoft", "Classes", "Policies", ...), every key of HKU and HKCC, and HKCU's "Control
// Panel", "Environment", "Printers" and the like are Windows'. There a removal takes only what
// the uninstall log records as the product's own, and never a whole key.

#include <string>

#include "foundation/CStdStr.h"

// The place of a key; empty for a root name the registry does not know.
std::string registryKeyPlace(const CStdString& root, const CStdString& key);
// The place of a value of a key (an empty name: the key's default value).
std::string registryValuePlace(const CStdString& root, const CStdString& key, const CStdString& value);
// The place of a registry record of the uninstall log, "root,key,value" (as the registry actions
// write it): a key's when `keyRecord`, else its value's.
std::string registryRecordPlace(const CStdString& entry, bool keyRecord);
// The key that holds the place: a value's key, a key's parent; empty for a root.
std::string registryParentPlace(const std::string& place);
// Whether the place (a key's or a value's) lies in Windows' keys.
bool isWindowsKey(const std::string& place);
