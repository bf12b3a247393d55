// GUI tests run with the toolkit started (under a virtual display in CI).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>

#include <cstdio>

#include "gui/Toolkit.h"

namespace {

// A toolkit assertion fails the test that caused it instead of waiting on a dialog.
void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "toolkit assertion in " << function.utf8_string() << ": " << condition.utf8_string() << " "
        << message.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!Toolkit::start(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    Toolkit::stop();
    return result;
}
