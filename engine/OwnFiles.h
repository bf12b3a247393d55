#pragma once
// The one judge of what a removal may take, whoever removes (the removal of logged items, the
// file, registry and shortcut actions, the script's commands, the restart batch), over every
// family of records of every product sharing the uninstall log: files and folders ("_Files"),
// links and link folders ("_Start"), registry values and keys ("_Reg").
//
// - Paths. In the folders Windows and other products need (foundation/KeptFolders.h) only what
//   the log records as the product's own goes: recorded by a component of the product and by
//   no other component of any product. So it is in a folder another product's records name:
//   what lies in it is that product's (its program's files, caches and folders) but what the
//   log records as the product's own. Anywhere else everything goes but what another product's
//   records name, or a folder that holds something they name.
// - The registry. Windows' keys (foundation/KeptKeys.h) are kept as the Windows folder is:
//   there only the values the log records as the product's own go, never a whole key.
//   Anywhere, no key or value another product's records name, nor a key that holds one, and in
//   a key they name only the product's own records. The environment's variables are the
//   programs' own: any may go but those Windows sets itself and those of other products.
// - Records compare as places (PlaceKeys; registry places), so another spelling of another
//   product's record still counts; a record with a wildcard names no file. The log keeps the
//   places its records name (UninstallLog::othersName), so a judgement is a look-up.
//
// The uninstall log's own file is never a file action's to delete, replace or move, whatever
// records it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/KeptFolders.h"
#include "foundation/PathObject.h"
#include "services/UninstallLog.h"

class Registry;

class OwnFiles {
public:
    enum Verdict {
        kMayGo = 0,
        kTheLog,           // the uninstall log itself, or a folder that holds it
        kNotOwn,           // another product's records name it or what it holds, or it lies in a folder
                           // they name and is not the product's own
        kWindows,          // a key of Windows' that is not the product's own to take
        kWindowsVariable,  // an environment variable Windows sets itself
        kInRoot,           // it lies right in a drive or share root and is not the product's own
        kInKeptFolder,     // it lies in another folder Windows, other products or the users need
                           // and is not the product's own
    };

    // Judged by the log the engine's actions use now: a run's own while it names one (Scope),
    // else the process-wide log with its current component, or the log's file as it is now
    // when that was not loaded.
    OwnFiles();
    // Judged by `log`: the items of `component`, or of any component of the log's owner when
    // the component is empty.
    OwnFiles(const UninstallLog& log, const CStdString& component);
    ~OwnFiles();
    OwnFiles(const OwnFiles&) = delete;
    OwnFiles& operator=(const OwnFiles&) = delete;

    // --- paths: files, folders, links ---

    // A file or link to delete. With `strict` it is judged as in a kept folder wherever it lies
    // (a wipe of a kept folder judges its whole tree so).
    Verdict judge(const CStdString& file, bool strict = false);
    // The same of a path the caller found plain (isPlainPath): judged without looking at it again.
    Verdict judgePlainPath(const CStdString& file);
    bool mayDelete(const CStdString& file) { return judge(file) == kMayGo; }
    // Whether a wipe may take the folder (a full path) whole: kNotOwn when another product's
    // records name it or anything in it; kTheLog when it holds the uninstall log. Whether the
    // folder is one Windows keeps is the folder guard's to say.
    Verdict judgeFolder(const CStdString& folder);
    // A folder wipe of a file action or a script, after the caller refused what the folder guard
    // keeps: in such a folder (not a root) the files of its tree that are the product's own go,
    // and no folder. Any other folder goes whole unless judgeFolder says otherwise, with one line
    // that starts with `who`. True when the folder went.
    bool wipe(const CStdString& folder, const char* who);
    // Removes the folder while it is empty, then each empty parent, as the removal of a link
    // does; it stops at a kept folder and at one another product's records name or hold.
    void removeEmptyLinkFolders(PathObject folder);

    // --- the registry ---

    // A value to delete (an empty name: the key's default value).
    Verdict judgeValue(const CStdString& root, const CStdString& key, const CStdString& value);
    // A key to delete with everything in it: never one of Windows' (kWindows), nor one that
    // another product's records name or hold something in (kNotOwn).
    Verdict judgeKey(const CStdString& root, const CStdString& key);
    // The key while it is empty, then with `parents` each parent it leaves empty; it stops at a
    // key another product's records name or hold something in, and at Windows' keys above the
    // first. With `pastGone` a key that is gone already is passed for its parents, as though it
    // had gone now: a run cut short between a key and its parent leaves the parent to the next
    // run. True when a key went.
    bool removeEmptyKeys(Registry& registry, const CStdString& root, const CStdString& key, bool parents,
                         bool pastGone = false);
    // Every empty key below the key, bottom up, then the key itself when it is empty, but those
    // another product's records name or hold something in; in Windows' keys only the key itself.
    void cleanKey(Registry& registry, const CStdString& root, const CStdString& key);

