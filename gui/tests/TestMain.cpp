// GUI tests run with the toolkit started (under a virtual display in CI).
#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdio>

#include "gui/Toolkit.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/ToolkitAssertions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    // Before the toolkit opens the display, so that its own watch comes after this one.
    guitest::watchDisplayInput();
    if (!Toolkit::start(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    guitest::failOnToolkitAssertions();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    Toolkit::stop();
    return result;
}
