#pragma once
// What the window tests share: a page script that records the sections the windows ask for
// (and can act when one runs), an application with templates of the test's own, bounded
// event pumps, and screenshots of a window when GUI_SHOTS_DIR names a folder.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/window.h>

#include "gui/GuiApplication.h"
#include "gui/PageScript.h"
#include "gui/TemplateItem.h"
#include "gui/tests/EventPump.h"
#include "gui/tests/ShotTestSupport.h"

namespace guitest {

// Every section a window asks for, in order: "Init:Page", "Load:Page", "EnableControls:Page",
// "Close:Page", "Event:Page.Control.Event", and "Run" for each run of the pending commands.
class RecordingScript : public PageScript {
public:
    RecordingScript() : previous_(getPageScript()) { setPageScript(this); }
    ~RecordingScript() override { setPageScript(previous_); }
    RecordingScript(const RecordingScript&) = delete;
    RecordingScript& operator=(const RecordingScript&) = delete;

    bool runWindowInit(const CStdString& window) override { return record("Init:" + window); }
    bool runWindowLoad(const CStdString& window) override { return record("Load:" + window); }
    bool runEnableControls(const CStdString& window) override { return record("EnableControls:" + window); }
    bool runWindowClose(const CStdString& window) override {
        record("Close:" + window);
        return closeSectionExists;
    }
    bool runControlEvent(const CStdString& window, const CStdString& control,
                         const CStdString& event) override {
        return record("Event:" + window + "." + control + "." + event);
    }
    bool runPending(wxWindow*) override { return record("Run"); }
    bool resolveString(const CStdString& input, CStdString& output) override {
        output = input;
        return true;
    }

    // Called with each recorded entry, as it is recorded.
    std::function<void(const std::string&)> onRecord;
    bool closeSectionExists = false;
    std::vector<std::string> calls;

    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

private:
    bool record(const std::string& call) {
        calls.push_back(call);
        if (onRecord) onRecord(call);
        return true;
    }
    PageScript* previous_;
};

class TestApplication : public GuiApplication {
public:
    WindowTemplate* FindTemplate(const CStdString& name) override {
        CStdString key(name);
        key.MakeUpper();
        const auto it = templates.find(key);
        return it == templates.end() ? nullptr : it->second.get();
    }
    TemplateItem* FindTemplateItem(const CStdString& templateName, const CStdString& itemName) override {
        WindowTemplate* found = FindTemplate(templateName);
        return found ? found->FindItem(itemName) : nullptr;
    }
    bool ExitApp(bool confirm) override {
        confirm_ = confirm;
        closing_ = true;
        return true;
    }
    bool ConfirmExit() override {
        ++confirmations;
        if (whileAsking) std::exchange(whileAsking, nullptr)();
        return confirmAnswer;
    }
    bool& confirmExit() override { return confirm_; }
    bool& closing() override { return closing_; }
    std::vector<CStdString>& windowHistory() override { return history_; }

    // Adds an item to the template of that name (made on first use).
    TemplateItem& add(const std::string& templateName, const TemplateItem& item) {
        CStdString key(templateName);
        key.MakeUpper();
        auto& found = templates[key];
        if (!found) found = std::make_unique<WindowTemplate>();
        found->push_back(item);
        return found->back();
    }

    TemplateMap templates;
    int confirmations = 0;
    bool confirmAnswer = true;
    // Done once while the next question is open, as a person's second close would be.
    std::function<void()> whileAsking;

private:
    bool confirm_ = true;
    bool closing_ = false;
    std::vector<CStdString> history_;
};

inline TemplateItem makeItem(int kind, const std::string& name, int x, int y, int width, int height,
                             ControlData* description = nullptr, std::int32_t style = -1, std::int32_t exStyle = 0) {
    TemplateItem item;
    item.kind = kind;
    item.SetName(name);
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.controlData = description;
    item.style = style;
    item.exStyle = exStyle;
    return item;
}

}  // namespace guitest
