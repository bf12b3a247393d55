#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

std::string sourceFile(const std::string& relative) {
    std::ifstream file(std::string(UNINSTALLER_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST_F(ScriptTest, TheDemoWizardStartsAsItsListingSays) {
    // The listing: command lines, then the trace lines ("[...]"); ";" starts a comment.
    Lines expectedCommands;
    std::string expectedTrace = "before the run\r\n";
    std::istringstream listing(sourceFile("demo/expected/uninstall-main-load.txt"));
    for (std::string line; std::getline(listing, line);) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            expectedTrace += line + "\r\n";
        } else {
            expectedCommands.push_back(line);
        }
    }
    ASSERT_FALSE(expectedCommands.empty());

    RecordingExtension extension;
    extension.variables["KeepSettings"] = "1";
    extension.restart = true;
    machine_.writeFile(scripttest::tracePath(), "before the run\r\n");
    ASSERT_TRUE(loadScript(sourceFile("demo/Config/uninstall.cgf"), &extension));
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
