#pragma once
// The titles of the visible windows of running programs: for each running program whose
// executable name occurs anywhere in a text, the title of its first visible window that has
// one. The title list is process-wide and overwritten by every search; searches run on the
// thread that evaluates scripts, one at a time.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"

class WindowOP {
public:
    // Upper-cases the names text; returns a copy of the title list after the search.
    static std::vector<CStdString> GetAllWindowsVisible(CStdString& names);
    // The window callback: false once a title of the process was taken.
    static bool enumWindowsProc(std::uint32_t window, std::intptr_t processId);
};
