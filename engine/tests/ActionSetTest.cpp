/*
 * Drives ActionSet::Thaw with scripted actions and checks the outcome from several sides: the
 * returned state, the order of the runs, the resume index, the progress steps and the log entries.
 * The expected state is 1 when the set runs to its end, 2 after a fatal failure or a refused
 * freeze, and 3 when it is frozen. The GUI transfer and both logs are reached through global
 * functions, so what a test sets there outlasts its local objects unless it is put back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"
#include "services/UninstallLog.h"

namespace {

// A scripted action: its result and freeze answers come from a table; it notes each run.
struct Script {
    bool result = true;
    bool fatal = false;
    std::vector<bool> freezes;  // answer of freezeAfter per call, then false
};

class ScriptedAction : public Action {
public:
    ScriptedAction(int id, Script script, std::vector<int>& trace, int weight = 1)
        : id_(id), script_(std::move(script)), trace_(trace) {
        weight_ = weight;
    }
    bool Perform() override {
        // Noted before the result is returned, so a failing action appears in the trace as well.
        trace_.push_back(id_);
        writeToLog(1, "", "C:\\file" + std::to_string(id_));
        return script_.result;
    }
    bool freezeAfter() override {
        // Each call uses up one answer. With {true, true} an action asks to freeze on its first
        // run and again when it is run after the thaw.
        return calls_ < script_.freezes.size() ? static_cast<bool>(script_.freezes[calls_++]) : false;
    }
    bool failureIsFatal() override { return script_.fatal; }
    bool isSame(const Action& other) const override { return &other == this; }
    void clearLogFlag() { logFlag_ = false; }

private:
    int id_;
    Script script_;
    // Held by reference, so the vector must outlive the action; the tests declare it before the
    // set.
    std::vector<int>& trace_;
    std::size_t calls_ = 0;
};

struct Steps : GuiTransfer {
    std::vector<int> steps;
    void setRange(int) override {}
    void step(int amount) override { steps.push_back(amount); }
    void setStatus(const CStdString&, int) override {}
    void showMessage(const CStdString&, const CStdString&) override {}
    void send(int, const CStdString&, int) override {}
};

}  // namespace

// In the last case the first run freezes after action 2 and returns 3 with resume index 2. The
// thaw runs action 2 again, refuses its second freeze, still goes on to action 3 and returns 2.
// That gives the trace 0, 1, 2, 2, 3 and five steps of 1, the default weight.
TEST(ActionSet, FreezeResumeAndFailureRules) {
    const struct {
        const char* name;
        std::vector<Script> scripts;
        std::vector<std::pair<bool, int>> runs;  // (thawing, expected state)
        std::vector<int> trace;
        unsigned resumeIndex;
        std::vector<int> steps;
    } cases[] = {
        {"empty set", {}, {{false, 1}, {true, 1}}, {}, 0, {}},
        {"thaw without freeze starts at the first", {{}, {}}, {{true, 1}}, {0, 1}, 0, {1, 1}},
        {"non-fatal failure goes on", {{}, {false, false, {}}, {}}, {{false, 1}}, {0, 1, 2}, 0, {1, 1, 1}},
        {"fatal failure at index 0 stops unreported", {{false, true, {}}, {}}, {{false, 2}}, {0}, 0, {}},
        {"freeze at index 2, then a refused freeze while thawing",
         {{}, {}, {true, false, {true, true}}, {}},
         {{false, 3}, {true, 2}},
         {0, 1, 2, 2, 3},
         2,
         {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        plat::TestMachine tm("xp");
        Steps steps;
        setGuiTransfer(&steps);
        std::vector<int> trace;
        ActionSet set;
        int id = 0;
        for (const auto& s : c.scripts) set.add(new ScriptedAction(id++, s, trace));
        for (const auto& [thawing, state] : c.runs) EXPECT_EQ(set.Thaw("Comp", thawing), state) << c.name;
        EXPECT_EQ(trace, c.trace) << c.name;
        EXPECT_EQ(set.getResumeIndex(), c.resumeIndex) << c.name;
        EXPECT_EQ(steps.steps, c.steps) << c.name;
        // Detached before steps goes out of scope at the end of the pass, or the global would
        // point to a dead object.
        setGuiTransfer(nullptr);
    }
}

TEST(ActionSet, RefusedFreezeIsLoggedAndItemsGoToTheRunningComponent) {
    plat::TestMachine tm("xp");
    getDebugLog().setFileName("C:\\debug.log");
    std::vector<int> trace;
    ActionSet set;
    set.add(new ScriptedAction(0, {}, trace, 2));
    set.add(new ScriptedAction(1, {true, false, {true, true}}, trace, 3));
    auto* silent = new ScriptedAction(2, {}, trace, 0);
    // With its log flag off, this action must leave no item, though its Perform calls writeToLog
    // like the others.
    silent->clearLogFlag();
    set.add(silent);
    set.add(nullptr);
    // 2 + 3 + 0; the null entry adds no weight.
    EXPECT_EQ(set.getWeight(), 5);
    getUninstallLog().SetProductKey("P1");
    EXPECT_EQ(set.Thaw("Tools", false), 3);
    EXPECT_EQ(set.Thaw("Tools", true), 2);
    EXPECT_EQ(tm.readFile("C:\\debug.log"),
              "ActionSet::Thaw: Cannot freeze an action while it is thawing.\r\n"
              "\tComponent name: Tools\r\n"
              "\tAction number: 1\r\n");
    EXPECT_TRUE(getUninstallLog().hasItem(1, "Tools", "C:\\file0"));
    EXPECT_TRUE(getUninstallLog().hasItem(1, "", "C:\\file1"));
    EXPECT_FALSE(getUninstallLog().hasItem(1, "Tools", "C:\\file2"));
    getUninstallLog().Clear();
    getDebugLog().setFileName("");

    struct StopAtSecond : ActionOperator {
        int calls = 0;
        // False ends the walk: the second call returns it, so calls stays at 2 although the set
        // holds more actions.
        bool apply(Action&) override { return ++calls < 2; }
    } op;
    set.forEach(op);
    EXPECT_EQ(op.calls, 2);
    set.destroy();
    EXPECT_EQ(set.size(), 0u);
    // Emptying the set does not reset its state: 2 is still the result of the refused freeze.
    EXPECT_EQ(set.getState(), 2);
}
