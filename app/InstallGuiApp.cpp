/*
 * Prepares everything the program needs to know about its product before a window is shown. OnInit
 * runs the steps in a fixed order: product.ini is loaded first, since the log name, the driver
 * catalogue choice and the product variables are read from it, and the language follows once the
 * log has its file. The steps share the caller's variable map, and those that write to it accept a
 * null one. checkPlatform stands apart from OnInit and relies on the product description being
 * loaded already.
 */
#include "app/InstallGuiApp.h"

#include <memory>
#include <vector>

#include "engine/ComponentInfo.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/Resolver.h"
#include "foundation/SortedList.h"
#include "foundation/SystemPath.h"
#include "services/DriversIni.h"
#include "services/PrinterInfScan.h"
#include "services/ProductDescription.h"

namespace {

CStdString inConfigFolder(const char* name) {
    PathObject path = configFolder();
    path.setFileName(name);
    return path.getFullPath();
}

}  // namespace

PathObject configFolder() {
    // With the program in "X/Bin", for example, the result is "X/Config".
    PathObject folder = SystemPath(SystemPath::kProgramFolder).getParent();
    folder.appendFolder("Config");
    return folder;
}

bool InstallGuiApp::OnInit(const CStdString& language, VariableMap* variables, bool uninstallMode,
                           ComponentInfoMap* components) {
    FileOp::DirExists(SystemPath(SystemPath::kTemp, true), true);

    const CStdString productFile = inConfigFolder("product.ini");
    // A failed load is logged but does not stop the setup; the later steps go on with whatever the
    // product getters return.
    const bool productRead = loadProductIni(productFile);
    if (!productRead) {
        getDebugLog() << "InstallGuiApp::OnInit:Initialize: invalid product.ini." << std::endl;
        getDebugLog() << "\t(path: " << productFile << ")" << std::endl;
    }

    // A log file chosen earlier is kept. Otherwise the log goes to the temp folder under the
    // product's name for it, or as "install.log" if product.ini was not read or names none.
    if (getDebugLog().getFileName().empty()) {
        PathObject logFile = SystemPath(SystemPath::kTemp);
        CStdString logName;
        if (!productRead || !getLogName(logName)) logName = "install.log";
        logFile.setFileName(logName);
        getDebugLog().setFileName(logFile.getFullPath());
    }

    // Runs before applyProductVariables, which skips names already present, so a product variable
    // called "CurrentLanguage" cannot replace the language set here.
    initLanguage(language, variables);

    CStdString useDriversIni;
    // Only the value "1" asks for the catalogue file; uninstall mode uses it whatever the product
    // says.
    const bool wantsCatalogue = getProductValue("GENERAL", "UseDriversIni", useDriversIni) &&
                                useDriversIni.EqualsNoCase("1");
    initDriverCatalogue(wantsCatalogue || uninstallMode);

    if (variables) applyProductVariables(variables);
    if (!uninstallMode) checkSystemRequirements(components, variables);
    return true;
}

bool initLanguage(const CStdString& language, VariableMap* variables) {
    // The language table follows the machine's user, not the host's locale: the process
    // locale stays the classic one.
    PathObject nls = configFolder();
    nls.appendFolder("NLS");
    NlsFile::InitializeFromFiles(nls.getFullPath(), language);
    // Stores the language NlsFile reports after loading, not the one requested, and overwrites an
    // earlier entry.
    if (variables) (*variables)["CurrentLanguage"] = NlsFile::GetLanguage();
    return true;
}

bool initDriverCatalogue(bool useCatalogueFile) {
    if (useCatalogueFile) {
        DriversIni::Initialize(inConfigFolder("Drivers.ini"));
        return true;
    }
    // Without the file the catalogue comes from the printer INFs of the media's driver
    // folders, one for each family of Windows; a family the product names no folder for
    // adds the media's top folder. A folder named twice is read once.
    SortedList<PathObject> folders(SortedList<PathObject>::kRejectDuplicates);
    for (const int type : {OSInfo::kWin98, OSInfo::kWinNT4, OSInfo::kWin2000, OSInfo::kWin64}) {
        PathObject folder = SystemPath(SystemPath::kProgramParent, true);
        CStdString subFolder;
        // The product's folder name may contain variables, so it is resolved before being appended
        // to the media's top folder.
        if (getDriverDirFor(subFolder, OSInfo(type))) folder.appendFolder(resolveText(subFolder));
        folders.insert(folder);
    }
    scanDriverInfFolders(folders, PathObject(), DriversIni::globalFile());
    return true;
}

bool applyProductVariables(VariableMap* variables) {
    if (!variables) return false;
    std::vector<CStdString> pairs;
    getProductVariables(pairs);
    for (const auto& pair : pairs) {
        // Splits at the first equals sign, so "A=b=c" gives the name "A" and the value "b=c". If a
        // name comes twice, the first pair wins, because the second finds it in the map.
        const std::size_t equals = pair.find('=');
        const CStdString name = pair.Left(static_cast<int>(equals));
        if (variables->find(name) == variables->end()) (*variables)[name] = pair.Mid(static_cast<int>(equals) + 1);
    }
    return true;
}

bool checkPlatform() {
    std::vector<CStdString> platforms;
    if (!getPlatformList(platforms)) return true;
    std::vector<CStdString> tags;
    OSInfo().GetOsTags(tags);
    // Each entry is a copy, upper-cased before an exact comparison, so the tags from GetOsTags
    // must be upper-case to match. One match is enough; a list without a match gives false.
    for (CStdString entry : platforms) {
        entry.MakeUpper();
        for (const auto& tag : tags) {
            if (entry == tag) return true;
        }
    }
    return false;
}

bool checkSystemRequirements(ComponentInfoMap* components, VariableMap* variables) {
    // Declared at function level so that a map made here outlives the product pointer taken from
    // it below.
    std::unique_ptr<ComponentInfoMap> own;
    if (!components) {
        own = std::make_unique<ComponentInfoMap>();
        components = own.get();
    }
    ::checkSystemRequirements(*components);
    const ProductStatus* product = components->product();
    // Without a product entry or a variable map there is nothing to publish, yet the component
    // check above has already run.
    if (!product || !variables) return true;
    static const struct {
        const char* requirement;
        const char* variable;
    } kRequirements[] = {{"ProcessorSpeed", "SYSREQ_CPU"}, {"Memory", "SYSREQ_MEMORY"}, {"DiskSpace", "SYSREQ_SPACE"}};
    // Each requirement yields three variables: "Memory" sets SYSREQ_MEMORY, SYSREQ_MEMORYMIN and
    // SYSREQ_MEMORYACCEPT. Unlike the product variables, these replace values already in the map.
    for (const auto& r : kRequirements) {
        const CStdString name = r.variable;
        (*variables)[name] = product->getRequirement(r.requirement);
        (*variables)[name + "MIN"] = product->getMinRequirement(r.requirement);
        (*variables)[name + "ACCEPT"] = product->getAcceptRequirement(r.requirement);
    }
    return true;
}
