#include <gtest/gtest.h>

#include <string>

#include "gui/AccessKeys.h"

namespace {

// A label's "&" marks the key after it, which the label shows underlined; "&&" is an
// ampersand, and an entity of the HTML label is left as it is, marking nothing.
TEST(AccessKeys, TheMarkedKeyIsUnderlinedAndAnEntityMarksNothing) {
    const struct {
        const char* text;
        char key;  // 0: none
        const char* markup;
    } cases[] = {
        {"&Next >", 'N', "<u>N</u>ext >"},
        {"< &Back", 'B', "< <u>B</u>ack"},
        {"Fertig &stellen", 's', "Fertig <u>s</u>tellen"},
        {"Printers && &drivers", 'd', "Printers &amp; <u>d</u>rivers"},
        {"&lt; Back", 0, "&lt; Back"},
        {"A&#8207;&B", 'B', "A&#8207;<u>B</u>"},
        {"Keep &my &settings", 'm', "Keep <u>m</u>y settings"},
        {"Close &", 0, "Close &"},
        {"Plain", 0, "Plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(markedAccessKey(wxString(c.text)), wxUniChar(c.key)) << c.text;
        EXPECT_EQ(std::string(accessKeyMarkup(c.text)), c.markup) << c.text;
    }
}

}  // namespace
