#include "app/UninstallApp.h"

#include <cstdio>

#include <wx/evtloop.h>
#include <wx/icon.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/thread.h>
#include <wx/window.h>

#include "app/EngineBridge.h"
#include "app/IpcGui.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/Launcher.h"
#include "foundation/NlsFile.h"
#include "foundation/PathObject.h"
#include "foundation/RebootReplace.h"
#include "foundation/Resolver.h"
#include "foundation/SystemPath.h"
#include "foundation/SystemUtils.h"
#include "gui/FrameWindow.h"
#include "gui/GuiNames.h"
#include "gui/MessageDialog.h"
#include "gui/Toolkit.h"
#include "platform/SystemFolders.h"
#include "script/ScriptControl.h"
#include "services/AnswersFile.h"

namespace {

constexpr unsigned int kInstanceWaitMs = 500;
const char* const kFinishedName = "Uninstallation GUI";

void showStartupError(const char* textKey, const char* captionKey) {
    MessageDialog box(nullptr, NlsFile::GetString(textKey).ToWxString(), NlsFile::GetString(captionKey).ToWxString(),
                      kStyleErrorOk);
    box.ShowModal();
}

void showTemplateError() {
    MessageDialog box(nullptr, resolveText("%BuildTemplateErrorMessage%").ToWxString(),
                      resolveText("%InstallErrorTitle%").ToWxString(), kStyleInformationOk);
    box.ShowModal();
}

// A program started outside a product's folder (from the build folder, say) finds nothing to
// remove and still ends with exit code 0: tell the person who started it where it looked.
void reportMissingProductFiles(const CStdString& machine) {
    const PathObject programFolder = SystemPath(SystemPath::kProgramFolder);
    PathObject productIni = configFolder();
    productIni.setFileName("product.ini");
    PathObject engine = programFolder;
    engine.setFileName("engine.dll");
    std::vector<CStdString> missing;
    for (const PathObject* file : {&productIni, &engine}) {
        if (!FileOp::FileExists(*file)) missing.push_back(file->getFullPath());
    }
    if (missing.empty()) return;
    const CStdString productFolder = programFolder.hasFolder()
                                            ? programFolder.getParent().getFullPath()
                                            : CStdString("(none: the program was not started from the machine's drives)");
    std::fprintf(stderr, "uninstaller: the product's files are not there.\n  machine:        %s\n  product folder: %s\n",
                 machine.c_str(), productFolder.c_str());
    for (const auto& file : missing) std::fprintf(stderr, "  missing:        %s\n", file.c_str());
}

// Keeps the windows alive while a started program is waited for: only their drawing with
// paintOnly (input made meanwhile is not acted on during the wait), else every event.
void pumpWindowEvents(bool paintOnly) {
    if (!Toolkit::isRunning() || !wxIsMainThread() || !wxTheApp) return;
    if (paintOnly) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
    } else {
        wxTheApp->Yield(true);
    }
}

// The program's icon: a printer over a bin, 32 and 16 pixels, drawn here so the program file
// needs no resource.
wxIconBundle programIcons() {
    wxIconBundle icons;
    for (int side : {32, 16}) {
        wxImage image(side, side);
        image.InitAlpha();
        const int unit = side / 16;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool paper = x >= 4 * unit && x < 12 * unit && y >= 1 * unit && y < 7 * unit;
                const bool body = x >= 1 * unit && x < 15 * unit && y >= 6 * unit && y < 12 * unit;
                const bool tray = x >= 3 * unit && x < 13 * unit && y >= 12 * unit && y < 15 * unit;
                unsigned char r = 0, g = 0, b = 0, alpha = 0;
                if (paper) r = g = b = 250, alpha = 255;
                else if (body) r = 60, g = 80, b = 140, alpha = 255;
                else if (tray) r = g = b = 120, alpha = 255;
                image.SetRGB(x, y, r, g, b);
                image.SetAlpha(x, y, alpha);
            }
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
}

}  // namespace

UninstallApp& wxGetApp() { return *static_cast<UninstallApp*>(wxApp::GetInstance()); }

UninstallApp::UninstallApp()
    : variableMap(std::make_unique<VariableMap>()), uninstallLog(2), instanceMutex(kInstanceMutexName) {
    setLauncherMessagePump(pumpWindowEvents);
}

UninstallApp::~UninstallApp() = default;

std::vector<CStdString> UninstallApp::commandLineArguments() const {
    if (!arguments_.empty()) return arguments_;
    std::vector<CStdString> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i].ToStdString());
    return arguments;
}

void UninstallApp::readCommandLine() {
    if (commandLineRead_) return;
    commandLineRead_ = true;
    ParseCommandLine(commandLineArguments());
}

