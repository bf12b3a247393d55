#pragma once
// In the tests a toolkit assertion fails the test that caused it; the program sends them to
// the debug log instead (Toolkit::start).

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

namespace guitest {

inline void failOnToolkitAssertions() {
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        ADD_FAILURE_AT(file.utf8_string().c_str(), line)
            << "toolkit assertion in " << function.utf8_string() << ": " << condition.utf8_string() << " "
            << message.utf8_string();
    });
}

}  // namespace guitest
