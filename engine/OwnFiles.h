#pragma once
// Which files a removal may delete. In the folders Windows and other products need
// (foundation/KeptFolders.h): only those the uninstall log records as the product's own,
// recorded by a component of the product and by no other component of any product. Anywhere
// else: every file but those another product's records name, or that lie in a folder another
// product's records name (a package's caches and the files its program wrote stay deletable).
// Every deletion that takes files it did not name one by one (a wildcard or a folder wipe of a
// file action or a script, the removal of logged items) asks here. Records are compared by the
// places they name (PlaceKeys: case, ".", "..", "/", trailing dots and blanks, "\\?\", a drive
// letter mapped onto a folder), so another spelling of another product's record still counts;
// a record with a wildcard names no file.
//
// The uninstall log's own file is never a file action's to delete, replace or move, whatever
// records it.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/KeptFolders.h"
#include "services/UninstallLog.h"

class OwnFiles {
public:
    enum Verdict {
        kMayGo = 0,
        kTheLog,  // the uninstall log itself
        kNotOwn,  // in a kept folder, and not the product's own
    };

    // Judged by the log the engine's actions use now: a run's own while it names one (Scope),
    // else the process-wide log with its current component, or the log's file as it is now
    // when that was not loaded.
    OwnFiles();
    // Judged by `log`: the files of `component`, or of any component of the log's owner when
    // the component is empty.
    OwnFiles(const UninstallLog& log, const CStdString& component);
    ~OwnFiles();
    OwnFiles(const OwnFiles&) = delete;
    OwnFiles& operator=(const OwnFiles&) = delete;

    // With `strict` the file is judged as in a kept folder wherever it lies (a wipe of a kept
    // folder judges its whole tree so).
    Verdict judge(const CStdString& file, bool strict = false);
    bool mayDelete(const CStdString& file) { return judge(file) == kMayGo; }
    // Names a file or folder that is to be judged: the log is walked once for every name given
    // before the first judgement that needs the walk (a judgement of a name not given walks it
    // again).
    void expect(const CStdString& file);
    // Whether a wipe may take the folder (a full path) whole: kNotOwn when another product's
    // records name it, a folder holding it or anything in it on the disk now; kTheLog when it
    // holds the uninstall log.
    Verdict judgeFolder(const CStdString& folder);
    // A folder wipe of a file action or a script, after the caller refused what the folder guard
    // keeps: in such a folder (not a root) the files of its tree that are the product's own go,
    // and no folder. Any other folder goes whole unless judgeFolder says otherwise, with one line
    // that starts with `who`. True when the folder went.
    bool wipe(const CStdString& folder, const char* who);

    // Names the log (and the component whose actions run) that file actions judge by while it
    // lives: the engine library's removal works on a log object of its own.
    class Scope {
    public:
        Scope(const UninstallLog& log, const CStdString& component);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class OwnFiles;
        const UninstallLog& log_;
        CStdString component_;
        const Scope* previous_;
    };

private:
    using Sections = std::vector<CStdString>;

    KeptFolders::Reason folderReason(const std::string& place);
    void useLog();
    void scan();
    // The sections that record the place (a key); each once.
    Sections holdersOf(const std::string& key);
    // Another product's records name the place or a folder holding it.
    bool namedByOthers(const std::string& key);
    bool isOwnSection(const CStdString& section);
    bool isOthersSection(const CStdString& section);

    std::unique_ptr<UninstallLog> read_;  // the file's content, when no loaded log was at hand
    const UninstallLog* log_ = nullptr;   // set once the log is first walked
    CStdString component_;
    PlaceKeys keys_;
    std::string logKey_;
    KeptFolders kept_;
    // File names (lower case) to look for at the next walk, and those looked for already.
    std::unordered_set<std::string> wanted_, scanned_;
    bool walked_ = false;
    // By place: the sections of every "_Files" section's records of the names looked for, and
    // of every folder record.
    std::unordered_map<std::string, Sections> records_, folderRecords_;
    std::unordered_map<std::string, KeptFolders::Reason> folders_;        // by normalised folder, lower case
    std::unordered_map<std::string, bool> ownSections_, othersSections_;  // by section name, lower case
};
