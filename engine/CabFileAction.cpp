/*
 * Brings one file, or those a wildcard matches, to the target by one of three routes picked in the
 * constructor. Perform first refuses a target that would overwrite the uninstall log, then
 * branches on operation_. The driver-cabinet route looks up which cabinet lists the file, puts its
 * path in cabinet_ and goes on into doExpand, which runs expand.exe; the driver-store route copies
 * the file directly. A false result does not stop the action set, as the class keeps the base
 * failureIsFatal.
 */
#include "engine/CabFileAction.h"

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/Launcher.h"
#include "foundation/OSInfo.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/Decompress.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "services/UninstallLog.h"

namespace {

constexpr int kDriverCacheI386 = 6;
constexpr int kDriverCacheAmd64 = 7;
constexpr int kDriverCacheX64 = 8;
constexpr int kSystemFolder = 19;
constexpr int kInfFolder = 20;
constexpr std::uint16_t kShowValue = 8;

// A command-line argument: quoted when it holds a blank, so it stays one argument.
CStdString argument(const CStdString& text) {
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
}

PathObject inFolder(const PathObject& folder, const CStdString& fileName) {
    // Works on a copy, and the new name replaces any file name there: "C:\out\new.dll" with
    // "old.dll" gives "C:\out\old.dll".
    PathObject path = folder;
    path.setFileName(fileName);
    return path;
}

// The names to hand the expander, one run each: the file name as it is, unless it is a
// wildcard that matches a cabinet file which would reach the uninstall log; then each other
// file it matches by its own name. Such a file is passed over with a log line, as is one whose
// own name holds a wildcard (asked for alone, it would bring others along). Empty when nothing
// is left to expand.
std::vector<CStdString> namesToExpand(const PathObject& cabinet, const CStdString& fileName, const PathObject& target) {
    // A plain name needs no listing, since Perform compares it with the uninstall log itself.
    if (!hasWildcard(fileName)) return {fileName};
    std::string bytes;
    std::vector<std::string> files;
    if (!plat::readFile(cabinet.getFullPath(), bytes) || !plat::listCabinet(bytes, files)) {
        getDebugLog() << "CabFileAction::doExpand: could not list the files of " << cabinet.getFullPath() << std::endl;
        // With no listing the matches cannot be checked, so nothing is expanded.
        return {};
    }
    std::vector<CStdString> names;
    bool passedOver = false;
    UninstallLogReach reachesLog;
    for (const auto& file : files) {
        if (!plat::matchWildcard(fileName, file)) continue;
        const CStdString path = inFolder(target, file).getFullPath();
        if (reachesLog(path)) {
            getDebugLog() << "CabFileAction::doExpand: refusing to replace the uninstall log " << path << std::endl;
            passedOver = true;
        } else if (hasWildcard(file)) {
            getDebugLog() << "CabFileAction::doExpand: passing over " << file << " of " << cabinet.getFullPath()
                          << ", a name no file can have" << std::endl;
            passedOver = true;
        } else {
            names.push_back(file);
        }
    }
    // With "*.dll" matching a.dll, b.dll and a third file that reaches the log, the result is
    // a.dll and b.dll, two runs. When no file was passed over, the wildcard goes to the expander
    // whole, in one run.
    if (!passedOver) return {fileName};
    return names;
}

// The driver store's sub-folder for the machine's own processor (as the INF search takes it).
const char* architectureFolder() {
    // Goes by the machine's processor, not by how this program was built; a value not named here
    // gives I386.
    switch (plat::nativeProcessorArchitecture()) {
        case plat::kProcessorArchitectureIa64: return "IA64";
        case plat::kProcessorArchitectureAmd64: return "Amd64";
        default: return "I386";
    }
}

}  // namespace

