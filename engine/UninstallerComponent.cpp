/*
 * Registers the product in the list of installed programs, and at the end of a removal clears away
 * files that could not be deleted earlier. Install queues registry actions in actions_ before the
 * generic installation. Uninstall runs the generic removal first, then filters FileOp's shared
 * zombie list through OwnFiles and hands the rest to a batch file or to RemoveZombieFiles. The
 * restart flag ties these steps together: it is read before the generic removal and reset once the
 * batch file is running.
 */
#include "engine/UninstallerComponent.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/FileAction.h"
#include "engine/OwnFiles.h"
#include "engine/RegistryAction.h"
#include "engine/ScanAction.h"
#include "foundation/BatchLine.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/RebootReplace.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

const char* const kArpKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kBatchName = "qentemp.bat";

// The product's components as the log's root lists them.
std::vector<CStdString> installedComponents() {
    std::vector<CStdString> children;
    getUninstallLog().getChildren("Install", children, false);
    return children;
}

// Accepts both kinds of slash; a path without one is returned whole, and an empty path gives an
// empty name.
CStdString fileNameOf(const CStdString& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : CStdString(path.substr(slash + 1));
}

}  // namespace

// Returning true lets the walk over the actions go on; false ends it at the first match, so later
// targets do not overwrite found_.
bool FindExeOperator::apply(Action& action) {
    auto* file = dynamic_cast<FileAction*>(&action);
    if (!file) return true;
    const CStdString target = file->getTarget();
    // A match at position 0 is passed over, because no name stands before the extension.
    const std::size_t at = target.find(".exe");
    if (at == std::string::npos || at == 0) return true;
    found_ = target;
    return false;
}

UninstallerComponent::UninstallerComponent(ComponentSettings settings) : GenericComponent(std::move(settings)) {}

UninstallerComponent::~UninstallerComponent() = default;

bool UninstallerComponent::Install() {
    if (installedComponents().empty()) return true;
    // The entry's actions must be queued before the generic installation, which works on the
    // component's actions. A failure in here is only logged and does not stop the installation.
    addToRemovePrograms();
    return GenericComponent::Install();
}

// Everything required is gathered first: product information, product key, display name and the
// uninstaller's path. If one is lacking, the method returns before queuing an action, so no
// partial entry arises.
void UninstallerComponent::addToRemovePrograms() {
    std::map<CStdString, CStdString, NoCaseKeyOrder> info;
    if (!readArpInformation(info)) {
        getDebugLog() << "UninstallerComponent::addToRemovePrograms: Could not get info from Product.ini!" << std::endl;
        return;
    }
    CStdString productKey;
    if (!getProductKey(productKey)) {
        getDebugLog() << "UninstallerComponent::addToRemovePrograms: Could not get product key from Product.ini!"
                      << std::endl;
        return;
    }
    const auto displayName = info.find("DisplayName");
    if (displayName == info.end() || displayName->second.empty()) {
        getDebugLog() << "UninstallerComponent::addToRemovePrograms: no display name found!" << std::endl;
        return;
    }
    FindExeOperator finder;
    actions_.forEach(finder);
    if (finder.getFound().empty()) {
        getDebugLog() << "UninstallerComponent::addToAddRemovePrograms: no uninstaller EXE found!" << std::endl;
        return;
    }
    const CStdString key = CStdString(kArpKey) + "\\" + productKey;
    auto add = [&](const CStdString& name, const CStdString& data) {
        actions_.add(new RegistryAction(std::vector<CStdString>{"ADD", "HKLM", key, name, "STR", data}));
    };
    add("UninstallString", finder.getFound());
    add("DisplayIcon", finder.getFound());
    // Values from Product.ini are queued after the two fixed ones, and empty values are left out.
    for (const auto& [name, value] : info) {
        if (!value.empty()) add(name, value);
    }
}

bool UninstallerComponent::Uninstall() {
    bool othersLeft = false;
    for (const auto& name : installedComponents()) {
        if (!name.EqualsNoCase(getName())) othersLeft = true;
    }
    // Having to wait for others is not an error, so this returns true with nothing removed.
    if (othersLeft || ScanAction(std::vector<CStdString>{}).deviceExists()) return true;
    // Read before the generic removal, which may itself ask for a restart; afterwards the two
    // requests could not be told apart.
    const bool restartWasSet = isRebootRequired();
    GenericComponent::Uninstall();

    // A reference, not a copy: erasing here changes the list that batchText and RemoveZombieFiles
    // work from.
    auto& zombies = FileOp::zombieList();
    // What waits for the end is judged as every removal is: what another product's records name
    // or hold, Windows' folders' files and the uninstall log stay.
    OwnFiles judge;
    for (auto entry = zombies.begin(); entry != zombies.end();) {
        // An entry without a file name stands for a folder and is judged as one.
        const OwnFiles::Verdict verdict =
            entry->hasFileName() ? judge.judge(entry->getFullPath()) : judge.judgeFolder(entry->getFolder());
        if (verdict == OwnFiles::kMayGo) {
            ++entry;
            continue;
        }
        getDebugLog() << "UninstallerComponent::Uninstall: not removing " << entry->getFullPath() << " ("
                      << OwnFiles::explain(verdict) << ")" << std::endl;
        entry = zombies.erase(entry);
    }
    if (!zombies.empty()) {
        // Only what the running uninstaller itself holds may wait for the batch file.
        FindExeOperator finder;
        actions_.forEach(finder);
        // Stays empty when no action installs a program; the comparison below then does not count
        // any name as the program's.
        const CStdString program = fileNameOf(finder.getFound());
        bool onlyOwnFiles = true;
        for (const auto& entry : zombies) {
            const CStdString name = entry.getFileName();
            // Folders do not affect the choice. A list of the program, "Engine.dll" and a folder
            // goes to the batch file, while one more file such as "readme.txt" rules it out.
            if (name.empty()) continue;
            if (!(name.EqualsNoCase(program) && !program.empty()) && !name.EqualsNoCase("Unicows.dll") &&
                !name.EqualsNoCase("Engine.dll"))
                onlyOwnFiles = false;
        }
        // If a restart was already pending, the batch file is not used.
        if (!restartWasSet && onlyOwnFiles) deleteWithBatchFile();
        // deleteWithBatchFile empties the list only after the batch file has started, so entries
        // left here were not handed over.
        if (!zombies.empty()) FileOp::RemoveZombieFiles(false);
    }
    UninstallLog& log = getUninstallLog();
    // With no component recorded any more, the log itself is to be deleted when it is next saved.
    if (!log.hasComponents()) log.setDeleteOnSave(true);
    return true;
}

