#pragma once
// A driver of the newer script language on the script tests' machine, with recording
// built-ins f, g and h ("f(1,a)" per call, result 0) and helpers that show a symbol's value.

#include <string>
#include <vector>

#include "gui/GuiApplication.h"
#include "script/CGFControl.h"
#include "script/tests/ScriptTestSupport.h"

namespace cgftest {

// Records the exit requests: "confirm" or "no confirm".
class RecordingApplication : public GuiApplication {
public:
    WindowTemplate* FindTemplate(const CStdString&) override { return nullptr; }
    TemplateItem* FindTemplateItem(const CStdString&, const CStdString&) override { return nullptr; }
    bool ExitApp(bool confirm) override {
        exits.push_back(confirm ? "confirm" : "no confirm");
        return true;
    }
    bool ConfirmExit() override { return true; }
    bool& confirmExit() override { return confirm; }
    bool& closing() override { return closingFlag; }
    std::vector<CStdString>& windowHistory() override { return history; }

    std::vector<std::string> exits;
    bool confirm = true;
    bool closingFlag = false;
    std::vector<CStdString> history;
};

class CGFTest : public scripttest::ScriptTest {
protected:
    CGFTest() {
        cgfResults().clear();
        driver_.Initialize(variables_);
        for (const char* name : {"f", "g", "h"}) {
            driver_.AddFunction(name, [this, name](std::vector<CStdString>& arguments, BuiltinResults&) {
                std::string call = std::string(name) + "(";
                for (std::size_t i = 0; i < arguments.size(); ++i) call += (i ? "," : "") + arguments[i];
                calls_.push_back(call + ")");
                return 0;
            });
        }
    }
    ~CGFTest() override { cgfResults().clear(); }

    void run(const std::string& text) { driver_.Parse({CStdString(text)}); }

    // "N:5", "T:text", "VAR" (no value), "FNCT", or "-" for no such symbol.
    std::string valueOf(const std::string& name) const {
        const SymbolRecord* symbol = driver_.FindSymbol(name);
        if (!symbol) return "-";
        switch (symbol->type) {
            case kSymbolNumber: return "N:" + std::to_string(symbol->number);
            case kSymbolText: return "T:" + (symbol->text ? std::string(*symbol->text) : std::string("<null>"));
            case kSymbolFunction: return "FNCT";
            default: return "VAR";
        }
    }

    CGFControl driver_;
    std::vector<std::string> calls_;
};

}  // namespace cgftest
