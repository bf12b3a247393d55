// An event's script work: sections a script runs belong to its event, while a window that a
// command opens modally brings events of its own.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "script/ScriptControl.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

TEST_F(ScriptTest, AModalWindowsEventsHaveWorkOfTheirOwn) {
    ScriptControl::setWorkLimit(100);
    {
        ScriptControl::EventScope event;
        EXPECT_TRUE(ScriptControl::chargeWork(90));
        {
            ScriptControl::EventScope section;  // a section the event's script runs
            EXPECT_TRUE(ScriptControl::chargeWork(5));
        }

        // A click in a modal window while the event's script waits for it.
        bool clickRan = false;
        bool clickStopped = false;
        wxGUIEventLoop modal;
        wxTheApp->CallAfter([&] {
            ScriptControl::EventScope click;
            clickRan = ScriptControl::chargeWork(60);
            clickStopped = !ScriptControl::chargeWork(60);
            modal.Exit();
        });
        modal.Run();
        EXPECT_TRUE(clickRan);
        EXPECT_TRUE(clickStopped);

        // The waiting event goes on with what it had left.
        EXPECT_TRUE(ScriptControl::chargeWork(5));
        EXPECT_FALSE(ScriptControl::chargeWork(1));
        EXPECT_TRUE(ScriptControl::workSpent());
    }
    ScriptControl::EventScope next;
    EXPECT_FALSE(ScriptControl::workSpent());
    EXPECT_TRUE(ScriptControl::chargeWork(100));
    const std::string stopped = "ScriptControl: Script stopped: the work of one event went beyond 100 steps.";
    EXPECT_EQ(logLines(), (Lines{stopped, stopped}));
}

}  // namespace
