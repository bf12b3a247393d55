/*
 * Expands a compressed setup file by way of a work file in the temp folder and copies the result
 * over its target. UncompressFile drives the steps: NameExpanded gives the target its uncompressed
 * name, the work file takes the same name, and the compression type then decides between the LZ
 * functions and the setup library. The library handle behind setupApi() is shared state, filled by
 * LoadSetupApi, which has to succeed before a function is looked up in it. The installed target is
 * not touched until the expansion has succeeded.
 */
#include "foundation/Uncompress.h"

#include <cctype>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/OSInfo.h"
#include "foundation/SystemPath.h"
#include "platform/Decompress.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/SystemLibrary.h"

namespace {

// Returns a reference, so LoadSetupApi can store the handle through it. A failed load leaves it
// null, and the next call tries again.
void*& setupApi() {
    static void* module = nullptr;
    return module;
}

// The part of a name from its last "." on; empty when it has none.
CStdString extensionOf(const CStdString& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? CStdString() : CStdString(name.substr(dot));
}

// Cuts at the last dot alone: "a.b.dl_" gives "a.b".
CStdString withoutExtension(const CStdString& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : CStdString(name.substr(0, dot));
}

// A work file that cannot be deleted is logged and nothing more; the result of UncompressFile does
// not depend on it.
void removeWorkFile(const PathObject& work) {
    if (!FileOp::Remove(work, 0))
        getDebugLog() << "Uncompress::UncompressFile: could not delete temp file " << work.getFullPath() << std::endl;
}

}  // namespace

bool Uncompress::IsCompressedName(const PathObject& path) {
    const CStdString name = path.getFileName();
    return name.size() > 1 && name.back() == '_';
}

bool Uncompress::LoadSetupApi() {
    if (setupApi()) return true;
    setupApi() = plat::loadSystemLibrary("setupapi.dll");
    if (!setupApi()) {
        getDebugLog() << "Uncompress::LoadSetupApi: SetupAPI library was not loaded. Stop." << std::endl;
        return false;
    }
    getDebugLog() << "Uncompress::LoadSetupApi: Loaded SetupAPI Library." << std::endl;
    return true;
}

int Uncompress::GetCompressionType(const CStdString& path) {
    if (!LoadSetupApi()) return kUnknown;
    auto ex = reinterpret_cast<plat::SetupGetFileCompressionInfoExProc>(
        plat::getSystemProcAddress(setupApi(), "SetupGetFileCompressionInfoExA"));
    auto plain = reinterpret_cast<plat::SetupGetFileCompressionInfoProc>(
        plat::getSystemProcAddress(setupApi(), "SetupGetFileCompressionInfoA"));
    std::uint32_t sourceSize = 0, targetSize = 0, type = 0;
    // The two functions report success in opposite ways: the Ex form returns nonzero, the older
    // form returns 0 as its error code. The older one is used when the Ex form is not exported.
    if (ex) return ex(path, sourceSize, targetSize, type) ? static_cast<int>(type) : kUnknown;
    if (plain) {
        std::string actualName;
        return plain(path, actualName, sourceSize, targetSize, type) == 0 ? static_cast<int>(type) : kUnknown;
    }
    getDebugLog() << "Uncompress::GetCompressionType: Function in SetupApi.dll GetFileCompressionInfoEx or "
                     "GetFileCompressionInfo failed to load. "
                  << std::endl;
    return kUnknown;
}

int Uncompress::GetExpandedName(const CStdString& path, CStdString& out) {
    constexpr int kNotFound = plat::kLzBadValue;
    const int type = GetCompressionType(path);
    if (type == kNone || type == kLz) {
        std::string expanded;
        const int result = plat::getExpandedName(path, expanded);
        if (result == 1) out = expanded;
        return result;
    }
    // An unknown type and a cabinet of another kind end here too, with out left as it was.
    if (type != kMszip) return kNotFound;
    // A one-file cabinet names its file in its header: look for the base name there.
    const PathObject source(path);
    // For "SETUP.DL_" the base is "setup". If the lowered header bytes hold "setup.dll" followed
    // by a NUL, the search stops at its "s" and out becomes the source folder plus "\setup.dll".
    // The name found this way is therefore in lower case.
    CStdString base = withoutExtension(source.getFileName());
    base.MakeLower();
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return kNotFound;
    char head[99];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    CStdString bytes(head, got);
    bytes.MakeLower();
    // An empty base would match at position 0 of whatever was read, so it counts as not found.
    const std::size_t at = base.empty() ? std::string::npos : bytes.find(base);
    if (at == std::string::npos) return kNotFound;
    // Without a NUL after the match, the name runs to the end of the bytes read.
    const std::size_t end = bytes.find('\0', at);
    out = source.getFolder() + "\\" + bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return 1;
}

