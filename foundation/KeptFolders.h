#pragma once
// The one guard of every folder wipe. Kept are drive and share roots; the Windows and system
// folders and their own sub-folders that Windows and other products need (the INF store,
// fonts, the spooler's and the printer drivers' folders, the driver store and cache, ...);
// Program Files and Common Files; the temporary folder; every shell folder; the all-users
// profile, the profiles' folder and each profile; and every folder that holds one of these.
// Below the Windows folder every folder is kept, not only those named (Windows' own sub-folders
// are more than any list knows), but for the users' folders that lie there on some families (a
// Start menu's groups, a program's application data) and the temporary folder. Such an
// exception never opens Windows' own: it is never the Windows or system folder, one that holds
// either or another kept folder, nor anything in the system folder or Windows' own sub-folders;
// it comes only from the logged-on user's and All Users' own shell folders, never from the
// system account's profile or a value naming a folder of Windows. A product's own folders and
// files below the others stay deletable.
//
// - The kept folders are taken once, when the program starts (takeAtStart, else the first
//   wipe): a registry or environment value changed later in the run never moves them.
// - Paths compare as Windows compares them: "." and ".." resolved, trailing dots and blanks
//   dropped, case ignored, "\\?\" read as the path it prefixes; and by the places they lead
//   to, so a drive letter mapped onto a kept folder (as "subst" makes one) reaches no more than
//   the folder's own path.
// - A path or mask with a control character is refused: the file calls would cut it there.
// - In a kept folder no mask is narrow enough by its spelling ("*e*", "q*.dll" reach Windows'
//   programs and other products' files as surely as "*.*"): what a wildcard matches there is
//   judged file by file, by what the uninstall log records (engine/OwnFiles.h).

#include <memory>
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
    Reason reasonFor(const CStdString& folder) const { return reasonOf(folder, true); }
    bool keeps(const CStdString& folder) const { return reasonFor(folder) != kNotKept; }
    // Why the path of a file to delete is kept: it is a root or one of the folders named above
    // (or holds one). A file below the Windows folder is not kept for lying there: who may
    // delete it is judged by what records it (engine/OwnFiles.h).
    Reason reasonForFile(const CStdString& file) const { return reasonOf(file, false); }
    // Why the files a wildcard mask ("C:\\Folder\\demo*.dll") matches may not simply all be
    // deleted: the reason its folder is kept (each match is then judged on its own); kNotKept
    // when every match may go.
    Reason reasonForMask(const CStdString& mask) const;

    // The words a refusal line gives for the reason, in parentheses.
    static const char* explain(Reason reason);

private:
    struct Taken {};
    Reason reasonOf(const CStdString& path, bool belowWindows) const;
    explicit KeptFolders(Taken);

    // A kept folder: its normalised path, without a trailing separator, and the host place
    // it leads to (empty when it leads nowhere).
    struct Place {
        std::string path;
        std::string host;
    };
    static Place placeOf(const std::string& full);

    // The folders taken at the start, which an object made by the public constructor reads.
    std::shared_ptr<const KeptFolders> taken_;
    std::vector<Place> folders_;
    Place profiles_;            // the folder that holds every user's profile
    Place windows_;             // everything below it is kept...
    std::vector<Place> users_;  // ...but what lies below these users' folders
};

// The full form of a folder as Windows compares it: "\\?\" (and "\\?\UNC\") read as the
// path it prefixes, "." and ".." resolved, trailing dots and blanks of names dropped, no
// trailing separator but a drive root's; empty when Windows would refuse the path.
std::string normalFolderPath(const std::string& folder);

// The place a path names, as one text: equal texts for every spelling of one place (case, "/",
// ".", "..", trailing dots and blanks, "\\?\", a drive letter or share mapped onto a folder),
// so records can be indexed by it. Each root is asked of the machine once per object; below
// the root only texts are compared (short 8.3 names are not modelled). Names are parted by "/".
class PlaceKeys {
public:
    // Empty when the path names no place (a control character, a path Windows refuses).
    std::string key(const CStdString& path);
    // The key of the folder that holds the place; empty for a root.
    static std::string parentKey(const std::string& key);

private:
    std::string rootKey(const std::string& root);
    std::vector<std::pair<std::string, std::string>> roots_;  // lower-case root, its key
};

// Whether two paths name the same place (PlaceKeys): the one comparison of paths and records.
bool isSamePlace(const CStdString& a, const CStdString& b);

// The path holds a wildcard ("*" or "?") outside a "\\\\?\\" prefix: it names no one file.
bool hasWildcard(const CStdString& path);

// The text holds a control character (a byte below 0x20, a NUL among them, or DEL), which no path
// or mask may hold.
bool hasControlCharacter(const CStdString& text);

// The text for a log line, each control character shown as "?".
std::string printablePath(const CStdString& text);
