// The application tests run with the toolkit started (under a virtual display). Started with
// APP_TEST_CHILD_OUT in its environment, this program is instead a queued program of a test:
// it writes its arguments and Windows current folder to that host file and ends at once.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gui/Toolkit.h"
#include "gui/tests/ToolkitAssertions.h"

namespace {

void reportAsChild(const char* out, int argc, char** argv) {
    {
        std::ofstream file(std::string(out) + ".tmp", std::ios::binary);
        for (int i = 1; i < argc; ++i) file << "arg=" << argv[i] << "\n";
        const char* cwd = std::getenv("UNINSTALLER_CWD");
        file << "cwd=" << (cwd ? cwd : "") << "\n";
    }
    std::rename((std::string(out) + ".tmp").c_str(), out);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* out = std::getenv("APP_TEST_CHILD_OUT")) {
        reportAsChild(out, argc, argv);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!Toolkit::start(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    guitest::failOnToolkitAssertions();
    wxAppConsole* toolkitApp = wxApp::GetInstance();
    int result = RUN_ALL_TESTS();
    // Tests make application objects of their own; the toolkit ends with its first one.
    wxApp::SetInstance(toolkitApp);
    wxTheApp->OnExit();
    Toolkit::stop();
    return result;
}