bool shortenLongPath(PathObject& path) {
    // A path of exactly 126 characters is left alone. Just the folder is shortened, so a long file
    // name can still keep the path over the limit; the result is then false although the folder
    // has already been replaced.
    constexpr std::size_t kLimit = 126;
    CStdString full = path.getFullPath();
    if (full.size() <= kLimit) return true;
    if (full.find('\\') == std::string::npos) return false;
    std::string shortFolder;
    if (!plat::getShortPathName(path.getFolder(), shortFolder)) return false;
    path.setFolder(shortFolder);
    return path.getFullPath().size() <= kLimit;
}

// May change the folder in the caller's object. UncompressFile therefore passes its own copy of
// the source and keeps the unshortened spelling in sourceText; its work path stays in the short
// form for the later copy and delete.
int Uncompress::LzOpenFile(PathObject& path, unsigned style) {
    shortenLongPath(path);
    return plat::lzOpenFile(path.getFullPath(), style);
}

bool Uncompress::NameExpanded(const PathObject& source, PathObject& target) {
    CStdString expanded;
    const bool found = GetExpandedName(source.getFullPath(), expanded) == 1;
    if (found) {
        const CStdString expandedName = PathObject(expanded).getFileName();
        CStdString name = expandedName;
        // On 9x the base name comes from the source and just the extension from the expansion:
        // "Setup.dl_" with "SETUP.DLL" gives "Setup.DLL".
        if (OSInfo().Is9x()) name = withoutExtension(source.getFileName()) + extensionOf(expandedName);
        target.setFileName(name);
    }
    CStdString name = target.getFileName();
    // Runs whether or not a name was found: "driver.syS" becomes "driver.sys", while "DRIVER.SYS"
    // stays. The size test keeps the index of the last letter but one in range.
    if (name.size() > 1 && std::islower(static_cast<unsigned char>(name[name.size() - 2]))) {
        name.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(name.back())));
        target.setFileName(name);
    }
    return found;
}

bool Uncompress::UncompressFile(const PathObject& sourcePath, PathObject& target, CStdString& out,
                                bool checkVersion) {
    PathObject source = sourcePath;
    const CStdString sourceText = source.getFullPath();
    if (!FileOp::FileExists(source)) {
        getDebugLog() << "Uncompress::UncompressFile: Could not open file " << sourceText << "." << std::endl;
        return false;
    }
    if (!LoadSetupApi()) return false;
    auto decompress = reinterpret_cast<plat::SetupDecompressOrCopyFileProc>(
        plat::getSystemProcAddress(setupApi(), "SetupDecompressOrCopyFileA"));

    PathObject work = SystemPath(SystemPath::kTemp);
    if (!NameExpanded(source, target)) {
        getDebugLog() << "Uncompress::UncompressFile: Could not get the uncompressed "
                      << "name of the file " << source.getFileName() << "." << std::endl;
    }
    // Has to follow NameExpanded, which may have just renamed the target. A name that was not
    // found does not stop the expansion; the target's own name is used.
    work.setFileName(target.getFileName());

    // For a cabinet this handle merely proves that the source can be opened, as the setup library
    // works from the path.
    const int in = LzOpenFile(source, plat::kLzOpenRead);
    if (in < 0) {
        getDebugLog() << "Uncompress::UncompressFile: Could not open file " << sourceText << std::endl;
        return false;
    }
    bool expandedOk = false;
    bool holdBackPossible = true;
    const int type = GetCompressionType(sourceText);
    if (type == kNone || type == kLz) {
        const int outHandle = LzOpenFile(work, plat::kLzOpenCreate);
        if (outHandle >= 0) {
            expandedOk = plat::lzCopy(in, outHandle) >= 0;
            plat::lzClose(outHandle);
        }
    } else if (type == kMszip && decompress) {
        // The target is replaced as a whole once the expansion succeeded, never deleted
        // before it; as for a target that is gone, no version test holds this copy back.
        holdBackPossible = false;
        expandedOk = decompress(sourceText, work.getFullPath(), nullptr) == 0;
    }
    // Both LZ handles are closed before the work file is compared or copied. A type that neither
    // branch handles leaves expandedOk false and ends below.
    plat::lzClose(in);
    if (!expandedOk) {
        getDebugLog() << "Uncompress::UncompressFile: could not uncompress file " << sourceText << std::endl;
        return false;
    }

    if (checkVersion && holdBackPossible && FileOp::FileExists(target)) {
        // A negative result means the work file is older: version 4.0 against an installed 5.0 is
        // held back. Equal versions are decided by file time, and equal times still lead to the
        // copy. When held back, out is not set.
        const int versions = FileOp::CompareVersions(work, target);
        if (versions < 0 || (versions == 0 && FileOp::IsNewerTime(work, target) < 0)) {
            removeWorkFile(work);
            return true;
        }
    }
    bool result = FileOp::Copy(work, target, FileOp::kCopySharingAsLock);
    if (result) {
        out = target.getFullPath();
    } else {
        getDebugLog() << "Uncompress::UncompressFile: could not copy file " << sourceText << std::endl;
    }
    removeWorkFile(work);
    return result;
}
