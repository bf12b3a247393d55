#include <gtest/gtest.h>

#include <functional>

#include <wx/debug.h>
#include <wx/log.h>

#include "foundation/DebugLog.h"
#include "gui/Toolkit.h"
#include "gui/tests/TestFiles.h"
#include "gui/tests/ToolkitAssertions.h"
#include "platform/TestMachine.h"

namespace {

// The program's handling, not the tests': a failed check of the toolkit's is one line of the
// debug log, and the program goes on (no dialog waits for a click).
TEST(ToolkitTest, AnAssertionOfTheToolkitGoesToTheDebugLog) {
    plat::TestMachine machine;
    getDebugLog().setFileName("C:\\toolkit.log");
    Toolkit::logAssertions();
    wxFAIL_MSG("incorrect message box icon flags");
    bool wentOn = false;
    wxCHECK_RET(wentOn, "checked and returned");
    guitest::failOnToolkitAssertions();
    getDebugLog().setFileName("");
    const std::vector<std::string> lines = guitest::machineFileLines(machine, "C:\\toolkit.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Toolkit::assertion: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("ToolkitTest.cpp:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("incorrect message box icon flags"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("wentOn: checked and returned"), std::string::npos) << lines[1];
}

// The toolkit's own messages, its debug notes included, are lines of the debug log; nothing of
// them reaches the terminal the program was started from. This test program started the
// toolkit as the uninstaller does (Toolkit::start), which is what is checked.
TEST(ToolkitTest, TheToolkitsMessagesGoToTheDebugLog) {
    plat::TestMachine machine;
    getDebugLog().setFileName("C:\\toolkit.log");
    // Messages one at a time: a warning that reached the toolkit's own target would open a box
    // and wait for a click.
    const auto logged = [](const std::function<void()>& message) {
        testing::internal::CaptureStderr();
        message();
        wxLog::FlushActive();
        return testing::internal::GetCapturedStderr();
    };
    ASSERT_EQ(logged([] { wxLogDebug("window %s lost focus even though it didn't have it", "frame"); }), "");
    ASSERT_EQ(logged([] { wxLogWarning("a warning of the toolkit's"); }), "");
    getDebugLog().setFileName("");
    const std::vector<std::string> lines = guitest::machineFileLines(machine, "C:\\toolkit.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Toolkit::log: window frame lost focus even though it didn't have it");
    EXPECT_EQ(lines[1], "Toolkit::log: a warning of the toolkit's");
}

}  // namespace
