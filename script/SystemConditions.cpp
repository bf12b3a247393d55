/*
 * Answers the block language's questions about the system, one function per condition, all listed
 * in the table that systemConditions returns. Each function gets the block and its arguments,
 * returns the answer, and may also store a text in a script variable through setVariable. The
 * functions index their arguments without checking the count, so they depend on the limits in
 * their table row. Conditions that read or copy whole files pay through ScriptControl first and
 * answer false when that is refused. The ScriptBlock members near the end do the longer searches
 * for models, printers and expanded copies.
 */
#include "script/SystemConditions.h"

#include <cstdlib>

#include "engine/ComponentInfo.h"
#include "engine/OwnFiles.h"
#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/LanguageCodes.h"
#include "foundation/Mutex.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/SystemUtils.h"
#include "foundation/Uncompress.h"
#include "services/Device.h"
#include "services/DriversIni.h"
#include "services/NetComputer.h"
#include "services/PrinterOp.h"
#include "services/ServiceControl.h"
#include "services/WindowOP.h"
#include "platform/Files.h"
#include "script/ScriptBlock.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"

namespace {

using Arguments = std::vector<CStdString>;
using Texts = std::vector<CStdString>;

// Passed to the wait in checkMutex for "locked" and "unlocked"; "exists" does not wait.
constexpr unsigned kMutexWaitMs = 500;

// Variables are written only when the block has a map.
void setVariable(ScriptBlock& block, const CStdString& name, const CStdString& value) {
    // Adds the name or overwrites its value. Names compare ignoring case, so "Path" and "PATH" are
    // one variable. Without a map only the text is lost; the condition's answer stays the same.
    if (VariableMap* variables = block.variables()) (*variables)[name] = value;
}

// Keeps empty parts: "A||B" gives "A", "" and "B", and an empty text gives one empty part, so the
// result has at least one element.
Texts splitAt(const CStdString& text, char separator) {
    Texts parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != CStdString::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool containsNoCase(const Texts& names, const CStdString& name) {
    for (const CStdString& candidate : names)
        if (candidate.EqualsNoCase(name)) return true;
    return false;
}

CStdString decimalText(std::uint64_t number) {
    CStdString text;
    // The cast makes the argument match %llu, since std::uint64_t may be a different type of the
    // same width.
    text.Format("%llu", static_cast<unsigned long long>(number));
    return text;
}

// Pays before the files are read (and, for a copy, the first one written), so that an event
// that cannot afford it leaves them alone (false). A file that is not there costs nothing.
bool payForFiles(const Texts& paths, bool copy) {
    plat::WorkMeter work;
    for (const CStdString& path : paths) {
        std::uint64_t size = 0;
        // Sizes add up over the paths: files of 4000 and 6000 bytes make 10000 bytes read.
        if (plat::getFileSize(path, size)) work.bytesRead += size;
    }
    if (copy) {
        // A copy writes as much as it reads, so a 4000-byte source is charged as 4000 read and
        // 4000 written. The one changed entry stands for a single target, whatever the number of
        // paths.
        work.bytesWritten = work.bytesRead;
        work.entriesChanged = 1;
    }
    return ScriptControl::payAhead(work);
}

bool isAdministrator(ScriptBlock&, const Arguments&) { return isAdmin(); }

// The argument lists alternatives, and one match is enough: "a|b" becomes "A" and "B". Each must
// equal a whole tag. The tags are not upper-cased here, so a tag with lower-case letters cannot
// match.
bool checkOS(ScriptBlock&, const Arguments& a) {
    CStdString wanted = a[0];
    wanted.MakeUpper();
    Texts tags;
    OSInfo().GetOsTags(tags);
    for (const CStdString& alternative : splitAt(wanted, '|'))
        for (const CStdString& tag : tags)
            if (alternative == tag) return true;
    return false;
}

bool isServiceRunning(ScriptBlock&, const Arguments& a) {
    ServiceControl service(resolvedArgument(a[0]), "", ServiceControl::kManagerAccess);
    // hasService comes first, so a service that could not be opened answers false, like a stopped
    // one, without being asked for its state.
    return service.hasService() && service.isRunning();
}

bool isProcessActive(ScriptBlock&, const Arguments& a) {
    CStdString programs = resolvedArgument(a[0]);
    // Needs the whole name to match, ignoring case; a part of it is not enough.
    return containsNoCase(WindowOP::GetAllWindowsVisible(programs), resolvedArgument(a[1]));
}

// Each further argument asks for more: two test the key, three also the value, and a fourth names
// the variable that receives the value's text. The root in a[0] is used as written, while key and
// value name are resolved. When the answer is false the variable keeps its old content.
bool regExists(ScriptBlock& block, const Arguments& a) {
    Registry registry;
    const CStdString key = resolvedArgument(a[1]);
    if (!registry.KeyExists(a[0], key)) return false;
    if (a.size() == 2) return true;
    const CStdString name = resolvedArgument(a[2]);
    if (!registry.ValueExists(a[0], key, name)) return false;
    if (a.size() == 4) setVariable(block, a[3], registry.ReadString(a[0], key, name));
    return true;
}

bool iniSectionKeyExists(ScriptBlock& block, const Arguments& a) {
    IniFile file(0);
    const CStdString path = resolvedArgument(a[0]);
    if (!payForFiles({path}, false)) return false;
    // A file that is not there has no sections. Its bytes were paid for; its sections cost
    // more than their bytes to parse.
    if (FileOp::FileExists(PathObject(path))) file.Read(path);
    // The count is widened to 64 bits before the multiplication, so the product is not computed in
    // a narrower type. A refused charge makes the condition false, although the file has been read
    // by then.
    if (!ScriptControl::chargeWork(static_cast<std::int64_t>(file.GetSectionCount()) * ScriptControl::kIniSectionWork))
        return false;
    // The section is looked for as written; its value below under the resolved name.
    if (!file.FindSection(a[1])) return false;
    if (a.size() == 2) return true;
    const CStdString key = resolvedArgument(a[2]);
    if (key.empty()) return false;
    const CStdString value = file.GetValue(resolvedArgument(a[1]), key);
    // An empty value counts as a missing key: "Name=" answers false, and the variable is not
    // written.
    if (value.empty()) return false;
    if (a.size() == 4) setVariable(block, a[3], value);
    return true;
}

bool validateComputer(ScriptBlock&, const Arguments& a) {
    NetComputer computer(storedControlValue(a[0]), storedControlValue(a[1]), storedControlValue(a[2]));
    return computer.Validate();
}

bool checkMutex(ScriptBlock&, const Arguments& a) {
    const CStdString& state = a[1];
    const bool locked = state.EqualsNoCase(kMutexLocked);
    const bool unlocked = state.EqualsNoCase(kMutexUnlocked);
    const bool exists = state.EqualsNoCase(kMutexExists);
    // An unknown state word ends here, before the mutex is touched.
    if (!locked && !unlocked && !exists) return false;
    Mutex mutex(a[0]);
    if (!mutex.hasHandle()) return false;
    bool result = mutex.existed();
    if (!exists) {
        const bool obtained = mutex.wait(kMutexWaitMs);
        // While another process holds the mutex the wait fails, so obtained is false: "locked"
        // answers true and "unlocked" false. If the wait succeeds, the answers are reversed.
        result = locked ? !obtained : obtained;
        // Never keep it: one release for this wait, then the handle goes.
        if (obtained) mutex.release();
    }
    // A named mutex exists as long as a handle to it is open, so closing this one keeps the check
    // itself from making a later "exists" true.
    mutex.close();
    return result;
}

// The component table's entry for the name, upper-cased; null without a table (the blocks
// of this program carry none, so these conditions are false there and write nothing).
const ComponentInfo* componentEntry(const ScriptBlock& block, CStdString name) {
    // The name is taken by value, so upper-casing it below leaves the caller's text alone.
    if (!block.components()) return nullptr;
    name.MakeUpper();
    return block.components()->find(name);
}

// The component's install folder (true), else the resolved default path (false).
bool lookupDir(ScriptBlock& block, const Arguments& a) {
    // Without a table the function leaves before setVariable. With a table but no such component,
    // or one without a folder, the default path is stored and the answer is false.
    if (!block.components()) return false;
    const ComponentInfo* entry = componentEntry(block, resolvedArgument(a[0]));
    const bool found = entry && !entry->getBaseDir().empty();
    setVariable(block, a[2], found ? entry->getBaseDir() : resolvedArgument(a[1]));
    return found;
}

// An entry that cannot be installed tells why.
bool isCompInstallable(ScriptBlock& block, const Arguments& a) {
    const ComponentInfo* entry = componentEntry(block, resolvedArgument(a[0]));
    // An unknown component is not installable either, but there is no message to store, so the
    // variable keeps its old content.
    if (!entry) return false;
    if (entry->isUsable()) return true;
    if (a.size() == 2) setVariable(block, a[1], entry->getMessage());
    return false;
}

// Reads the leading digits only: "120 MB" gives 120, and a text without a number gives 0. A
// requirement that reads as 0 can therefore never be missed.
std::uint64_t decimalValue(const CStdString& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// "success", or how far a requirement falls short: "failed" below its minimum, "warning2"
// below the acceptable value, "warning" below the recommended one.
CStdString requirementAnswer(const ProductStatus& product, const CStdString& kind) {
    if (kind.EqualsNoCase(kRequirementDiskSpace)) {
        // The limits are tested from the lowest up, so the first one missed gives the most severe
        // answer. With limits of 100, 200 and 500, free space of 90 gives "failed", 150
        // "warning2", 300 "warning" and 500 "success".
        const std::uint64_t free = decimalValue(replaceVariables(kBuiltinSystemSpace));
        if (free < decimalValue(resolvedArgument(kVariableSpaceMinRef))) return kAnswerFailed;
        if (free < decimalValue(resolvedArgument(kVariableSpaceAcceptRef))) return kAnswerWarning2;
        if (free < decimalValue(resolvedArgument(kVariableSpaceRef))) return kAnswerWarning;
        return kAnswerSuccess;
    }
    // Other kinds are looked up in the product's lists in the same order of severity. A kind that
    // is in none of them counts as "success".
    if (containsNoCase(product.belowMinimum(), kind)) return kAnswerFailed;
    if (containsNoCase(product.belowAcceptable(), kind)) return kAnswerWarning2;
    if (containsNoCase(product.belowRecommended(), kind)) return kAnswerWarning;
    return kAnswerSuccess;
}

bool isReqSatisfied(ScriptBlock& block, const Arguments& a) {
    if (a.size() == 1) return false;  // no arguments, or a kind and its variable
    const ProductStatus* product = block.components() ? block.components()->product() : nullptr;
    if (!product) return false;
    if (a.empty()) return product->getStatus() == 0;
    const CStdString answer = requirementAnswer(*product, a[0]);
    setVariable(block, a[1], answer);
    // Both warnings answer false like "failed"; a script that wants to tell them apart has to read
    // the variable.
    return answer == kAnswerSuccess;
}

bool isModelInstalled(ScriptBlock& block, const Arguments& a) {
    CStdString model;
    if (!ScriptBlock::findInstalledModel(model)) return false;
    // The model may be empty although the condition is true; see the choice in findInstalledModel.
    setVariable(block, a[0], model);
    return true;
}

bool isAbleToSetADefault(ScriptBlock& block, const Arguments& a) {
    CStdString printer;
    if (!ScriptBlock::findDefaultPrinter(resolvedArgument(a[0]), printer)) return false;
    setVariable(block, a[1], printer);
    return true;
}

bool doesFileExist(ScriptBlock&, const Arguments& a) {
    const CStdString path = resolvedArgument(a[0]);
    // A path with "*" or "?" is a search pattern and goes to FileFinder, where one match is
    // enough.
    if (path.find_first_of("*?") == CStdString::npos) return FileOp::FileExists(PathObject(path));
    const FileFinder finder{PathObject(path)};
    return finder.hasEntry;
}

bool copyFile(ScriptBlock&, const Arguments& a) {
    const CStdString source = resolvedArgument(a[0]);
    // Resolved before the check for the log, so a target that names the log through a variable is
    // refused as well.
    const CStdString target = resolvedArgument(a[1]);
    // Only the log's own save replaces the uninstall log: every product's records are in it.
    if (isUninstallLogFile(target)) {
        getDebugLog() << "ScriptBlock::CopyFile: refusing to replace the uninstall log " << target << std::endl;
        return false;
    }
    return payForFiles({source}, true) &&
           FileOp::Copy(PathObject(source), PathObject(target), FileOp::kCopyIfVersionDiffers);
}

// A language text whose "#" marks stand for the values in order ("#s", "#d").
CStdString languageText(const char* key, const Texts& values) {
    CStdString text = NlsFile::GetString(key);
    // "#s has #d MB" becomes "%s has %d MB" and then, with "C:" and "50", "C: has 50 MB". Every
    // "#" is replaced, so a language text cannot use one as an ordinary character.
    text.Replace('#', '%');
    return fillPlaceholders(text, values);
}

bool isDirectoryValid(ScriptBlock& block, const Arguments& a) {
    if (a.size() == 2) return false;  // one argument, or three
    const bool withSpace = a.size() == 3;
    CStdString folder = resolvedArgument(a[0]);
    // The empty test must come first, because back() on an empty string is undefined.
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    const PathObject path(folder);
    CStdString root, rest;
    path.splitRoot(root, rest);
    if (root.empty() || !FileOp::DirExists(path, true)) {
        if (withSpace) setVariable(block, a[2], NlsFile::GetString(kTextInvalidDir));
        return false;
    }
    if (!withSpace) return true;

    // The root comes without its final backslash, so "C:" is passed as "C:\". The result is in
    // megabytes, and the requirements compared with it must be in the same unit.
    const std::uint64_t free = getFreeDiskSpaceMB(root + "\\");
    std::uint64_t spaceMin = 0;
    if (VariableMap* variables = block.variables()) {
        const auto it = variables->find(kVariableSpaceMin);
        if (it != variables->end()) spaceMin = decimalValue(it->second);
    }
    // The minimum of free space applies on the Windows drive only.
    std::uint64_t need = root.EqualsNoCase(getVariableValue(kBuiltinWindowsDrive)) ? spaceMin : 0;
    // The listed components' disk space and temporary space, from the component table.
    std::uint64_t temporary = 0;
    // The list is resolved as a whole and then name by name, so a variable may stand for the list
    // or for one entry. Names without a table entry add nothing.
    for (const CStdString& name : splitAt(resolvedArgument(a[1]), '|')) {
        if (const ComponentInfo* entry = componentEntry(block, resolvedArgument(name))) {
            need += entry->getDiskSpace();
            temporary += entry->getDiskSpace2();
        }
    }
    // On the Windows drive with a minimum of 200 and components of 50 and 30, need is 280: 279
    // free fails and 280 is enough. On another drive need is 80.
    if (free < need) {
        setVariable(block, a[2], languageText(kTextDiskSpaceFailed, {root, decimalText(free), decimalText(need)}));
        return false;
    }
    // Without temporary files the second drive need not be looked at.
    if (temporary == 0) return true;
    // The temporary folder's drive holds the temporary files, and the installed ones too when
    // it is the target's drive.
    CStdString tempRoot, tempRest;
    SystemPath(SystemPath::kTemp, true).splitRoot(tempRoot, tempRest);
    // With 40 for temporary files and the target on the same Windows drive, the need of 280 is
    // added, giving 320. With the target on another drive and the temporary folder on the Windows
    // drive, only the minimum of 200 is added, giving 240. On a third drive it stays 40.
    std::uint64_t tempNeed = temporary;
    if (tempRoot.EqualsNoCase(root)) {
        tempNeed += need;
    } else if (tempRoot.EqualsNoCase(getVariableValue(kBuiltinWindowsDrive))) {
        tempNeed += spaceMin;
    }
    const std::uint64_t tempFree = getFreeDiskSpaceMB(tempRoot + "\\");
    // On success the variable is not written, so an older message remains in it.
    if (tempFree >= tempNeed) return true;
    setVariable(block, a[2], languageText(kTextTempSpaceFailed, {decimalText(tempFree), decimalText(tempNeed)}));
    return false;
}

bool isLangSupported(ScriptBlock&, const Arguments& a) {
    return !MatchLanguage(NlsFile::GetLanguageList(), resolvedArgument(a[0])).empty();
}

bool isDeviceConnected(ScriptBlock&, const Arguments& a) {
    const long number = std::strtol(a[0].c_str(), nullptr, 10);
    // Must come before the cast, which would turn -1 into a very large device number. A text
    // without digits reads as 0 and asks about device 0.
    if (number < 0) return false;
    Device device;
    return device.isConnected(static_cast<unsigned>(number));
}

bool doesDriverExist(ScriptBlock& block, const Arguments& a) {
    const CStdString driver = resolvedArgument(a[0]);
    Texts installed;
    PrinterOp::GetInstalledDrivers(installed);
    if (!containsNoCase(installed, driver)) return false;
    PrinterPortMap printers;
    // The driver alone decides the answer. When no printer uses it, the condition is still true
    // and the variable keeps its old content. Otherwise the value of the map's first entry is
    // stored, where findDefaultPrinter takes the key.
    if (PrinterOp::GetPrintersForDrivers(printers, {driver}) && !printers.empty())
        setVariable(block, a[1], printers.begin()->second);
    return true;
}

bool isSharedNameValid(ScriptBlock&, const Arguments& a) {
    const CStdString name = resolvedArgument(a[0]);
    Texts printers, shares;
    if (!PrinterOp::GetPrinterAndShareNames(printers, shares)) return false;
    CStdString unique;
    PrinterOp::ValidateShareName(shares, name, unique);
    // The name is valid when ValidateShareName had nothing to change; a difference in case alone
    // does not count.
    return unique.EqualsNoCase(name);
}

bool compareFileVer(ScriptBlock&, const Arguments& a) {
    // Not const, because expandCompressedCopy replaces the path with that of the expanded copy.
    PathObject first(resolvedArgument(a[0]));
    PathObject second(resolvedArgument(a[1]));
    if (!FileOp::FileExists(first) || !FileOp::FileExists(second)) return false;
    if (!payForFiles({first.getFullPath(), second.getFullPath()}, false)) return false;
    Texts copies;
    // When the expansion fails, first keeps its path and the comparison goes on with the
    // compressed file itself.
    if (Uncompress::IsCompressedName(first) && ScriptBlock::expandCompressedCopy(first, kFolderFirstExpanded))
        copies.push_back(first.getFullPath());
    if (Uncompress::IsCompressedName(second) && ScriptBlock::expandCompressedCopy(second, kFolderSecondExpanded))
        copies.push_back(second.getFullPath());
    CStdString order;
    // The comparison result becomes decimal text, since compareStrings works on strings; a result
    // of 0 is passed as "0".
    order.Format("%d", FileOp::CompareVersions(first, second));
    const bool result = ScriptBlock::compareStrings(order, a[3], a[2]);
    // Runs after the comparison, which needs the copies. Only paths noted as expanded are in the
    // list, so the files named by the script are not removed.
    for (const CStdString& copy : copies) FileOp::Remove(PathObject(copy), FileOp::kRemoveNotAtReboot);
    return result;
}

// A name the expansion would write: a separator, a drive or ".." would take it out of its folder.
bool isPlainFileName(const CStdString& name) {
    // "a.dll" passes, while "..\a.dll" and "C:a.dll" do not. The test for ".." is a plain search,
    // so "a..b" is refused too.
    return !name.empty() && name.find_first_of("\\/:") == CStdString::npos && name.find("..") == CStdString::npos;
}

// Whether the display name of the model's stream is the name of an installed driver.
bool streamInstalled(const CStdString& model, const CStdString& stream, const Texts& installed,
                     CStdString& displayName) {
    return DriversIni::getStreamDisplayName(model, stream, displayName) && !displayName.empty() &&
           containsNoCase(installed, displayName);
}

}  // namespace

// Collects the models whose driver is installed and picks one. The return value says whether there
// was a match, not whether model was filled.
bool ScriptBlock::findInstalledModel(CStdString& model) {
    Texts installed;
    PrinterOp::GetInstalledDrivers(installed);
    Texts models;
    DriversIni::getModels(models, "");
    Texts matches;
    for (const char* stream : {kStreamPcl, kStreamPs}) {
        // Models are matched by their PS driver only when none matched by PCL.
        if (!matches.empty()) break;
        for (const CStdString& candidate : models) {
            CStdString displayName;
            if (!DriversIni::getStreamDisplayName(candidate, stream, displayName) || displayName.empty()) continue;
            for (const CStdString& driver : installed)
                if (driver.EqualsNoCase(displayName)) matches.push_back(candidate);
        }
    }
    model.clear();
    // A single match is taken as it is. Of several, the first that supports more than one stream
    // wins: with A offering only PCL and B offering PCL and PS, the result is B. If no match has
    // two streams, model stays empty and the function still returns true.
    if (matches.size() == 1) {
        model = matches.front();
    } else {
        for (const CStdString& match : matches) {
            Texts streams;
            DriversIni::getSupportedStreams(match, streams);
            if (streams.size() > 1) {
                model = match;
                break;
            }
        }
    }
    return !matches.empty();
}

// Succeeds only when the choice is unambiguous, first of the driver and then of the printer;
// otherwise printer is left untouched.
bool ScriptBlock::findDefaultPrinter(const CStdString& model, CStdString& printer) {
    Texts installed;
    PrinterOp::GetInstalledDrivers(installed);
    Texts streams;
    DriversIni::getSupportedStreams(model, streams);
    const CStdString defaultStream = DriversIni::getDefaultDriver(model);
    Texts candidates;
    CStdString choice;
    bool defaultFound = false;
    for (const CStdString& stream : streams) {
        if (defaultFound) break;
        CStdString displayName;
        if (!streamInstalled(model, stream, installed, displayName)) continue;
        if (stream.EqualsNoCase(defaultStream)) {
            choice = displayName;
            defaultFound = true;
        } else {
            candidates.push_back(displayName);
        }
    }
    // An installed default driver displaces the others collected so far. With PCL and PS installed
    // and PS as default, only PS remains. If the default is not installed, exactly one other
    // driver must be.
    if (defaultFound) candidates.assign(1, choice);
    if (candidates.size() != 1) return false;
    PrinterPortMap printers;
    // The chosen driver must have exactly one printer; with two there is no telling which is
    // meant.
    if (!PrinterOp::GetPrintersForDrivers(printers, candidates) || printers.size() != 1) return false;
    printer = printers.begin()->first;
    return true;
}

// On success path names the expanded copy, which the caller has to remove. On failure path is
// unchanged, so the caller can go on with the original.
bool ScriptBlock::expandCompressedCopy(PathObject& path, const CStdString& folder) {
    PathObject target = SystemPath(SystemPath::kTemp, true);
    target.appendFolder(folder);
    if (!FileOp::DirExists(target, true)) return false;
    // The name stored in the compressed file must stay a plain name in that folder.
    CStdString expanded;
    // When no stored name can be read there is nothing to check, and the target keeps the
    // compressed file's own name.
    if (Uncompress::GetExpandedName(path.getFullPath(), expanded) == 1) {
        const CStdString prefix = path.getFolder() + "\\";
        // For C:\pkg\a.dl_ an expanded name of C:\pkg\a.dll leaves "a.dll". A name that does not
        // start with the source folder becomes empty, which isPlainFileName refuses.
        const CStdString stored =
            expanded.Left(static_cast<int>(prefix.size())).EqualsNoCase(prefix) ? expanded.substr(prefix.size()) : "";
        if (!isPlainFileName(stored)) {
            getDebugLog() << "ScriptBlock::expandCompressedCopy: refused the stored name of " << path.getFullPath()
                          << std::endl;
            return false;
        }
    }
    target.setFileName(path.getFileName());
    CStdString written;
    if (!Uncompress::UncompressFile(path, target, written, false)) return false;
    // The path is taken from written, which UncompressFile fills, because the file's final name
    // may differ from the one set in target.
    path = PathObject(written);
    return true;
}

const std::vector<BlockCondition>& systemConditions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A row gives the name used in scripts, the fewest and most arguments, and the
    // function. Script names can differ from function names, as in "DoesFileExists", so renaming a
    // row breaks scripts. The range cannot express a gap: IsDirectoryValid with two arguments and
    // IsReqSatisfied with one fall within their limits and are turned down by the functions
    // themselves.
    static const std::vector<BlockCondition> table = {
        {"IsAdmin", 0, -1, isAdministrator},
        {"CheckOS", 1, 1, checkOS},
        {"IsServiceRunning", 1, 1, isServiceRunning},
        {"IsProcessActive", 2, 2, isProcessActive},
        {"RegExists", 2, 4, regExists},
        {"IniSectionKeyExists", 2, 4, iniSectionKeyExists},
        {"ValidateComputer", 3, 3, validateComputer},
        {"CheckMutex", 2, 2, checkMutex},
        {"LookupDir", 3, 3, lookupDir},
        {"IsModelInstalled", 1, 1, isModelInstalled},
        {"IsAbleToSetADefault", 2, 2, isAbleToSetADefault},
        {"DoesFileExists", 1, 1, doesFileExist},
        {"CopyFile", 2, 2, copyFile},
        {"IsDirectoryValid", 1, 3, isDirectoryValid},
        {"IsCompInstallable", 1, 2, isCompInstallable},
        {"IsReqSatisfied", 0, 2, isReqSatisfied},
        {"IsLangSupported", 1, 1, isLangSupported},
        {"IsDeviceConnected", 1, 1, isDeviceConnected},
        {"DoesDriverExists", 2, 2, doesDriverExist},
        {"IsSharedNameValid", 1, 1, isSharedNameValid},
        {"CompareFileVer", 4, 4, compareFileVer},
    };
    return table;
}
