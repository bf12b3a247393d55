#pragma once
// The one guard of every folder wipe. Kept are drive and share roots; the Windows and system
// folders and their own sub-folders that Windows and other products need (the INF store,
// fonts, the spooler's and the printer drivers' folders, the driver store and cache, ...);
// Program Files and Common Files; the temporary folder; every shell folder; the all-users
// profile, the profiles' folder and each profile; and every folder that holds one of these.
// A product's own folders and files below them stay deletable. Paths compare as Windows
// compares them: "." and ".." resolved, trailing dots and blanks dropped, case ignored.

#include <string>
#include <vector>

#include "foundation/CStdStr.h"

class KeptFolders {
public:
    enum Reason {
        kNotKept = 0,
        kRoot,    // a drive or share root, or no folder at all
        kNeeded,  // a folder Windows, other products or the users need, or one holding such
    };

    // The machine's folders as they are now; hold one object for a walk over many folders.
    KeptFolders();

    // Why the folder (a full path, with or without a trailing separator) is kept.
    Reason reasonFor(const CStdString& folder) const;
    bool keeps(const CStdString& folder) const { return reasonFor(folder) != kNotKept; }

    // The words a refusal line gives for the reason, in parentheses.
    static const char* explain(Reason reason);

private:
    std::vector<std::string> folders_;  // normalised, without a trailing separator
    std::string profiles_;              // the folder that holds every user's profile
};

// The full form of a folder as Windows compares it: "." and ".." resolved, trailing dots and
// blanks of names dropped, no trailing separator but a drive root's; empty when Windows
// would refuse the path.
std::string normalFolderPath(const std::string& folder);

// A wildcard pattern made only of "*", "?" and "." names no file of its own: in a kept
// folder it would take every file (or every file of a length), never only a product's.
bool matchesAnyFile(const CStdString& pattern);
