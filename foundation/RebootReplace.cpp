#include "foundation/RebootReplace.h"

#include <algorithm>

#include "foundation/BatchLine.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"

namespace {

const char* const kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const kRunOnceValue = "QenTmpDelBat";

bool& rebootFlag() {
    static bool flag = false;
    return flag;
}

std::vector<CStdString>& renameList() {
    static std::vector<CStdString> lines;
    return lines;
}

PathObject inWindowsFolder(const char* name) {
    PathObject path = SystemPath(SystemPath::kWindows);
    path.setFileName(name);
    return path;
}

bool readLines(const CStdString& path, std::vector<CStdString>& lines) {
    TextFile file;
    if (!file.Open(path, TextFile::kRead, TextFile::kDetect)) return false;
    CStdString line;
    while (file.ReadString(line)) lines.push_back(line);
    file.Close();
    return true;
}

bool writeLines(const CStdString& path, const std::vector<CStdString>& lines) {
    TextFile file;
    if (!file.Open(path, TextFile::kWrite, TextFile::kAnsi)) return false;
    bool ok = true;
    for (const auto& line : lines) ok = file.WriteString(line + "\n") && ok;
    return file.Close() && ok;
}

bool isSectionHeader(CStdString line) {
    line.TrimLeft();
    line.TrimRight();
    return !line.empty() && line[0] == '[';
}

// Appends the line to the [rename] section of wininit.ini as it is: the section may hold
// several "NUL=" lines, which an INI model would fold into one.
bool appendRenameLine(const CStdString& line) {
    const CStdString path = inWindowsFolder("wininit.ini").getFullPath();
    std::vector<CStdString> lines;
    if (plat::getFileAttributes(path) != plat::kInvalidAttributes) readLines(path, lines);
    std::size_t insertAt = lines.size();
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CStdString trimmed = lines[i];
        trimmed.TrimLeft();
        trimmed.TrimRight();
        if (!found && trimmed.EqualsNoCase("[rename]")) {
            found = true;
            insertAt = i + 1;
            continue;
        }
        if (found) {
            if (isSectionHeader(lines[i])) break;
            if (!trimmed.empty()) insertAt = i + 1;
        }
    }
    if (!found) {
        lines.push_back("[rename]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    if (writeLines(path, lines)) return true;
    getDebugLog() << "addToWininitList: file " << path << " could not be saved!" << std::endl;
    return false;
}

CStdString shortForm(const CStdString& path) {
    std::string shortPath;
    if (!plat::getShortPathName(path, shortPath) || shortPath.size() >= 250) return path;
    return shortPath;
}

}  // namespace

bool isRebootRequired() { return rebootFlag(); }

void setRebootRequired(bool required) { rebootFlag() = required; }

const std::vector<CStdString>& getWininitList() { return renameList(); }

bool addToWininitList(const CStdString& line) {
    for (const auto& held : renameList()) {
        if (held.EqualsNoCase(line)) return true;
    }
    if (!appendRenameLine(line)) return false;
    renameList().push_back(line);
    return true;
}

bool addToRebootBatFile(const CStdString& folder) {
    const char* const who = "addToRebootBatFile";
    PathObject batch = SystemPath(SystemPath::kTemp);
    batch.setFileName("unsttmp0.bat");
    const CStdString batchPath = batch.getFullPath();
    const KeptFolders kept;
    const CStdString line = batchLinePath(folder, BatchEntry::kFolder, kept, who);
    const CStdString ownPath = batchLinePath(batchPath, BatchEntry::kPlace, kept, who);
    const std::vector<CStdString> preamble = batchPreamble(batch.getFolder(), who);
    if (line.empty() || ownPath.empty() || preamble.empty()) return false;
    const CStdString selfDelete = "del " + batchQuoted(ownPath);

    std::vector<CStdString> lines;
    readLines(batchPath, lines);
    // The preamble goes first once; only the exact self-delete line moves to the end (a folder
    // line that merely contains "del" stays).
    std::vector<CStdString> next = preamble;
    for (const auto& held : lines) {
        if (held != selfDelete && std::find(preamble.begin(), preamble.end(), held) == preamble.end())
            next.push_back(held);
    }
    next.push_back("rmdir " + batchQuoted(line));
    next.push_back(selfDelete);
    if (!writeLines(batchPath, next)) {
        getDebugLog() << "addToRebootBatFile: file " << batchPath << " could not be saved!" << std::endl;
        return false;
    }
    RegistryValue command;
    command.kind = RegistryValue::kText;
    command.text = inWindowsFolder("command.com").getFullPath() + " /C \"" + batchPath + "\"";
    Registry registry;
    return registry.WriteValue("HKLM", kRunOnceKey, kRunOnceValue, command);
}

bool FileOp::replaceOnReboot(const CStdString& source, const char* target) {
    if (source.empty()) return false;
    getDebugLog() << "Attempting to move " << source << " to " << (target ? target : "NULL") << " on reboot."
                  << std::endl;
    if (plat::moveFileDelayed(source, target ? target : "", true)) {
        getDebugLog() << "! Reboot Required: To replace locked file. Inside FileOp::replaceOnReboot; MoveFileEx call."
                      << std::endl;
        setRebootRequired(true);
        return true;
    }
    PathObject path;
    path.setFullPath(source);
    bool scheduled;
    if (!path.hasFolder() || path.hasFileName()) {
        // The rename lines run at the next start as they stand: only full paths go there.
        const char* const who = "FileOp::replaceOnReboot";
        const KeptFolders kept;
        const CStdString from = batchLinePath(source, BatchEntry::kPlace, kept, who);
        const CStdString to = target ? batchLinePath(target, BatchEntry::kPlace, kept, who) : CStdString("NUL");
        scheduled =
            !from.empty() && !to.empty() && addToWininitList((target ? shortForm(to) : to) + "=" + shortForm(from));
    } else {
        scheduled = addToRebootBatFile(path.getFolder());
    }
    // Nothing was scheduled: no restart would help, so the flag stays as it was.
    if (!scheduled) return false;
    getDebugLog() << "! Reboot Required: To replace file on reboot. Inside FileOp::replaceOnReboot; wininit.ini change."
                  << std::endl;
    setRebootRequired(true);
    return true;
}
