#include "app/IpcGui.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "gui/MessageDialog.h"
#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "foundation/Resolver.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"

namespace {

// How often a waiting listener looks whether its server is being closed.
constexpr std::chrono::milliseconds kListenerWaitSlice{10};
// How often a message box thread looks whether the program is ending.
constexpr std::chrono::milliseconds kBoxWaitSlice{50};

struct ControlNames {
    CStdString firstBar;
    CStdString secondBar;
    CStdString status;
};

// Lookups happen on the GUI thread at every record: the controls of a run may come and go.
wxGauge* gaugeNamed(const CStdString& name) {
    if (name.empty()) return nullptr;
    return dynamic_cast<wxGauge*>(WindowRegistry::GetWindowByName(name));
}

// The toolkit refuses positions beyond the range; a progress bar keeps them inside it.
void setGaugeRange(wxGauge* gauge, int range) {
    range = std::max(range, 0);
    if (gauge->GetValue() > range) gauge->SetValue(range);
    gauge->SetRange(range);
}

void advanceGauge(wxGauge* gauge, int step) {
    const long long position = static_cast<long long>(gauge->GetValue()) + step;
    gauge->SetValue(static_cast<int>(std::clamp<long long>(position, 0, gauge->GetRange())));
}

// The status control is an HTML text (its page body) or a text control (its value).
void setStatusText(const CStdString& name, const CStdString& text) {
    if (name.empty()) return;
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (auto* html = dynamic_cast<TextWindow*>(window)) {
        html->SetHtmlText(resolveText(text), CStdString());
    } else if (auto* control = dynamic_cast<wxTextCtrl*>(window)) {
        control->SetValue(resolveText(text).ToWxString());
    }
}

// One record's effect; GUI thread only.
void applyRecord(const IpcRecord& record, const ControlNames& names) {
    switch (record.type) {
        case IPC_SET_RANGE:
            if (wxGauge* bar = gaugeNamed(names.firstBar)) setGaugeRange(bar, record.value);
            break;
        case IPC_SET_RANGE_SECOND:
            if (wxGauge* bar = gaugeNamed(names.secondBar)) {
                bar->SetValue(0);
                setGaugeRange(bar, record.value);
            }
            break;
        case IPC_STEP:
            if (wxGauge* bar = gaugeNamed(names.firstBar)) advanceGauge(bar, record.value);
            if (wxGauge* bar = gaugeNamed(names.secondBar)) advanceGauge(bar, record.value);
            break;
        case IPC_STATUS_TEXT:
            setStatusText(names.status, record.text);
            break;
        case IPC_PROGRAM_TO_START:
            wxGetApp().programsToStart.emplace_back(record.text);
            break;
        default:
            break;
    }
}

void startMessageBox(const CStdString& text) {
    CStdString caption;
    CStdString message = text;
    const std::size_t lineFeed = text.find('\n');
    if (lineFeed != CStdString::npos) {
        caption = text.substr(0, lineFeed);
        message = text.substr(lineFeed + 1);
    }
    auto* thread = new MessageBoxThread(caption, message);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        getDebugLog() << "IpcGui::OnMessage: could not start a thread for a message box." << std::endl;
        delete thread;
    }
}

}  // namespace

IpcGui::IpcGui(const CStdString& firstBarName, const CStdString& statusName,
               const CStdString& secondBarName)
    : firstBarName_(firstBarName), secondBarName_(secondBarName), statusName_(statusName) {}

IpcGui::~IpcGui() {
    closing_ = true;
    close();
}

bool IpcGui::Send(int, const CStdString&, int) { return false; }

bool IpcGui::OnMessage() {
    const IpcRecord record = currentRecord();
    switch (record.type) {
        case IPC_MESSAGE_BOX:
            // Shown as it comes, without keeping the engine waiting for the box.
            startMessageBox(record.text);
            return true;
        case IPC_SET_RANGE:
        case IPC_SET_RANGE_SECOND:
        case IPC_STEP:
        case IPC_STATUS_TEXT:
        case IPC_PROGRAM_TO_START:
            break;
        default:
            return true;
    }

    ControlNames names{firstBarName_, secondBarName_, statusName_};
    if (wxIsMainThread()) {
        applyRecord(record, names);
        return true;
    }
    wxAppConsole* app = wxTheApp;
    if (!app) return true;
    // The GUI thread applies the record; the engine hears that it is done only afterwards.
    // A record the GUI thread drops unapplied (the application ends) releases the wait too.
    auto applied = std::make_shared<std::promise<void>>();
    std::future<void> done = applied->get_future();
    app->CallAfter([record, names = std::move(names), applied] {
        applyRecord(record, names);
        applied->set_value();
    });
    applied.reset();
    while (done.wait_for(kListenerWaitSlice) != std::future_status::ready) {
        // The GUI thread may itself be closing this server and waiting for the listener.
        if (closing_) break;
    }
    return true;
}

MessageBoxThread::MessageBoxThread(const CStdString& caption, const CStdString& message)
    : wxThread(wxTHREAD_DETACHED), caption_(caption), message_(message) {}

MessageBoxThread::~MessageBoxThread() = default;

wxThread::ExitCode MessageBoxThread::Entry() {
    wxAppConsole* app = wxTheApp;
    if (!app) return 0;
    // Windows belong to the GUI thread; this thread only waits for the box to be closed.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    app->CallAfter([caption = caption_, message = message_, closed] {
        MessageDialog box(nullptr, message.ToWxString(), caption.ToWxString(), kStyleInformationOk);
        box.ShowModal();
        closed->set_value();
    });
    closed.reset();
    while (done.wait_for(kBoxWaitSlice) != std::future_status::ready) {
        if (TestDestroy()) break;
    }
    return 0;
}