CabFileAction::CabFileAction(std::vector<CStdString> parameters) {
    // Short action lines are padded with empty fields, so the indexes up to 5 exist and a missing
    // option reads as not given.
    parameters.resize(6);
    fileName_ = parameters[2];
    target_.setFullPath(parameters[3]);
    keepExisting_ = parameters[4].EqualsNoCase("KeepExisting");
    if (parameters[5].EqualsNoCase("NotLogIt")) logFlag_ = false;
    // Tested first, so on Vista fields 0 and 1 have no effect and cabinet_ stays empty.
    if (OSInfo().IsVista()) {
        operation_ = kDriverStore;
    } else if (!parameters[0].EqualsNoCase("Expand")) {
        operation_ = kNone;
    } else if (parameters[1].EqualsNoCase("DriverCab")) {
        operation_ = kSystemExpand;
    } else {
        operation_ = kExpand;
        cabinet_.setFullPath(parameters[1]);
    }
}

bool CabFileAction::Perform() {
    // What is expanded or copied lands on the target's name, or on the file's in its folder.
    for (const PathObject& written : {inFolder(target_, fileName_), target_}) {
        // Both names matter because doExpand first writes the cabinet's file name into the
        // target's folder and then copies that file to the target's own name. A target that is
        // only a folder has no second name to check.
        if (written.hasFileName() && reachesUninstallLog(written.getFullPath())) {
            getDebugLog() << "CabFileAction::Perform: refusing to replace the uninstall log " << written.getFullPath()
                          << std::endl;
            return false;
        }
    }
    switch (operation_) {
    case kExpand:
        return doExpand();
    case kSystemExpand:
        return doSystemExpand();
    case kDriverStore:
        return copyFromDriverStore();
    default:
        return false;
    }
}

bool CabFileAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const CabFileAction*>(&other);
    return o && o->cabinet_ == cabinet_ && o->target_ == target_ && o->fileName_.EqualsNoCase(fileName_) &&
           o->operation_ == operation_ && o->keepExisting_ == keepExisting_;
}

bool CabFileAction::doExpand() {
    const PathObject expander = inFolder(SystemPath(kSystemFolder, false), "expand.exe");
    if (!FileOp::FileExists(expander)) {
        getDebugLog() << "CabFileAction::doExpand: Expand program missing from system. Cannot continue. "
                      << expander.getFullPath() << std::endl;
        return false;
    }
    if (!FileOp::FileExists(cabinet_)) {
        getDebugLog() << "CabFileAction::doExpand: Cab file does not exist; " << cabinet_.getFullPath() << std::endl;
        return false;
    }
    const PathObject extracted = inFolder(target_, fileName_);
    // Must be noted before the expander runs: afterwards it alone tells a file that was already
    // there from one this run brought, which decides on removal and logging below.
    const bool existed = FileOp::FileExists(extracted);
    // Keeping the existing file also answers false, but as that is not fatal the action set goes
    // on.
    if (existed && keepExisting_) return false;
    const std::vector<CStdString> names = namesToExpand(cabinet_, fileName_, target_);
    if (names.empty() || !FileOp::DirExists(target_, true)) return false;

    std::uint32_t exitCode = 0;
    for (const auto& name : names) {
        const CStdString commandLine = argument(expander.getFullPath()) + " \"" + cabinet_.getFullPath() + "\" " +
                                       argument("-F:" + name) + " \"" + target_.getFolder() + "\"";
        std::uint32_t code = 0;
        if (runProgramAndWait(commandLine, false, code, false, nullptr, kShowValue, kDetachedNewGroup, false) != 0)
            code = static_cast<std::uint32_t>(-1);
        // A later success does not hide an earlier failure: codes 0, 2, 0 leave 2. The remaining
        // names are still run, and a file that did arrive is still copied and logged below.
        if (code != 0) exitCode = code;
    }

    if (target_.hasFileName()) {
        if (FileOp::FileExists(extracted)) {
            // The expander keeps the cabinet's name, so for the file old.dll and the target
            // new.dll it leaves old.dll in the folder, and this copy supplies the name wanted.
            if (FileOp::Copy(extracted, target_, FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers))
                writeToLog(kUnstFile, "", target_.getFullPath());
            // The intermediate file goes only if this run created it and its name differs from the
            // target's; otherwise the target itself would be deleted.
            if (!existed && !extracted.getFileName().EqualsNoCase(target_.getFileName()))
                FileOp::Remove(extracted, 0);
        }
    } else if (!existed && FileOp::FileExists(extracted)) {
        // Only what the expander really wrote is recorded: the removal deletes what is recorded.
        writeToLog(kUnstFile, "", extracted.getFullPath());
    }
    return exitCode == 0;
}

