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

#include "app/MessageDialog.h"
#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/RebootReplace.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "services/DriversIni.h"
#include "services/ProductDescription.h"

namespace apptest {

inline const char* const kProgram = "C:\\Program Files\\Acme\\Bin\\uninstaller.exe";
inline const char* const kConfig = "C:\\Program Files\\Acme\\Config";
inline const char* const kLog = "C:\\test.log";

struct RecordedBox {
    std::string caption;
    std::string text;
    long style = 0;
    long flags = 0;
    bool rightToLeft = false;
};

class AppTest : public ::testing::Test {
protected:
    AppTest() : machine_("xp"), previousApp_(wxApp::GetInstance()) {
        plat::setModuleFileName(kProgram);
        getDebugLog().setFileName(kLog);
        MessageDialog::setPresenter([this](const MessageBoxRequest& request) {
            std::lock_guard<std::mutex> guard(lock_);
            boxes_.push_back({request.caption.utf8_string(), request.text.utf8_string(), request.style, request.flags,
                              request.rightToLeft});
            if (answers_.empty()) return static_cast<int>(wxID_OK);
            int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }

    ~AppTest() override {
        app_.reset();
        wxApp::SetInstance(previousApp_);
        MessageDialog::setPresenter({});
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

    std::vector<RecordedBox> boxes() {
        std::lock_guard<std::mutex> guard(lock_);
        return boxes_;
    }
    void answer(int id) {
        std::lock_guard<std::mutex> guard(lock_);
        answers_.push_back(id);
    }

    plat::TestMachine machine_;

private:
    wxAppConsole* previousApp_;
    std::mutex lock_;
    std::vector<RecordedBox> boxes_;
    std::deque<int> answers_;
    std::unique_ptr<UninstallApp> app_;
};

}  // namespace apptest
