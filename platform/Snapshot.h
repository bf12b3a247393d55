#pragma once
// The whole machine as canonical text, so that "left as it was" is one diff: one line per
// item, each beginning with its area, in a fixed order that does not depend on the order in
// which things were made.
//
//   dir C:\WINDOWS attr=0x10
//   file C:\WINDOWS\win.ini size=120 crc32=1c291ca3 attr=0x20
//   link C:\x -> target
//   key HKEY_LOCAL_MACHINE\SOFTWARE\X security=inherited      (a remote computer: \\NAME\HKEY_...)
//   value HKEY_LOCAL_MACHINE\SOFTWARE\X [Name] type=1 data="text\x00"
//   settings name="admin" value="1"                            (every other table of the store)
//   journal kind="restart" text="reboot"                       (tables with a running id: in id order)
//
// Texts are printed as they are, with control bytes, bytes from 0x7F, '"' and a backslash
// followed by 'x' written as \xNN; the running ids of tables are left out (they count
// history, not state). Files are walked on every drive without following links.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Machine.h"

namespace plat {

// Appends the snapshot of the machine to out; false with a reason when a drive or the
// store cannot be read.
bool snapshotMachine(Machine& machine, std::string& out, std::string& error);

// Escapes a text as the snapshot prints it (see above), without the quotes.
std::string snapshotEscape(std::string_view text);

// `machine snapshot DIR`: the snapshot on standard output.
int snapshotVerb(Machine& machine, const std::vector<std::string>& args);

}  // namespace plat
