/*
 * Checks that the two message actions act on their mode field, report success or failure through
 * Perform, and compare without regard to case. Posted messages are observed in two places: a
 * recording GuiTransfer that the test installs, and the debug log. Broadcasts are read back from
 * the test machine's journal. The fixture pins the local time before any action runs, because
 * expected log lines carry a timestamp.
 */
#include "engine/MessageActions.h"
#include "engine/tests/ActionTestSupport.h"
#include "platform/Clock.h"

namespace {

const char* const kShutdown = "UWM_SHUTDOWN_APP-{B1F2724D-2A8C-4aee-9244-1E98922B2C31}";
const char* const kNoGui = "PostMessageAction::postMessage: GuiTransfer is NULL and there is a message to be displayed.";
// The prefix is the time SetUp pins, followed by caption, colon and text.
const char* const kLine = "[14:05:09]Setup: Drivers removed";

// Stands in for the GUI and keeps each message as "caption|text", so one string comparison covers
// both parts; progress and status calls are ignored.
struct Messages : GuiTransfer {
    void setRange(int) override {}
    void step(int) override {}
    void setStatus(const CStdString&, int) override {}
    void showMessage(const CStdString& caption, const CStdString& text) override {
        shown.push_back(caption + "|" + text);
    }
    void send(int, const CStdString&, int) override {}
    std::vector<std::string> shown;
};

}  // namespace

class MessageActionsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        tm().machine().setSetting("local_time", "2024-05-06 14:05:09");
        // Must follow setSetting, so that the clock takes up 14:05:09 and kLine can match.
        plat::reloadClockSettings();
    }
    void TearDown() override {
        // The GUI object of the last table row is a loop local and already destroyed here, so the
        // pointer is cleared before the base teardown runs.
        setGuiTransfer(nullptr);
        ActionTest::TearDown();
    }
    std::vector<std::string> broadcasts() {
        std::vector<std::string> out;
        for (const auto& [kind, text] : tm().machine().journalEntries("broadcast")) out.push_back(text);
        return out;
    }
};

// Display modes without a GUI fail, and DISPLAYLOG then leaves its text out of the log too. An
// unknown mode such as SHOW succeeds and does nothing, GUI or not.
TEST_F(MessageActionsTest, PostMessageShowsLogsOrBoth) {
    struct Case {
        Fields fields;
        bool gui;
        bool result;
        std::vector<std::string> shown;
        const char* line;  // the line the log must hold
        bool logsText;     // whether the message's own line is there
    } cases[] = {
        {{"LOG", "Setup", "Drivers removed"}, false, true, {}, kLine, true},
        {{"log", "Setup", "Drivers removed"}, true, true, {}, kLine, true},
        {{"DISPLAY", "Setup", "Drivers removed"}, true, true, {"Setup|Drivers removed"}, nullptr, false},
        {{"DisplayLog", "Setup", "Drivers removed"}, true, true, {"Setup|Drivers removed"}, kLine, true},
        {{"DISPLAY", "Setup", "Hello"}, false, false, {}, kNoGui, false},
        {{"DISPLAYLOG", "Setup", "Drivers removed"}, false, false, {}, kNoGui, false},
        {{"SHOW", "Setup", "Hello"}, false, true, {}, nullptr, false},
        {{"SHOW", "Setup", "Drivers removed"}, true, true, {}, nullptr, false},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh log: the DISPLAY row expects no "Drivers removed", which the two
        // rows before it have logged.
        SetUp();
        Messages gui;
        setGuiTransfer(c.gui ? &gui : nullptr);
        PostMessageAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 0);
        EXPECT_EQ(action.Perform(), c.result) << c.fields[0];
        EXPECT_EQ(gui.shown, c.shown) << c.fields[0];
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.fields[0] << "\n" << debugLog();
        }
        EXPECT_EQ(logged("Drivers removed"), c.logsText) << c.fields[0] << "\n" << debugLog();
        // Posting a message must leave no file or registry record for uninstall.
        EXPECT_TRUE(recorded(kUnstFile).empty() && recorded(kUnstRegValue).empty());
    }
}

TEST_F(MessageActionsTest, WindowsMessageBroadcastsTheShutdownMessageOnly) {
    EXPECT_TRUE(WindowsMessageAction(Fields{"Broadcast", "ShutdownApps"}).Perform());
    EXPECT_EQ(broadcasts(), std::vector<std::string>{kShutdown});

    EXPECT_TRUE(WindowsMessageAction(Fields{"BROADCAST", "shutdownapps"}).Perform());
    EXPECT_TRUE(WindowsMessageAction(Fields{"Broadcast", "Other"}).Perform());
    // Still two entries after three calls: the lower-case spelling broadcast again, while "Other"
    // returned true and sent nothing.
    EXPECT_EQ(broadcasts(), (std::vector<std::string>{kShutdown, kShutdown}));

    WindowsMessageAction send(Fields{"Send", "ShutdownApps"});
    // Checked before Perform, since the constructor itself reports the bad operation; Perform then
    // succeeds without broadcasting.
    EXPECT_TRUE(logged("WindowsMessageAction::ctor: Invalid operation: Send\r\n")) << debugLog();
    EXPECT_TRUE(send.Perform());
    EXPECT_EQ(broadcasts().size(), 2u);
    EXPECT_EQ(send.getWeight(), 0);
}

TEST_F(MessageActionsTest, SameMessagesIgnoringCase) {
    PostMessageAction post(Fields{"LOG", "Setup", "Done"});
    EXPECT_TRUE(post.isSame(PostMessageAction(Fields{"log", "SETUP", "done"})));
    EXPECT_FALSE(post.isSame(PostMessageAction(Fields{"DISPLAY", "Setup", "Done"})));
    EXPECT_FALSE(post.isSame(PostMessageAction(Fields{"LOG", "Setup", "Done!"})));
    // An action of another type is never the same, whatever its fields.
    EXPECT_FALSE(post.isSame(WindowsMessageAction(Fields{"Broadcast", "ShutdownApps"})));
    WindowsMessageAction broadcast(Fields{"Broadcast", "ShutdownApps"});
    EXPECT_TRUE(broadcast.isSame(WindowsMessageAction(Fields{"broadcast", "SHUTDOWNAPPS"})));
    EXPECT_FALSE(broadcast.isSame(WindowsMessageAction(Fields{"Send", "ShutdownApps"})));
    EXPECT_FALSE(broadcast.isSame(WindowsMessageAction(Fields{"Broadcast", "Other"})));
}
