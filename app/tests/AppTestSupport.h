#pragma once
// A test machine with the uninstaller's folders, an application object of the test's own
// (made the toolkit's current application while it lives), every message box recorded and
// answered from a list, and the process-wide state of a run reset afterwards.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/app.h>

#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/RebootReplace.h"
#include "gui/tests/MessageBoxRecorder.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "services/DriversIni.h"
#include "services/ProductDescription.h"

namespace apptest {

inline const char* const kProgram = "C:\\Program Files\\Acme\\Bin\\uninstaller.exe";
inline const char* const kConfig = "C:\\Program Files\\Acme\\Config";
inline const char* const kLog = "C:\\test.log";

using guitest::RecordedBox;

class AppTest : public ::testing::Test {
protected:
    AppTest() : machine_("xp"), previousApp_(wxApp::GetInstance()) {
        plat::setModuleFileName(kProgram);
        getDebugLog().setFileName(kLog);
    }

    ~AppTest() override {
        app_.reset();
        wxApp::SetInstance(previousApp_);
        getDebugLog().setFileName("");
        plat::setModuleFileName("");
        setRebootRequired(false);
        productIni().Clear();
        DriversIni::globalFile().Clear();
        DriversIni::globalNameCache().clear();
    }

    // A fresh application object, the toolkit's current one until the test ends.
    UninstallApp& app() {
        if (!app_) app_ = std::make_unique<UninstallApp>();
        return *app_;
    }

    void config(const std::string& name, const std::string& bytes) {
        machine_.writeFile(std::string(kConfig) + "\\" + name, bytes);
    }

    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        if (!std::filesystem::exists(machine_.host(kLog))) return lines;
        const std::string text = machine_.readFile(kLog);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    bool logHas(const std::string& line) {
        auto lines = logLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Printers of one driver on LPT1:; the busy one has a job waiting.
    static bool seedPrinters(const std::vector<const char*>& names, const char* busy) {
        plat::DriverInfo driver;
        driver.name = "Laser Driver";
        driver.driverPath = "LASER.DLL";
        bool ok = plat::seedPrinterDriver(driver);
        for (const char* name : names) {
            plat::PrinterInfo printer;
            printer.name = name;
            printer.driverName = driver.name;
            printer.portName = "LPT1:";
            ok = plat::seedPrinter(printer) && ok;
        }
        return ok && plat::seedJob(busy, "report.txt", plat::kJobStatusSpooling) != 0;
    }

    std::vector<RecordedBox> boxes() { return recorder_.boxes(); }
    void answer(int id) { recorder_.answer(id); }

    plat::TestMachine machine_;

private:
    wxAppConsole* previousApp_;
    guitest::MessageBoxRecorder recorder_;
    std::unique_ptr<UninstallApp> app_;
};

}  // namespace apptest
