#pragma once
// REGEDIT4 text (".reg"), the way fixtures and the demo seed a machine's registry:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor]        a key (made with its parents)
//   @="default value"                           the unnamed value
//   "Text"="C:\\Path with \"quotes\""           REG_SZ; \\ and \" are escaped
//   "Number"=dword:0000002a                     REG_DWORD
//   "Data"=hex:01,02,ff                         REG_BINARY; long lines go on after ",\"
//   "Expand"=hex(2):25,00                       REG_EXPAND_SZ; hex(7) REG_MULTI_SZ; hex(N) any type
//   "Gone"=-                                    deletes the value
//   [-HKEY_CURRENT_USER\Software\Old]           deletes the key and its subtree
//   [\\PC1\HKEY_LOCAL_MACHINE\SOFTWARE]         a key of network computer PC1's registry
//
// Root names are the full ones or HKLM, HKCU, HKU, HKCR, HKCC; HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Lines starting with ";" are comments.

#include <filesystem>
#include <string>

#include "platform/Machine.h"

namespace plat {

// Imports into the machine's registry in one transaction: all of it, or nothing and the
// reason in `error` ("line N: ..."). Inside a transaction of the caller, the caller decides.
bool importRegText(Machine& machine, const std::string& text, std::string& error);
bool importRegFile(Machine& machine, const std::filesystem::path& hostFile, std::string& error);

// Exports a key with its subtree ("" = every registry the machine stores), CR LF line ends,
// subkeys by name, values in their order. False with `error` when the key does not exist.
bool exportRegText(Machine& machine, const std::string& key, std::string& out, std::string& error);

}  // namespace plat
