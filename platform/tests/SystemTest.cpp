// What the system answers about the processor, the user's language and the message boxes of
// an unattended machine, from the machine's settings, and without a machine.

#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/TestMachine.h"

using namespace plat;

// Processor answers follow the profile; language answers follow the settings. The language id may
// be written in hex or decimal, so "1037" gives 0x040D, and a text that is no number falls back to
// 0x0409. The locale name is a setting of its own: the "2000" case keeps fr-FR beside that
// fallback.
TEST(System, ProcessorAndLanguageFollowTheProfileAndTheSettings) {
    struct Case {
        const char* profile;
        const char* langId;  // null: as created
        const char* locale;
        bool wow64;
        std::uint16_t architecture;
        std::uint16_t expectedLangId;
        const char* expectedLocale;
    } cases[] = {
        {"xp", nullptr, nullptr, false, kProcessorArchitectureIntel, 0x0409, "en-US"},
        {"xp64", "0x0407", "de-AT", true, kProcessorArchitectureAmd64, 0x0407, "de-AT"},
        {"vista64", "1037", "", true, kProcessorArchitectureAmd64, 0x040D, ""},
        // Only the low word is a language id.
        {"98", "0x10411", "ja-JP", false, kProcessorArchitectureIntel, 0x0411, "ja-JP"},
        {"2000", "not a number", "fr-FR", false, kProcessorArchitectureIntel, 0x0409, "fr-FR"},
    };
    for (const auto& c : cases) {
        TestMachine tm(c.profile);
        // Null leaves the setting as the profile made it, which is how the first case sees 0x0409
        // and en-US.
        if (c.langId) {
            ASSERT_TRUE(tm.machine().setSetting("user_langid", c.langId)) << c.profile;
        }
        if (c.locale) {
            ASSERT_TRUE(tm.machine().setSetting("locale_name", c.locale)) << c.profile;
        }
        EXPECT_EQ(isWow64Process(), c.wow64) << c.profile;
        EXPECT_EQ(nativeProcessorArchitecture(), c.architecture) << c.profile;
        EXPECT_EQ(getUserDefaultLangId(), c.expectedLangId) << c.profile;
        EXPECT_EQ(getUserDefaultLocaleName(), c.expectedLocale) << c.profile;
    }
}

TEST(System, AnUnattendedMachineKeepsItsBoxesAndHelpRequestsInTheJournal) {
    TestMachine tm("xp");
    // A new machine does not journal its boxes; the setting below turns that on.
    EXPECT_FALSE(messageBoxesGoToJournal());
    ASSERT_TRUE(tm.machine().setSetting("message_boxes", "journal"));
    ASSERT_TRUE(tm.machine().setSetting("message_box_answer", "no"));
    EXPECT_TRUE(messageBoxesGoToJournal());
    std::string answer;
    // The answer comes from the message_box_answer setting, so nobody has to be there to click.
    ASSERT_TRUE(journalMessageBox(0x124, "Remove", "Remove the printer?", answer));
    EXPECT_EQ(answer, "no");
    EXPECT_TRUE(winHelp("C:\\Help\\printer.hlp", 3, 257));
    // The box is kept as its type in hex, its title and its text, with tabs between them. Help
    // requests use bars and decimal numbers instead.
    EXPECT_EQ(tm.machine().journalEntries("message_box"),
              (std::vector<std::pair<std::string, std::string>>{{"message_box", "0x124\tRemove\tRemove the printer?"}}));
    EXPECT_EQ(tm.machine().journalEntries("winhelp"),
              (std::vector<std::pair<std::string, std::string>>{{"winhelp", "C:\\Help\\printer.hlp|3|257"}}));
}

TEST(System, WithoutAMachineTheAnswersAreThoseOfAPlainSystem) {
    {
        // Made and ended at once: if anything of this 64-bit machine lingered, the processor
        // answers below would show it.
        TestMachine tm("xp64");
    }
    ASSERT_EQ(Machine::current(), nullptr);
    EXPECT_FALSE(isWow64Process());
    EXPECT_EQ(nativeProcessorArchitecture(), kProcessorArchitectureIntel);
    EXPECT_EQ(getUserDefaultLangId(), 0x0409);
    EXPECT_EQ(getUserDefaultLocaleName(), "");
    EXPECT_FALSE(messageBoxesGoToJournal());
    // Filled beforehand to show that a refused call leaves the caller's text alone.
    std::string answer = "unchanged";
    EXPECT_FALSE(journalMessageBox(0, "", "", answer));
    EXPECT_EQ(answer, "unchanged");
    EXPECT_FALSE(winHelp("C:\\Help\\printer.hlp", 3, 257));
}
