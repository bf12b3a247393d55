#pragma once
// The one guard of every folder wipe. Kept are drive and share roots; the Windows and system
// folders and their own sub-folders that Windows and other products need (the INF store,
// fonts, the spooler's and the printer drivers' folders, the driver store and cache, ...);
// Program Files and Common Files; the temporary folder; every shell folder; the all-users
// profile, the profiles' folder and each profile; and every folder that holds one of these.
// A product's own folders and files below them stay deletable.
//
// - The kept folders are taken once, when the program starts (takeAtStart, else the first
//   wipe): a registry or environment value changed later in the run never moves them.
// - Paths compare as Windows compares them: "." and ".." resolved, trailing dots and blanks
//   dropped, case ignored; and by the places they lead to, so a drive letter mapped onto a
//   kept folder (as "subst" makes one) reaches no more than the folder's own path.
// - A path or mask with a control character is refused: the file calls would cut it there.
// - In a kept folder no mask is narrow enough by its spelling ("*e*", "q*.dll" reach Windows'
//   programs and other products' files as surely as "*.*"): what a wildcard matches there is
//   judged file by file, by what the uninstall log records (engine/OwnFiles.h).

#include <string>
#include <vector>

#include "foundation/CStdStr.h"

class KeptFolders {
public:
    enum Reason {
        kNotKept = 0,
        kRoot,              // a drive or share root, or no folder at all
        kNeeded,            // a folder Windows, other products or the users need, or one holding such
        kControlCharacter,  // a path with a control character
    };

    // The folders as this process took them at its start (taken now when it has not yet).
    KeptFolders();

    // Takes the machine's kept folders for the rest of the process; a program's entry calls
    // it first thing, before anything it runs can change the values they come from. Later
    // calls keep what the first took.
    static void takeAtStart();

    // Why the folder (a full path, with or without a trailing separator) is kept.
    Reason reasonFor(const CStdString& folder) const;
    bool keeps(const CStdString& folder) const { return reasonFor(folder) != kNotKept; }
    // Why the files a wildcard mask ("C:\\Folder\\demo*.dll") matches may not simply all be
    // deleted: the reason its folder is kept (each match is then judged on its own); kNotKept
    // when every match may go.
    Reason reasonForMask(const CStdString& mask) const;

    // The words a refusal line gives for the reason, in parentheses.
    static const char* explain(Reason reason);

private:
    struct Taken {};
    explicit KeptFolders(Taken);

    // A kept folder: its normalised path, without a trailing separator, and the host place
    // it leads to (empty when it leads nowhere).
    struct Place {
        std::string path;
        std::string host;
    };
    static Place placeOf(const std::string& full);

    std::vector<Place> folders_;
    Place profiles_;  // the folder that holds every user's profile
};

// The full form of a folder as Windows compares it: "." and ".." resolved, trailing dots and
// blanks of names dropped, no trailing separator but a drive root's; empty when Windows
// would refuse the path.
std::string normalFolderPath(const std::string& folder);

// A wildcard pattern made only of "*", "?" and "." names no file of its own: in a kept
// folder it would take every file (or every file of a length), never only a product's.
bool matchesAnyFile(const CStdString& pattern);

// Whether two paths name the same place, as the folder guard compares them: the same normalised
// path ignoring case, or the same place on the machine (a drive letter mapped onto a folder).
bool isSamePlace(const CStdString& a, const CStdString& b);

// Whether two normalised paths name the same file: the same name, ignoring case, in the same
// place. Another name is another file: only a folder can be reached through a mapped drive's
// other name, and short 8.3 names are not modelled.
bool isSameFile(const std::string& place, const std::string& other);

// The text holds a control character (a byte below 0x20, a NUL among them, or DEL), which no path
// or mask may hold.
bool hasControlCharacter(const CStdString& text);

// The text for a log line, each control character shown as "?".
std::string printablePath(const CStdString& text);