// Each file is deleted again until it is gone (the program that holds it has to end first).
CStdString UninstallerComponent::batchText(const CStdString& batchPath) {
    const char* const who = "UninstallerComponent::deleteWithBatchFile";
    const KeptFolders kept;
    // The batch file's own path goes through the same check as the entries, because it is written
    // into a command line too.
    const CStdString ownPath = batchLinePath(batchPath, BatchEntry::kPlace, kept, who);
    const std::vector<CStdString> preamble = batchPreamble(PathObject(ownPath).getFolder(), who);
    // Empty text tells deleteWithBatchFile to create and start nothing.
    if (ownPath.empty() || preamble.empty()) return CStdString();
    CStdString text;
    for (const auto& line : preamble) text += line + "\n";
    // Counts only the files written out, so each gets a label of its own.
    int n = 0;
    for (const auto& entry : FileOp::zombieList()) {
        const bool isFile = !entry.getFileName().empty();
        const CStdString path =
            batchLinePath(entry.getFullPath(), isFile ? BatchEntry::kFile : BatchEntry::kFolder, kept, who);
        if (path.empty()) continue;
        if (isFile) {
            CStdString label;
            label.Format(":Repeat%d\n", n);
            text += label;
            text += "del " + batchQuoted(path) + "\n";
            // The first file gives ":Repeat0", a del line and "if exist ... goto :Repeat0", which
            // loops until the file is gone. The label carries its own line end, so an empty line
            // follows the goto.
            text += "if exist " + batchQuoted(path) + " goto " + label + "\n";
            ++n;
        } else {
            // Without a switch, rmdir removes only an empty folder, so the files inside must come
            // earlier in the list. It is tried once, with no loop.
            text += "rmdir " + batchQuoted(path) + "\n";
        }
    }
    // Must stay the last command, since the interpreter reads a batch file from disk as it runs
    // it.
    text += "del " + batchQuoted(ownPath) + "\n";
    return text;
}

void UninstallerComponent::deleteWithBatchFile() {
    auto& zombies = FileOp::zombieList();
    if (zombies.empty()) return;
    SystemPath batch(SystemPath::kTemp);
    batch.setFileName(kBatchName);
    const CStdString batchPath = batch.getFullPath();
    const CStdString text = batchText(batchPath);
    if (text.empty()) return;
    TextFile file;
    if (!file.Open(batchPath, TextFile::kWrite, TextFile::kAnsi)) {
        getDebugLog() << "UninstallerComponent::deleteWithBatchFile: failure creating temp batch file " << batchPath
                      << std::endl;
        return;
    }
    file.WriteString(text);
    file.Close();

    // Windows starts a batch file through its command interpreter; the machine's programs
    // are started by name, so name the interpreter as Windows would.
    std::string interpreter;
    // If neither spelling yields an interpreter, the test before createProcess stops the start and
    // the zombie list stays as it was.
    plat::getEnvironmentVariable("ComSpec", interpreter);
    if (interpreter.empty()) plat::getEnvironmentVariable("COMSPEC", interpreter);
    plat::ProcessOptions options;
    // Windows does not remove a folder that is a running process's current directory, so the
    // interpreter runs in the temporary folder and not in one it may have to delete.
    options.currentDirectory = batch.getFolder();
    // The interpreter has to outlive this process, whose end it waits for.
    options.detached = true;
    plat::Process process;
    const std::string commandLine = plat::joinCommandLine({interpreter, "/C", batchPath});
    if (interpreter.empty() || !plat::createProcess(commandLine, options, process)) {
        getDebugLog() << "UninstallerComponent::deleteWithBatchFile: CreateProcess failed with code "
                      << plat::lastError() << std::endl;
        return;
    }
    // Cleared only now that the batch file has taken over the entries; each earlier return leaves
    // them for RemoveZombieFiles.
    zombies.clear();
    getDebugLog() << "! Reboot Required: Must reboot to fully remove uninstaller files. Inside "
                     "UninstallerComponent::deleteWithBatchFile."
                  << std::endl;
    // Uninstall calls this method only when no restart was pending before the removal, so no
    // earlier request is lost by the reset.
    setRebootRequired(false);
}
