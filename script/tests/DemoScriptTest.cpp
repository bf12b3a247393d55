/*
 * Runs the demo's uninstall script against a recording extension and checks that the commands it
 * yields, the trace file and the log match the demo's listing. The expected trace starts with the
 * text written to the trace file beforehand, so the comparison also shows that a run appends to
 * that file.
 */
#include <gtest/gtest.h>

#include "script/tests/ScriptTestSupport.h"
#include "script/tests/DemoSourceFiles.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

TEST_F(ScriptTest, TheDemoWizardStartsAsItsListingSays) {
    // The listing: command lines, then the trace lines.
    std::string expectedTrace = "before the run\r\n";
    const Lines expectedCommands = scripttest::demoListing(expectedTrace);
    // A listing that cannot be read gives no commands, so the test stops here.
    ASSERT_FALSE(expectedCommands.empty());

    RecordingExtension extension;
    extension.variables["KeepSettings"] = "1";
    extension.restart = true;
    machine_.writeFile(scripttest::tracePath(), "before the run\r\n");
    ASSERT_TRUE(loadScript(scripttest::sourceFile("demo/Config/uninstall.cgf"), &extension));
    EXPECT_EQ(ScriptControl::scriptVersion(), 0);

    // As the frame does when it is shown: both sections, then one run.
    EXPECT_TRUE(ScriptControl::runWindowLoad("Main"));
    EXPECT_TRUE(ScriptControl::runEnableControls("Main"));
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));

    EXPECT_EQ(extension.lines, expectedCommands);
    EXPECT_EQ(machine_.readFile(scripttest::tracePath()), expectedTrace);
    EXPECT_EQ(logLines(), Lines{});
}

}  // namespace
