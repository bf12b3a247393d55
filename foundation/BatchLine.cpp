/*
 * Paths taken from data become lines of a batch file here, or are refused with a reason. A path
 * passes the checks in refusalFor first, cheap text checks before anything that asks the system;
 * its normalised form then goes to the line builders, which quote it but check nothing again. The
 * last three functions answer a separate question about command lines: whether the command
 * interpreter would act on characters in the parameters.
 */
#include "foundation/BatchLine.h"

#include <algorithm>
#include <cctype>

#include "foundation/DebugLog.h"
#include "foundation/KeptFolders.h"
#include "foundation/OSInfo.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// "X:\..." (or "X:/..."): a drive and its root. Relative and drive-relative paths ("C:a"),
// rooted ones without a drive, shares and device forms ("\\?\", "\\.\") are not.
bool hasDriveAndRoot(const CStdString& path) {
    // The length test comes first so that the three index reads stay in range. The cast matters
    // because std::isalpha is undefined for a negative char, which a byte above 0x7F can be.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// `kept` is only asked about what is deleted.
const char* refusalFor(const CStdString& path, BatchEntry kind, const KeptFolders* kept, std::string& normal) {
    // A refusal up to the normalising step leaves `normal` empty, but a later one (a kept folder,
    // a folder given as a file) leaves the full path in it. Callers must go by the returned
    // reason, not by `normal`.
    normal.clear();
    if (path.empty()) return "no path";
    if (hasControlCharacter(path)) return "a control character";
    if (!hasDriveAndRoot(path)) return "not a full path with a drive";
    if (path.find('"') != std::string::npos) return "a double quote";
    if (path.find_first_of("*?") != std::string::npos) return "a wildcard";
    normal = plat::fullWindowsPath(path);
    if (normal.empty()) return "a name Windows refuses";
    // This also protects the lines below, which use `kept` without another null test;
    // batchPreamble passes nullptr.
    if (kind == BatchEntry::kPlace || !kept) return nullptr;
    const KeptFolders::Reason reason =
        kind == BatchEntry::kFile ? kept->reasonForFile(normal) : kept->reasonFor(normal);
    if (reason) return KeptFolders::explain(reason);
    if (kind == BatchEntry::kFile) {
        // "del" of a folder deletes the files in it.
        const std::uint32_t attributes = plat::getFileAttributes(normal);
        // A path whose attributes can't be read, such as a file already gone, is not refused.
        if (attributes != plat::kInvalidAttributes && (attributes & plat::kAttrDirectory)) return "a folder";
    }
    return nullptr;
}

}  // namespace

const char* batchPathRefusal(const CStdString& path, BatchEntry kind, const KeptFolders& kept, std::string& normal) {
    return refusalFor(path, kind, &kept, normal);
}

CStdString batchLinePath(const CStdString& path, BatchEntry kind, const KeptFolders& kept, const char* who) {
    std::string normal;
    if (const char* refusal = batchPathRefusal(path, kind, kept, normal)) {
        getDebugLog() << who << ": left out of the batch file: " << printablePath(path) << " (" << refusal << ")"
                      << std::endl;
        return CStdString();
    }
    return normal;
}

CStdString batchQuoted(const CStdString& checked) {
    // "C:\50%\a" becomes "C:\50%%\a" between quotes. A quote inside the name is not escaped, so
    // the path must have passed refusalFor.
    CStdString text = checked;
    text.Replace("%", "%%");
    return "\"" + text + "\"";
}

std::vector<CStdString> batchPreamble(const CStdString& folder, const char* who) {
    std::string normal;
    if (const char* refusal = refusalFor(folder, BatchEntry::kPlace, nullptr, normal)) {
        getDebugLog() << who << ": no batch file in " << printablePath(folder) << " (" << refusal << ")" << std::endl;
        return {};
    }
    // The drive first, then its folder: both interpreters, old and new, know these forms.
    if (OSInfo().Is9x()) return {"@echo off", normal.substr(0, 2), "cd " + batchQuoted(normal)};
    // "cd" alone does not change the current drive, hence the separate line: for "C:\Temp" the
    // first two characters give "C:", and the folder follows.
    return {"@echo off", "setlocal DisableDelayedExpansion", normal.substr(0, 2), "cd " + batchQuoted(normal)};
}

CStdString batchDeleteFileLine(const CStdString& checked) {
    // DELTREE would take a whole folder as readily as a file, so the path should have been checked
    // as kFile, which refuses an existing folder.
    return (OSInfo().Is9x() ? "deltree /y " : "del /f ") + batchQuoted(checked);
}

CStdString batchRemoveTreeLine(const CStdString& checked) {
    return (OSInfo().Is9x() ? "deltree /y " : "rd /s /q ") + batchQuoted(checked);
}

bool isBatchProgram(const CStdString& program) {
    std::string name = program;
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    std::string full = normalFolderPath(name);
    // A name Windows refuses to normalise is judged as it stands, without what Windows drops.
    if (full.empty()) {
        full = name;
        while (!full.empty() && (full.back() == ' ' || full.back() == '.')) full.pop_back();
    }
    // Below four characters the subtraction in the next line would wrap around and substr would
    // throw.
    if (full.size() < 4) return false;
    const CStdString extension = CStdString(full.substr(full.size() - 4));
    return extension.EqualsNoCase(".bat") || extension.EqualsNoCase(".cmd");
}

bool batchParametersRunCommands(const CStdString& program, const CStdString& parameters) {
    // The character search runs first, so the path is normalised just when one of them is present.
    // Quotes in the parameters are not considered: a quoted "&" counts too.
    return parameters.find_first_of("&|<>^\r\n") != std::string::npos && isBatchProgram(program);
}

bool batchCommandLineRunsCommands(const CStdString& commandLine) {
    const std::size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    std::size_t end = start;
    // For "C:\My App\a.bat" in quotes followed by x&y, the blank in "My App" is inside quotes and
    // does not end the program; the one after the closing quote does. The program keeps its quotes
    // here, and isBatchProgram takes them out.
    for (bool quoted = false; end < commandLine.size(); ++end) {
        const char c = commandLine[end];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) break;
    }
    return batchParametersRunCommands(commandLine.substr(start, end - start), commandLine.substr(end));
}