bool CabFileAction::doSystemExpand() {
    const PathObject index = inFolder(SystemPath(kInfFolder, false), "drvindex.inf");
    if (!FileOp::FileExists(index)) {
        getDebugLog() << "CabFileAction::doSystemExpand: File does not exist: " << index.getFullPath() << std::endl;
        return false;
    }
    CStdString cabinets;
    if (!QuickReadIniString(index.getFullPath(), "Version", "CabFiles", cabinets) || cabinets.empty()) {
        getDebugLog() << "CabFileAction::doSystemExpand: drvindex.inf does not contain needed Version section. "
                         "Failing to copy system driver: "
                      << fileName_ << std::endl;
        return false;
    }
    std::vector<CStdString> names;
    StringTokenizer(cabinets, ',', 0).getAllTokens(names);
    CStdString cabinetName, listed;
    for (const auto& name : names) {
        // Takes the first cabinet whose section lists the file and which has an entry under
        // "Cabs". With CabFiles=driver,sp1 and the file listed only in section sp1, the first read
        // fails for driver, and the name then comes from the sp1 entry of "Cabs".
        if (QuickReadIniString(index.getFullPath(), name, fileName_, listed) &&
            QuickReadIniString(index.getFullPath(), "Cabs", name, cabinetName))
            break;
        // A failed round must leave no name behind, as an empty name after the loop means that no
        // cabinet was found.
        cabinetName.clear();
    }
    if (cabinetName.empty()) {
        getDebugLog() << "CabFileAction::doSystemExpand: System cabs do not contain driver file: " << fileName_
                      << std::endl;
        return false;
    }
    if (OSInfo().Is64Bit()) {
        cabinet_ = inFolder(SystemPath(kDriverCacheAmd64, false), cabinetName);
        // The second folder is not tested here; doExpand logs the cabinet as missing when neither
        // folder has it.
        if (!FileOp::FileExists(cabinet_)) cabinet_ = inFolder(SystemPath(kDriverCacheX64, false), cabinetName);
    } else {
        cabinet_ = inFolder(SystemPath(kDriverCacheI386, false), cabinetName);
    }
    return doExpand();
}

bool CabFileAction::copyFromDriverStore() {
    // Only the first entry the finder yields is examined. When a step below fails, source stays
    // empty and the result is what Copy returns for it. This route reads neither keepExisting_ nor
    // logFlag_.
    const PathObject destination = inFolder(target_, fileName_);
    PathObject pattern = SystemPath(kSystemFolder, false);
    pattern.appendFolder("DriverStore\\FileRepository");
    pattern.setFileName("ntprint.inf*");
    FileFinder finder(pattern);
    PathObject source;
    if (!finder.hasEntry) {
        getDebugLog() << "Couldn't locate any ntprint.inf** directory in the \\DriverStore\\FileRepository."
                      << std::endl;
    } else if (finder.isDots()) {
        getDebugLog() << "Couldn't find any System_dir\\DriverStore\\FileRepository\\ntprint.inf** directory."
                      << std::endl;
    } else if (!(finder.findData.attributes & plat::kAttrDirectory)) {
        getDebugLog() << "Couldn't locate an ntprint.inf** directory in the DriverStore." << std::endl;
    } else {
        source = finder.getPath();
        // For a found folder ntprint.inf_x on an Amd64 machine the file is sought as
        // FileRepository\ntprint.inf_x\Amd64\name. The file name is emptied so that source is a
        // plain folder when the processor's folder is added.
        source.appendFolder(finder.getFileName());
        source.setFileName("");
        source.appendFolder(architectureFolder());
        const PathObject file = inFolder(source, fileName_);
        if (FileOp::FileExists(file))
            source = file;
        else
            getDebugLog() << "Can't locate system driver Include : " << fileName_ << std::endl;
    }
    return FileOp::Copy(source, destination, FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers);
}
