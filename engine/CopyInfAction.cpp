/*
 * Copies an INF into the system's INF store by calling setupapi.dll, which is loaded only when the
 * action runs. Perform first tests the Windows version and, if asked, the catalog, so a refusal
 * leaves the system untouched. After the copy it logs the stored file on systems before Vista and
 * keeps its name for getInstalledName.
 */
#include "engine/CopyInfAction.h"

#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/TextFile.h"
#include "platform/Errors.h"
#include "platform/InfStore.h"
#include "platform/SystemLibrary.h"
#include "services/UninstallLog.h"

CopyInfAction::CopyInfAction(std::vector<CStdString> parameters) {
    // A short action line is padded with empty fields, so the indexes below exist; an empty media
    // location later falls back to the INF's folder.
    parameters.resize(4);
    infPath_.setFullPath(parameters[0]);
    checkCatalog_ = parameters[1] == "1";
    mediaLocation_ = parameters[3];
}

bool CopyInfAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const CopyInfAction*>(&other);
    return o && o->infPath_ == infPath_;
}

bool CopyInfAction::checkCatalog() {
    CStdString catalog;
    if (!QuickReadIniString(infPath_.getFullPath(), "Version", "CatalogFile", catalog) || catalog.empty()) return false;
    PathObject catalogPath = infPath_;
    catalogPath.setFileName(catalog);
    TextFile file;
    if (!file.Open(catalogPath.getFullPath(), TextFile::kRead, TextFile::kDetect)) return false;
    CStdString line;
    file.ReadString(line);
    file.Close();
    line.TrimLeft();
    line.TrimRight();
    // A package without a signed catalog ships a placeholder whose text the language files hold.
    return !line.empty() && line != NlsFile::GetString("DummyCATString");
}

bool CopyInfAction::Perform() {
    const OSInfo os;
    if (!os.Is2000OrLater()) return false;
    if (checkCatalog_ && !checkCatalog()) return false;
    void* setupApi = plat::loadSystemLibrary("setupapi.dll");
    auto copyOemInf = reinterpret_cast<plat::SetupCopyOEMInfProc>(
        setupApi ? plat::getSystemProcAddress(setupApi, "SetupCopyOEMInfA") : nullptr);
    if (!copyOemInf) return false;

    const CStdString source = infPath_.getFullPath();
    const CStdString location = mediaLocation_.empty() ? infPath_.getFolder() : mediaLocation_;
    std::string stored;
    const bool copied = copyOemInf(source.c_str(), location.c_str(), plat::kSpostPath, plat::kSpCopyNoOverwrite, stored);
    // Must directly follow the copy: writing the log first could overwrite the thread's error
    // code, which is tested below.
    const std::uint32_t code = plat::lastError();
    getDebugLog() << "CopyInfAction::Perform: SetupCopyOemInf of " << source << " ended with code " << code << std::endl;
    // With overwriting switched off, an INF already in the store is reported as a failure with
    // this code; it counts as success here.
    if (!copied && code != plat::kErrorFileExists) {
        getDebugLog() << "CopyInfAction::Perform: SetupCopyOemInf of " << source << " failed with code " << code
                      << std::endl;
        return false;
    }
    if (!os.IsVista()) {
        CStdString precompiled = stored;
        // Lower case first, so that OEM3.INF also becomes oem3.pnf.
        precompiled.MakeLower();
        precompiled.Replace(".inf", ".pnf");
        writeToLog(kUnstFile, "", stored);
        writeToLog(kUnstFile, "", precompiled);
    }
    if (!(os.IsVista() && !copied)) installedName_ = stored;
    return true;
}
