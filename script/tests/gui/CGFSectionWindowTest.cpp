// In the CGF language a section runs as soon as it is queued, before its window hands itself
// over as the block language's run does: the host tells the commands whose section runs.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <functional>
#include <vector>

#include "script/CGFControl.h"
#include "script/ScriptControl.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::ScriptTest;

class CGFSectionWindowTest : public ScriptTest {
protected:
    CGFSectionWindowTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "sections");
        page_ = new wxPanel(frame_);
        WindowRegistry::SetWindow(WindowRegistry::Register("Page"), page_);
    }
    ~CGFSectionWindowTest() override { frame_->Destroy(); }

    wxFrame* frame_;
    wxPanel* page_;
    CGFControl driver_;
};

TEST_F(CGFSectionWindowTest, ASectionsCommandsActForTheWindowItIsNamedAfter) {
    machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf",
                       "[ScriptVersion]\r\nVersion=1.0\r\n"
                       "[Page.Go.ButtonClick]\r\nSeen();\r\n"
                       "[Page.Load]\r\nSeen();\r\nRunSection(\"Shared\");\r\n"
                       "[Shared]\r\nSeen();\r\n"
                       "[Main.Close]\r\nSeen();\r\n"
                       "[Gone.Load]\r\nSeen();\r\n");
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, nullptr, "uninstall.cgf", &driver_, variables_));
    std::vector<wxWindow*> seen;
    driver_.AddFunction("Seen", [&seen](std::vector<CStdString>&, BuiltinResults&) {
        seen.push_back(ScriptControl::sectionWindow());
        return 0;
    });

    const struct {
        std::function<void()> run;
        std::vector<wxWindow*> windows;
    } cases[] = {
        {[] { ScriptControl::runControlEvent("Page", "Go", "ButtonClick"); }, {page_}},
        // A section run by another runs for the same window.
        {[] { ScriptControl::runWindowLoad("Page"); }, {page_, page_}},
        // The frame's close section, run for the page that closes.
        {[] { ScriptControl::runWindowClose("Page"); }, {page_}},
        // No such window: the commands fall back to the top window.
        {[] { ScriptControl::runWindowLoad("Gone"); }, {nullptr}},
    };
    for (const auto& c : cases) {
        seen.clear();
        c.run();
        EXPECT_EQ(seen, c.windows);
        EXPECT_EQ(ScriptControl::sectionWindow(), nullptr);
    }
}

}  // namespace
