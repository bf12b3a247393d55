// The wizard's end-to-end tests run the application object in this process with the toolkit
// started (under a virtual display). A toolkit assertion fails the running test.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdio>

#include "gui/Toolkit.h"
#include "gui/tests/ToolkitAssertions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!Toolkit::start(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    guitest::failOnToolkitAssertions();
    wxAppConsole* toolkitApp = wxApp::GetInstance();
    int result = RUN_ALL_TESTS();
    wxApp::SetInstance(toolkitApp);
    wxTheApp->OnExit();
    Toolkit::stop();
    return result;
}
