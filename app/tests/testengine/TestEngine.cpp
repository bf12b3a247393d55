// A scripted stand-in for the engine library, for the engine-run tests. It notes every call
// in the machine's journal (kind "test_engine") and, in DoUninstallA, writes the records that
// the answers file lists over the message channel as its writer:
//
//   [TestRecords]                      one record per line, in order
//   r1=0,100,                          type,value,text ("\n" in the text is a line feed)
//   [TestEngine]
//   Reboot=1                           GetRebootAlert's answer
//   Result=1                           DoUninstallA's answer
//   Valid=1                            ValidateScriptA's answer
//   Hold=name                          DoUninstallA, its records sent, waits until the test
//                                      sets the named event (a run that goes on meanwhile)
//
// Built with TEST_ENGINE_PARTIAL it lacks SetTestMode and GetRebootAlert.
//
// The library takes the channel, the INI reader and the machine from the test program that
// loads it (which exports its symbols), as the engine shares the machine with the program.

#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/CStdStr.h"
#include "foundation/IniFile.h"
#include "foundation/IpcHandler.h"
#include "platform/Machine.h"
#include "platform/NamedObjects.h"

#define ENGINE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Long enough for a slow test machine; a record not done by then counts as lost.
constexpr std::uint32_t kRecordTimeoutMs = 10000;
// A test that never releases its hold fails on its own; the run then ends after this.
constexpr std::uint32_t kHoldTimeoutMs = 30000;

class EngineWriter : public IpcHandler {
public:
    ~EngineWriter() override { close(); }
    bool Send(int type, const CStdString& text, int value) override {
        return postRecord(type, text, value, kRecordTimeoutMs);
    }
    bool OnMessage() override { return false; }
};

struct EngineState {
    std::unique_ptr<EngineWriter> writer;
    bool reboot = false;
};

EngineState& state() {
    static EngineState s;
    return s;
}

void note(const std::string& text) {
    if (plat::Machine* machine = plat::Machine::current()) machine->journal("test_engine", text);
}

CStdString unescape(CStdString text) {
    text.Replace("\\n", "\n");
    return text;
}

}  // namespace

ENGINE_EXPORT void SetupGuiIpc() {
    note("SetupGuiIpc");
    auto writer = std::make_unique<EngineWriter>();
    if (writer->open(IpcHandler::CLIENT)) {
        state().writer = std::move(writer);
    } else {
        state().writer.reset();
        note("no channel");
    }
}

ENGINE_EXPORT void SetLanguageA(const char* language) { note(std::string("SetLanguageA ") + language); }

#ifndef TEST_ENGINE_PARTIAL
ENGINE_EXPORT void SetTestMode(int mode) { note("SetTestMode " + std::to_string(mode)); }
#endif

ENGINE_EXPORT int DoUninstallA(const char* answersFile, const char* nameValueText, const char* logFile) {
    note(std::string("DoUninstallA ") + answersFile + "|" + nameValueText + "|" + logFile);
    IniFile answers{CStdString(answersFile)};
    state().reboot = answers.GetValue("TestEngine", "Reboot") == "1";
    if (IniSection* records = answers.GetSection("TestRecords")) {
        for (const auto& [name, line] : IniPairs(records)) {
            if (!state().writer) continue;
            const std::size_t firstComma = line.find(',');
            const std::size_t secondComma = line.find(',', firstComma + 1);
            const int type = std::atoi(line.substr(0, firstComma).c_str());
            const int value = std::atoi(line.substr(firstComma + 1, secondComma - firstComma - 1).c_str());
            const CStdString text = secondComma == std::string::npos ? "" : unescape(line.substr(secondComma + 1));
            note(name + (state().writer->Send(type, text, value) ? " done" : " not done"));
        }
    }
    const CStdString hold = answers.GetValue("TestEngine", "Hold");
    if (!hold.empty()) {
        plat::NamedEvent release;
        const bool opened = release.open(hold);
        note("held");
        note(opened && release.wait(kHoldTimeoutMs) == plat::WaitResult::Signaled ? "released" : "not released");
    }
    state().writer.reset();
    return answers.GetValue("TestEngine", "Result") == "1";
}

#ifndef TEST_ENGINE_PARTIAL
ENGINE_EXPORT int GetRebootAlert() {
    note("GetRebootAlert");
    return state().reboot;
}
#endif

ENGINE_EXPORT int ValidateScriptA(const char* answersFile) {
    note(std::string("ValidateScriptA ") + answersFile);
    IniFile answers{CStdString(answersFile)};
    return answers.GetValue("TestEngine", "Valid") == "1";
}