    // The words a refusal line gives for the verdict, in parentheses.
    static const char* explain(Verdict verdict);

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

    // --- services, printer ports and port monitors ---
    //
    // Windows' own stay (kWindows): a service whose program, a monitor whose library lies in
    // Windows' folders and is not the product's own (recorded by one of its components alone: the
    // printer drivers' folder is shared by every maker's drivers and Windows' own, so a driver
    // naming a file says nothing of whose it is);
    // the ports Windows makes of its devices (LPTn:, COMn:, FILE:...); the spooler, always.
    // Another product's stay (kNotOwn): a service whose program its records name (or that they
    // name), a port one of its printers uses or its records name, a monitor its drivers use or
    // whose library its records name. A service a shared host (svchost.exe) runs is judged by the
    // library it runs for it (Parameters\ServiceDll); the product's own record of a service makes
    // nothing it runs the product's. Whatever the spooler or the service manager cannot show is
    // kept too. The product's own go. `why` gets the words of a refusal, for the caller's one line.

    // The service the object opened; nothing to judge when it opened none.
    Verdict judgeService(class ServiceControl& service, CStdString& why);
    // The same in the removal of the product's records of services, while the judge's component
    // (any of the product's when it is empty) records it: what it ran when the removal began
    // (kServicePrograms) still makes it the product's when that file has gone or waits for its
    // deletion at the restart.
    Verdict judgeRecordedService(class ServiceControl& service, CStdString& why);
    // The program or library that makes a service the product's own now, where only the
    // product's records can make it so (in Windows' folders): a removal remembers it before
    // anything goes, since the file and its records may go before the service's turn, in this run
    // or a later one. False for any other service.
    bool ownServiceFile(class ServiceControl& service, CStdString& file);
    // Whether the file is gone, or waits for its deletion at the restart.
    static bool hasGone(const CStdString& file);
    // A printer port, by the name the port monitor reads.
    Verdict judgePort(const CStdString& port, CStdString& why);
    // A port monitor by name, as the spooler has it now (none of the name: nothing to judge).
    Verdict judgeMonitor(const CStdString& monitor, CStdString& why);
    // The program or library a service or monitor runs, judged as the product's whole (any of
    // its components); `what` names it in `why`. `judged` gets the file's full path when it
    // names a place.
    Verdict judgeProgram(const CStdString& file, const char* what, CStdString& why, std::string* judged = nullptr);
    // The product's records of the ports its removed printers used, its settings of this name.
    static constexpr const char* kPortRecords = "PortsToRemove";
    // The files the services the product's records name ran when a removal began, by service
    // (ownServiceFile), its settings of this name.
    static constexpr const char* kServicePrograms = "ServicePrograms";

private:
    KeptFolders::Reason folderReason(std::string_view place);
    Verdict judgeAs(const CStdString& file, bool plain, bool strict);
    const UninstallLog& log();
    // The place of a path, as the log's records of paths name it; empty for none.
    std::string pathPlace(const CStdString& path);
    // The record of the place is the product's own: one section records it, and it is the
    // product's (or the component's).
    bool ownRecord(const std::string& place);
    bool isOwnSection(const CStdString& section);
    // Another product's records name the place or something in it.
    bool othersHold(const std::string& place);
    // The place (of an item of the type) lies in a folder or key another product's records name,
    // and is not the product's own record.
    bool inOthers(unsigned type, const std::string& place);
    // judgeService from what the service runs on: its program, or the library a shared host runs
    // for it; `file` gets that file's full path when its verdict is the file's.
    Verdict judgeServiceFile(class ServiceControl& service, std::string& file, CStdString& why);
    Verdict judgeServiceBy(class ServiceControl& service, CStdString& why, bool byRecord);
    // The service's record is explained by what it ran when the removal began (judgeRecordedService).
    bool ranWhatWentFirst(const CStdString& name, const std::string& file);
    // A judged CleanKey of the key and what is below it.
    bool cleanBelow(Registry& registry, const CStdString& root, const CStdString& key);

    std::unique_ptr<UninstallLog> read_;  // the file's content, when no loaded log was at hand
    const UninstallLog* log_ = nullptr;
    CStdString component_;
    std::optional<KeptFolders> kept_;                               // taken when a folder is first judged
    std::unordered_map<std::string, KeptFolders::Reason> folders_;  // by normalised folder, lower case
    std::optional<std::pair<std::string, KeptFolders::Reason>> lastFolder_;  // the last asked, as spelt
    std::unordered_map<std::string, bool> ownSections_;             // by section name, lower case
};
