#pragma once
// Which files in the folders Windows and other products need (foundation/KeptFolders.h) a
// removal may delete: only those the uninstall log records as the product's own, recorded by a
// component of the product and by no other component of any product. Every deletion that takes
// files it did not name one by one (a wildcard of a file action, the removal of logged items)
// asks here. Records are compared by the places they name (case, ".", "..", "/", trailing dots
// and blanks, a drive letter mapped onto a folder), so another spelling of another product's
// record still counts; a record with a wildcard names no file.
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

    // Outside kept folders every file but the log may go.
    Verdict judge(const CStdString& file);
    bool mayDelete(const CStdString& file) { return judge(file) == kMayGo; }
    // Names a file that is to be judged: the log is walked once for every file named before
    // the first judgement that needs the walk (a judgement of a file not named walks it again).
    void expect(const CStdString& file);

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
    struct Record {
        std::string place;  // normalised
        CStdString section;
    };

    KeptFolders::Reason folderReason(const std::string& place);
    bool isLogFile(const std::string& place);
    void useLog();
    void scan();
    std::vector<CStdString> holdersOf(const std::string& place);
    bool isOwnSection(const CStdString& section);

    std::unique_ptr<UninstallLog> read_;  // the file's content, when no loaded log was at hand
    const UninstallLog* log_ = nullptr;   // set once the log is first walked
    CStdString component_;
    std::string logPath_;
    KeptFolders kept_;
    // File names (lower case) to look for at the next walk, and those looked for already.
    std::unordered_set<std::string> wanted_, scanned_;
    // By file name (lower case): the records of those names in every "_Files" section.
    std::unordered_map<std::string, std::vector<Record>> records_;
    std::unordered_map<std::string, KeptFolders::Reason> folders_;  // by normalised folder, lower case
    std::unordered_map<std::string, bool> ownSections_;             // by section name, lower case
};
