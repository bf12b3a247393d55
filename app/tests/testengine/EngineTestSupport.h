#pragma once
// What the engine-run and channel tests share: a main frame whose progress bars and status
// control note every change (and whether the GUI thread made it), registered by name; the
// scripted test engine installed as "engine.dll"; a writer for the channel; and a pump for
// the GUI thread's pending work.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/thread.h>

#include "app/EngineBridge.h"
#include "app/tests/AppTestSupport.h"
#include "foundation/IpcHandler.h"
#include "foundation/NlsFile.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/EventPump.h"

namespace enginetest {

inline const char* const kEnginePath = "C:\\Program Files\\Acme\\Bin\\engine.dll";
inline const char* const kAnswers = "C:\\answers.isf";

struct ControlChange {
    std::string control;
    std::string what;
    std::string value;
    bool onGuiThread = true;
    bool operator==(const ControlChange&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ControlChange& change) {
    return out << change.control << "." << change.what << "=" << change.value
               << (change.onGuiThread ? "" : " (off the GUI thread)");
}

class ChangeLog {
public:
    void add(const std::string& control, const std::string& what, const std::string& value) {
        std::lock_guard<std::mutex> guard(lock_);
        changes_.push_back({control, what, value, wxIsMainThread()});
    }
    std::vector<ControlChange> changes() {
        std::lock_guard<std::mutex> guard(lock_);
        return changes_;
    }

private:
    std::mutex lock_;
    std::vector<ControlChange> changes_;
};

class RecordingGauge : public wxGauge {
public:
    RecordingGauge(wxWindow* parent, const std::string& name, ChangeLog& log)
        : wxGauge(parent, wxID_ANY, 100), name_(name), log_(log) {}
    void SetRange(int range) override {
        log_.add(name_, "range", std::to_string(range));
        wxGauge::SetRange(range);
    }
    void SetValue(int position) override {
        log_.add(name_, "pos", std::to_string(position));
        wxGauge::SetValue(position);
    }

private:
    std::string name_;
    ChangeLog& log_;
};

class RecordingText : public wxTextCtrl {
public:
    RecordingText(wxWindow* parent, const std::string& name, ChangeLog& log)
        : wxTextCtrl(parent, wxID_ANY), name_(name), log_(log) {}
    void SetValue(const wxString& value) override {
        log_.add(name_, "text", value.utf8_string());
        wxTextCtrl::SetValue(value);
    }

private:
    std::string name_;
    ChangeLog& log_;
};

// Runs the GUI thread's work until the condition holds, as long as an engine run may take on
// a slow machine (20 s; an engine that keeps posting ends rounds early, so rounds do not bound
// it), and then what was queued before it held; false when it did not hold.
inline bool pumpUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!guitest::pumpUntil(condition, 50))
        if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->ProcessPendingEvents();
    return true;
}

// The writer's end of the channel, as an engine holds it.
class ChannelWriter : public IpcHandler {
public:
    ~ChannelWriter() override { close(); }
    bool Send(int type, const CStdString& text, int value) override {
        return postRecord(type, text, value, 10000);
    }
    bool OnMessage() override { return false; }
};

class EngineTest : public apptest::AppTest {
protected:
    EngineTest() {
        app();
        WindowRegistry::ResetForTests();
        frame_ = new wxFrame(nullptr, wxID_ANY, "main");
        app().SetTopWindow(frame_);
    }

    ~EngineTest() override {
        // A run in the background ends before its windows and its application go.
        pumpUntil([] { return !isEngineRunning(); });
        setEnginePopupMaker({});
        delete frame_;
        WindowRegistry::ResetForTests();
    }

    template <typename Control>
    Control* add(const std::string& name, wxWindow* parent = nullptr) {
        auto* control = new Control(parent ? parent : frame_, name, log_);
        WindowRegistry::SetWindow(WindowRegistry::Register(name), control);
        return control;
    }

    std::vector<ControlChange> changes() { return log_.changes(); }

    void installEngine(const char* library) {
        std::filesystem::create_directories(machine_.host(kEnginePath).parent_path());
        std::filesystem::copy_file(library, machine_.host(kEnginePath));
    }

    // The answers file the engine gets; its records say what the engine sends.
    void answers(const std::string& text) {
        machine_.writeFile(kAnswers, text);
        app().answersFile.SetFileName(kAnswers);
    }

    std::vector<std::string> engineCalls() {
        std::vector<std::string> calls;
        for (const auto& entry : machine_.machine().journalEntries("test_engine")) calls.push_back(entry.second);
        return calls;
    }

    void loadLanguage() {
        machine_.writeFile("C:\\Lang\\en.nls", "[Status]\r\nRemoving=Removing the drivers\r\n");
        NlsFile::LoadFile("C:\\Lang\\en.nls", "en");
        app().language = "en";
    }

    std::vector<std::string> logLinesStartingWith(const std::vector<std::string>& prefixes) {
        std::vector<std::string> lines;
        for (const auto& line : logLines())
            for (const auto& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    lines.push_back(line);
                    break;
                }
        return lines;
    }

    wxFrame* frame_ = nullptr;
    ChangeLog log_;
};

}  // namespace enginetest
