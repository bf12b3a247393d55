// The wizard's end-to-end tests run the application object in this process with the toolkit
// started (under a virtual display). A toolkit assertion fails the running test.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>

#include "gui/Toolkit.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/ToolkitAssertions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    // Before the toolkit opens the display, so that the close requests are seen too.
    guitest::watchDisplayInput();
    if (!Toolkit::start(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    // A case of the ways out runs as a child of its test, as the program: its toolkit
    // assertions go to the debug log, where its test looks for them.
    if (!std::getenv("WIZARD_CLOSING_CASE")) guitest::failOnToolkitAssertions();
    wxAppConsole* toolkitApp = wxApp::GetInstance();
    int result = RUN_ALL_TESTS();
    wxApp::SetInstance(toolkitApp);
    wxTheApp->OnExit();
    Toolkit::stop();
    return result;
}
