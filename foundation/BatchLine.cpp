#include "foundation/BatchLine.h"

#include <cctype>

#include "foundation/DebugLog.h"
#include "foundation/KeptFolders.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// "X:\..." (or "X:/..."): a drive and its root. Relative and drive-relative paths ("C:a"),
// rooted ones without a drive, shares and device forms ("\\?\", "\\.\") are not.
bool hasDriveAndRoot(const CStdString& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// `kept` is only asked about what is deleted.
const char* refusalFor(const CStdString& path, BatchEntry kind, const KeptFolders* kept, std::string& normal) {
    normal.clear();
    if (path.empty()) return "no path";
    if (hasControlCharacter(path)) return "a control character";
    if (!hasDriveAndRoot(path)) return "not a full path with a drive";
    if (path.find('"') != std::string::npos) return "a double quote";
    if (path.find_first_of("*?") != std::string::npos) return "a wildcard";
    normal = plat::fullWindowsPath(path);
    if (normal.empty()) return "a name Windows refuses";
    if (kind == BatchEntry::kPlace || !kept) return nullptr;
    if (const KeptFolders::Reason reason = kept->reasonFor(normal)) return KeptFolders::explain(reason);
    if (kind == BatchEntry::kFile) {
        // "del" of a folder deletes the files in it.
        const std::uint32_t attributes = plat::getFileAttributes(normal);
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
    return {"@echo off", "setlocal DisableDelayedExpansion", normal.substr(0, 2), "cd " + batchQuoted(normal)};
}

bool batchParametersRunCommands(const CStdString& program, const CStdString& parameters) {
    std::string name = program;
    // Windows drops trailing dots and blanks from a name: "go.bat." runs go.bat.
    while (!name.empty() && (name.back() == '"' || name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.size() < 4) return false;
    const CStdString extension = CStdString(name.substr(name.size() - 4));
    const bool batch = extension.EqualsNoCase(".bat") || extension.EqualsNoCase(".cmd");
    return batch && parameters.find_first_of("&|<>^\r\n") != std::string::npos;
}
