#include "peers/engine/OwnFilesAtRestart.h"

#include <cctype>

#include "engine/Killer.h"
#include "engine/OwnFiles.h"
#include "foundation/BatchLine.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/KillPoint.h"
#include "platform/Process.h"
#include "services/UninstallLog.h"

namespace {

const char* const kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

const char* const kWho = "UninstallRun::run";

// A product key as part of a file or value name.
CStdString asName(const CStdString& key) {
    CStdString name = key;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    }
    return name;
}

}  // namespace

OwnFilesAtRestart::OwnFilesAtRestart(UninstallLog& log, const Killer& killer, const CStdString& component)
    : log_(log), killer_(killer), component_(component), owner_(asName(log.getOwner())) {}

CStdString OwnFilesAtRestart::pendingLogPath() const { return UninstallLog::getFilePath() + "." + owner_; }

CStdString OwnFilesAtRestart::batchPath() const {
    SystemPath batch(SystemPath::kTemp);
    batch.setFileName("qenown_" + owner_ + ".bat");
    return batch.getFullPath();
}

CStdString OwnFilesAtRestart::runOnceName() const { return "QenOwnFiles_" + owner_; }

// What Killer::removeLoggedFiles takes away, in its order: the files and folders that no other
// component records (folders that hold nothing another component records, and that the
// folder wipe accepts), then the component's base folder and its parents while they are empty.
// Only full paths stand on its lines, each as the folder guard judges it: the batch runs at the
// next start, from wherever Windows starts it.
CStdString OwnFilesAtRestart::batchText(const CStdString& pending, bool dropPending) const {
    const KeptFolders kept;
    const CStdString pendingPath = batchLinePath(pending, BatchEntry::kFile, kept, kWho);
    const CStdString ownPath = batchLinePath(batchPath(), BatchEntry::kPlace, kept, kWho);
    const std::vector<CStdString> preamble = batchPreamble(PathObject(ownPath).getFolder(), kWho);
    // Without these the batch could not tell whether the log still records the files.
    if (pendingPath.empty() || ownPath.empty() || preamble.empty()) return CStdString();
    CStdString text;
    for (const auto& line : preamble) text += line + "\n";
    text += "if exist " + batchQuoted(pendingPath) + " goto keep\n";
    CStdStringList files(1);
    log_.getItems(kUnstFile, component_, files);
    OwnFiles own(log_, component_);
    for (const auto& file : files) {
        if (file.empty() || killer_.othersRecording(kUnstFile, file) != 0 || !own.mayDelete(file)) continue;
        const CStdString path = batchLinePath(file, BatchEntry::kFile, kept, kWho);
        if (!path.empty()) text += batchDeleteFileLine(path) + "\n";
    }
    CStdStringList folders(1);
    log_.getItems(kUnstFolder, component_, folders);
    for (const auto& entry : folders) {
        if (entry.empty() || killer_.othersRecording(kUnstFolder, entry) != 0) continue;
        const CStdString path = batchLinePath(entry, BatchEntry::kFolder, kept, kWho);
        if (!path.empty() && killer_.folderGoes(path, own)) text += batchRemoveTreeLine(path) + "\n";
    }
    const CStdString baseDir = log_.getSpecial(component_, "BaseDir");
    if (!baseDir.empty()) {
        PathObject folder;
        folder.setFolder(batchLinePath(baseDir, BatchEntry::kFolder, kept, kWho));
        // A folder that is not empty stays, and so do its parents; another product's folders stay.
        while (folder.getFullPath().find('\\') != std::string::npos && !kept.keeps(folder.getFolder()) &&
               own.judgeFolder(folder.getFolder()) != OwnFiles::kNotOwn) {
            text += "rd " + batchQuoted(folder.getFolder()) + "\n";
            folder = folder.getParent();
        }
    }
    text += ":keep\n";
    if (dropPending) text += "del " + batchQuoted(pendingPath) + "\n";
    text += "del " + batchQuoted(ownPath) + "\n";
    return text;
}

bool OwnFilesAtRestart::handOver(const CStdString& pending, bool dropPending) {
    std::string interpreter;
    plat::getEnvironmentVariable("ComSpec", interpreter);
    const CStdString batch = batchPath();
    const CStdString text = batchText(pending, dropPending);
    TextFile file;
    if (interpreter.empty() || text.empty() || !file.Open(batch, TextFile::kWrite, TextFile::kAnsi) ||
        !file.WriteString(text) || !file.Close()) {
        getDebugLog() << "UninstallRun::run: could not write " << batch << "; a run ended before the files of "
                      << component_ << " are gone would leave them." << std::endl;
        return false;
    }
    RegistryValue command;
    command.kind = RegistryValue::kText;
    command.text = plat::joinCommandLine({interpreter, "/C", batch});
    if (!Registry().WriteValue("HKLM", kRunOnceKey, runOnceName(), command)) {
        getDebugLog() << "UninstallRun::run: could not register " << batch
                      << " to run at the next start; a run ended before the files of " << component_
                      << " are gone would leave them." << std::endl;
        plat::deleteFile(batch);
        return false;
    }
    getDebugLog() << "UninstallRun::run: the files of " << component_
                  << " are deleted at the next start unless this run deletes them." << std::endl;
    return true;
}

void OwnFilesAtRestart::withdraw() {
    const CStdString batch = batchPath();
    if (!plat::deleteFile(batch))
        getDebugLog() << "UninstallRun::run: could not delete " << batch << " (error " << plat::lastError() << ")"
                      << std::endl;
    plat::killPoint("uninstaller-batch-gone");
    Registry().DeleteValue("HKLM", kRunOnceKey, runOnceName());
}