bool UninstallApp::OnInit() {
    readCommandLine();

    // The program as the machine knows it; the host's name for it means nothing there.
    std::string programPath;
    if (!plat::moduleFileName(programPath)) {
        const std::vector<CStdString> arguments = commandLineArguments();
        if (!arguments.empty()) programPath = arguments.front();
    }
    getDebugLog().writeBanner(programPath, kProgramVersion, "Uninstall GUI",
                              "Uninstaller interface. Gather uninstall info from user.");

    InstallGuiApp::OnInit(language, variableMap.get(), true, nullptr);
    language = NlsFile::GetLanguage();
    reportMissingProductFiles(machineDescription_);

    if (!checkPlatform()) {
        getDebugLog() << "UninstallApp::OnInit: OS not supported. Halting GUI." << std::endl;
        showStartupError("MSG_INVALID_OS", "ERROR_TITLE");
        return false;
    }
    if (!isAdmin()) {
        showStartupError("Uninstall.NotAdmin", "Uninstall.UNINST_ERROR_TITLE");
        return false;
    }

    collectUninstallInfo();
    // The engine library never runs on an answers file that is not this run's.
    if (silentMode && !writeDefaultAnswersFile("UninstallApp::OnInit")) {
        getDebugLog().writeFinished(kFinishedName);
        return false;
    }

    if (!answersFile.GetFileName().empty()) {
        // A second instance without a window ends without a word.
        if (allowMultipleInstances || obtainInstanceMutex()) {
            getDebugLog() << "Gui bypassed by script file input." << std::endl;
            RunEngine("", "", "", "", false, false);
            getDebugLog().writeFinished(kFinishedName);
        }
        return false;
    }

    if (!allowMultipleInstances && !obtainInstanceMutex()) {
        showStartupError("NoMultipleInstance", "ERROR_TITLE");
        return false;
    }
    wxInitAllImageHandlers();
    if (!ScriptControl::Initialize(this, &uninstallScript, baseName + ".cgf", &cgfControl, *variableMap))
        getDebugLog() << "UninstallApp::OnInit: ScriptControl::Initialize() failed." << std::endl;
    if (!buildTemplates()) {
        getDebugLog() << "UninstallApp::OnInit: buildTemplates() failed." << std::endl;
        showTemplateError();
        return false;
    }
    // Templates without a main frame would leave a run with no window and no way to end.
    if (!createMainFrame()) {
        getDebugLog() << "UninstallApp::OnInit: no main frame in the templates." << std::endl;
        showTemplateError();
        return false;
    }
    return true;
}

int UninstallApp::OnExit() {
    // A run the script left going in the background (StartUninstall without waiting) ends
    // first, its channel still served.
    waitForEngineRun();
    // The channel's listener hands records to this application; it stops before the application.
    ipcGui.reset();
    if (mutexObtained_) {
        instanceMutex.release();
        mutexObtained_ = false;
    }
    return BaseApp::OnExit();
}

bool UninstallApp::obtainInstanceMutex() {
    if (!mutexObtained_) mutexObtained_ = instanceMutex.wait(kInstanceWaitMs);
    return mutexObtained_;
}

bool UninstallApp::buildTemplates() {
    PathObject file = configFolder();
    file.setFileName(baseName + ".xml");
    return BuildTemplates(file.getFullPath());
}

bool UninstallApp::createMainFrame() {
    const TemplateItem* item = FindTemplateItem(kRootTemplate, kMainWindowId);
    if (!item) return false;
    const CStdString title = item->controlData ? item->controlData->GetText() : CStdString();
    auto* frame = new FrameWindow(this, item, title.ToWxString(), wxPoint(item->x, item->y),
                                  wxSize(item->width, item->height), item->style);
    mainFrame = frame;
    // An ExitApp while the frame is built (in a section its windows run, here or in Show)
    // closes it as at any later time, and it is never shown. A close the user refused leaves
    // it to be shown: the run goes on.
    if (!frame->isClosing()) {
        frame->SetClientSize(item->width, item->height);
        frame->SetIcons(programIcons());
        frame->Centre(wxBOTH);
        frame->Show();
    }
    if (frame->isClosing()) {
        mainFrame = nullptr;
        return true;
    }
    SetTopWindow(frame);
    return true;
}

bool UninstallApp::ExitApp(bool confirm) {
    const bool closing = BaseApp::ExitApp(confirm);
    exitRequested = true;
    return closing;
}

bool UninstallApp::ConfirmExit() {
    if (confirmExitFlag) {
        MessageDialog box(nullptr, resolveText("%Uninstall.CancelRusure%").ToWxString(),
                          resolveText("%Uninstall.CancelRusureTitle%").ToWxString(), kStyleYesNoDefaultNo);
        if (box.ShowModal() == wxID_NO) return false;
    }
    getDebugLog().writeFinished(kFinishedName);
    if (isRebootRequired()) {
        // The machine's restart: a journal entry and its flag, never the host.
        rebootSystem();
        return true;
    }
    for (const auto& commandLine : programsToStart) runProgram(commandLine, true, nullptr, 0, kDetachedNewGroup);
    return true;
}

bool UninstallApp::isBusy() { return isEngineRunning(); }

bool UninstallApp::writeDefaultAnswersFile(const char* caller) {
    PathObject file = SystemPath(SystemPath::kTemp);
    file.setFileName("uninstall.isf");
    const CStdString path = file.getFullPath();
    answersFile.SetFileName(path);
    answersFileGenerated = true;
    answersFile.SetValue(AnswersFile::kVersionSection, AnswersFile::kScriptVersionKey, kProgramVersion);
    if (AnswersFile::write(answersFile, path)) return true;
    getDebugLog() << caller << ": could not write the answers file " << path << "; nothing is removed." << std::endl;
    CStdString text = NlsFile::GetString("Uninstall.AnswersNotWritten");
    text.Replace("%s", path.c_str());
    MessageDialog box(GetTopWindow(), text.ToWxString(),
                      NlsFile::GetString("Uninstall.UNINST_ERROR_TITLE").ToWxString(), kStyleErrorOk);
    box.ShowModal();
    return false;
}

void UninstallApp::useAnswersFile(const CStdString& path) {
    answersFile.SetFileName(path);
    answersFileGenerated = false;
    AnswersFile::read(answersFile, path);
}

void UninstallApp::RunEngine(const CStdString& popupName, const CStdString& firstBarName,
                             const CStdString& statusName, const CStdString& secondBarName, bool wait,
                             bool window) {
    runEngine(*this, popupName, firstBarName, statusName, secondBarName, wait, window);
}
