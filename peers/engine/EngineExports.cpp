// The exports of "engine.dll". Only these six names are visible outside the library; its
// copies of our libraries stay private, so they never bind to the program's.

#include "peers/engine/EngineExports.h"

#include <memory>

#include "engine/CustomFactory.h"
#include "foundation/DebugLog.h"
#include "foundation/IniFile.h"
#include "foundation/KeptFolders.h"
#include "foundation/NlsFile.h"
#include "foundation/PathObject.h"
#include "foundation/RebootReplace.h"
#include "foundation/SystemPath.h"
#include "peers/engine/EngineChannel.h"
#include "peers/engine/UninstallRun.h"
#include "platform/SystemFolders.h"
#include "services/AnswersFile.h"
#include "services/DriversIni.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

#define ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct EngineState {
    CStdString language;
    int testMode = 0;
    std::unique_ptr<EngineChannel> channel;
};

EngineState& state() {
    static EngineState engine;
    return engine;
}

// The product's "Config" folder: beside the folder this library lies in (the program's
// folder), else beside the running program's folder.
bool configFolder(PathObject& folder) {
    std::string library;
    if (plat::libraryFileName(reinterpret_cast<const void*>(&configFolder), library)) {
        folder.setFullPath(library);
    } else {
        folder = SystemPath(SystemPath::kProgramFolder);
    }
    if (!folder.hasFolder()) return false;
    folder = folder.getParent();
    folder.appendFolder("Config");
    return true;
}

// Reads the product description and the language files of the product this library belongs
// to; the product key is the owner the run works for.
bool loadProduct(CStdString& productKey) {
    PathObject config;
    if (!configFolder(config)) {
        getDebugLog() << "Engine::DoUninstallA: cannot tell where the product's Config folder is." << std::endl;
        return false;
    }
    PathObject productFile = config;
    productFile.setFileName("product.ini");
    productIni().Clear();
    if (!loadProductIni(productFile.getFullPath()) || !getProductKey(productKey) || productKey.empty()) {
        getDebugLog() << "Engine::DoUninstallA: no product key in " << productFile.getFullPath() << std::endl;
        return false;
    }
    // The catalogue tells the product's printer drivers, as the uninstaller's collection does.
    PathObject catalogue = config;
    catalogue.setFileName("Drivers.ini");
    DriversIni::Initialize(catalogue.getFullPath());
    PathObject languages = config;
    languages.appendFolder("NLS");
    NlsFile::InitializeFromFiles(languages.getFolder(), state().language);
    return true;
}

// The product's removal as the answers file selects it; false when it could not start or
// the log could not be saved.
bool removeProduct(const CStdString& answersPath, EngineChannel* channel) {
    CStdString productKey;
    if (!loadProduct(productKey)) return false;
    IniFile answers;
    if (answersPath.empty() || !answers.Read(answersPath)) {
        getDebugLog() << "Engine::DoUninstallA: cannot read the answers file " << answersPath << std::endl;
        return false;
    }
    UninstallLog log(2);
    log.SetProductKey(productKey);
    log.Load(false, false);
    GuiTransfer* progress = channel && channel->isConnected() ? channel : nullptr;
    UninstallRun run(answers, log, progress);
    PathObject config;
    if (configFolder(config)) run.setConfigFolder(config.getFolder());
    // The components' CIF files take their language from the answers file.
    setFactoryAnswers(&answers);
    const bool done = run.run();
    setFactoryAnswers(nullptr);
    return done;
}

int uninstall(const char* answersFile, const char* nameValues, const char* logFile) {
    // The library's own copy of the guard takes them before the run's actions can move them.
    KeptFolders::takeAtStart();
    getDebugLog().setFileName(logFile ? logFile : "");
    EngineState& engine = state();
    const CStdString answersPath = answersFile ? answersFile : "";
    getDebugLog() << "Engine::DoUninstallA: answers file " << answersPath << std::endl;
    // Only the names: a value given on the command line may be a password.
    const std::string lines = nameValues ? nameValues : "";
    for (std::size_t start = 0, end; start < lines.size(); start = end + 1) {
        end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::size_t equals = lines.find('=', start);
        if (equals < end) getDebugLog() << "Engine::DoUninstallA: variable " << lines.substr(start, equals - start) << std::endl;
    }
    getDebugLog() << "Engine::DoUninstallA: language " << (engine.language.empty() ? "(default)" : engine.language.c_str())
                  << ", test mode " << engine.testMode << ", "
                  << (engine.channel && engine.channel->isConnected() ? "reporting to the GUI" : "no GUI: silent")
                  << std::endl;
    setRebootRequired(false);

    const bool done = removeProduct(answersPath, engine.channel.get());
    getDebugLog() << "Engine::DoUninstallA: done, " << (done ? "succeeded" : "failed")
                  << (isRebootRequired() ? "; Windows must restart to finish." : ".") << std::endl;
    engine.channel.reset();
    return done ? 1 : 0;
}

}  // namespace

ENGINE_EXPORT void SetupGuiIpc() {
    EngineState& engine = state();
    engine.channel = std::make_unique<EngineChannel>();
    if (!engine.channel->connect()) engine.channel.reset();
}

ENGINE_EXPORT void SetLanguageA(const char* language) { state().language = language ? language : ""; }

ENGINE_EXPORT void SetTestMode(int mode) { state().testMode = mode; }

ENGINE_EXPORT int DoUninstallA(const char* answersFile, const char* nameValues, const char* logFile) {
    return uninstall(answersFile, nameValues, logFile);
}

ENGINE_EXPORT int GetRebootAlert() {
    const bool reboot = isRebootRequired();
    getDebugLog() << "Engine::GetRebootAlert: " << (reboot ? "restart needed" : "no restart needed") << std::endl;
    return reboot ? 1 : 0;
}

ENGINE_EXPORT int ValidateScriptA(const char* answersFile) {
    const CStdString path = answersFile ? answersFile : "";
    IniFile answers;
    bool valid = !path.empty() && answers.Read(path);
    if (valid) {
        const IniSection* version = answers.FindSection(AnswersFile::kVersionSection);
        CStdString scriptVersion;
        valid = answers.FindSection(AnswersFile::kUninstallSection) ||
                (version && version->GetValue(AnswersFile::kScriptVersionKey, scriptVersion) && !scriptVersion.empty());
    }
    getDebugLog() << "Engine::ValidateScriptA: " << path << (valid ? " is" : " is not") << " an answers file."
                  << std::endl;
    return valid ? 1 : 0;
}
