#pragma once
// Small system helpers several parts share: ANSI <-> UTF-16 conversions for the calls that
// take wide text, heap copies for C interfaces, the restart of Windows, the administrator
// test, and the hardware figures that built-in variables and requirement checks report.
//
// UTF-16 text is char16_t (Windows' 16-bit wide characters). Arrays returned by the new...
// functions belong to the caller, who frees them with delete[].

#include <cstdint>

#include "foundation/CStdStr.h"

char* newNarrowFromWide(const char16_t* text);
char16_t* newWideFromNarrow(const char* text);
char16_t* newWideFromString(const CStdString& text);
char* newCharsFromString(const CStdString& text);
CStdString stringFromWide(const char16_t* text);
CStdString stringFromChars(const char* text);

// Restarts Windows, forced; reports nothing.
void rebootSystem();
bool isAdmin();

// Total physical memory in MB, worked out once per process.
std::uint32_t getPhysicalMemoryMB();
// Free space on the folder's drive available to the caller, in MB; 0 when it cannot be read.
std::uint32_t getFreeDiskSpaceMB(const CStdString& folder);
// The processor clock in MHz; -1 while the management service cannot tell.
int getCpuSpeedMHz();
