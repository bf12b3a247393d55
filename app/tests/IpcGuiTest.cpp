// The GUI side of the message channel: records written by an engine-like writer on another
// thread reach the named controls in order, on the GUI thread, each acknowledged only once
// applied; message boxes and programs to start; the server closing under a waiting listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/IpcGui.h"
#include "gui/MessageDialog.h"
#include "gui/TextWindow.h"
#include "app/tests/testengine/EngineTestSupport.h"

namespace {

using enginetest::ControlChange;
using enginetest::RecordingGauge;
using enginetest::RecordingText;

struct Record {
    int type;
    const char* text;
    int value;
};

class IpcGuiTest : public enginetest::EngineTest {
protected:
    // Writes the records from a thread of its own while this (GUI) thread runs its pending
    // work; gives each record's acknowledgement, and how many control changes there were
    // when it came.
    std::vector<bool> write(const std::vector<Record>& records, std::vector<std::size_t>* changesWhenDone = nullptr) {
        std::vector<bool> done;
        std::atomic<bool> finished{false};
        std::thread writer([&] {
            enginetest::ChannelWriter channel;
            if (channel.open(IpcHandler::CLIENT)) {
                for (const Record& record : records) {
                    done.push_back(channel.Send(record.type, record.text, record.value));
                    if (changesWhenDone) changesWhenDone->push_back(changes().size());
                }
            }
            finished = true;
        });
        EXPECT_TRUE(enginetest::pumpUntil([&] { return finished.load(); }));
        writer.join();
        return done;
    }
};

TEST_F(IpcGuiTest, RecordsReachTheNamedControlsInOrderOnTheGuiThread) {
    add<RecordingGauge>("Bar1");
    add<RecordingGauge>("Bar2");
    add<RecordingText>("Status");
    loadLanguage();
    // Names are looked up ignoring case.
    IpcGui server("bar1", "STATUS", "Bar2");
    ASSERT_TRUE(server.open(IpcHandler::SERVER));

    const std::vector<Record> records = {
        {0, "", 100},
        {1, "", 40},
        {2, "", 30},
        {1, "", 50},  // the second bar starts again
        {2, "", 80},  // both bars stop at their ends
        {3, "%Status.Removing% from $WINDOWS_DRIVE$", 0},
        {4, "Caption\nFirst line\nSecond line", 0},
        {4, "No caption", 0},
        {5, "C:\\Tools\\first.exe /x", 0},
        {6, "ignored", 9},
        {5, "C:\\Tools\\second.exe", 0},
        {0, "", -5},
    };
    std::vector<std::size_t> changesWhenDone;
    EXPECT_EQ(write(records, &changesWhenDone), std::vector<bool>(records.size(), true));
    // A record is done only once its changes were made.
    EXPECT_EQ(changesWhenDone, (std::vector<std::size_t>{1, 3, 5, 7, 9, 10, 10, 10, 10, 10, 10, 12}));

    const std::vector<ControlChange> expected = {
        {"Bar1", "range", "100"},
        {"Bar2", "pos", "0"},
        {"Bar2", "range", "40"},
        {"Bar1", "pos", "30"},
        {"Bar2", "pos", "30"},
        {"Bar2", "pos", "0"},
        {"Bar2", "range", "50"},
        {"Bar1", "pos", "100"},
        {"Bar2", "pos", "50"},
        {"Status", "text", "Removing the drivers from C:"},
        {"Bar1", "pos", "0"},
        {"Bar1", "range", "0"},
    };
    EXPECT_EQ(changes(), expected);
    EXPECT_EQ(app().programsToStart, (std::vector<CStdString>{"C:\\Tools\\first.exe /x", "C:\\Tools\\second.exe"}));

    // Each box on a thread of its own: they may come in either order.
    ASSERT_TRUE(enginetest::pumpUntil([&] { return boxes().size() == 2; }));
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& box : boxes()) {
        EXPECT_EQ(box.style, kStyleInformationOk);
        shown.emplace_back(box.caption, box.text);
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"", "No caption"},
                                                                         {"Caption", "First line\nSecond line"}}));
}

TEST_F(IpcGuiTest, AControlThatIsMissingOrOfAnotherKindIsLeftAlone) {
    add<RecordingGauge>("Bar1");
    add<RecordingGauge>("Bar2");
    add<RecordingText>("Status");
    struct Case {
        const char* firstBar;
        const char* status;
        const char* secondBar;
        std::vector<ControlChange> expected;
    };
    const std::vector<Case> cases = {
        // No second bar: the steps move the first alone.
        {"Bar1", "Status", "", {{"Bar1", "range", "10"}, {"Bar1", "pos", "4"}, {"Status", "text", "t"}}},
        // Names of the wrong kinds of window, or of none.
        {"Status", "Bar1", "Missing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstBar);
        const std::size_t before = changes().size();
        IpcGui server(c.firstBar, c.status, c.secondBar);
        ASSERT_TRUE(server.open(IpcHandler::SERVER));
        write({{0, "", 10}, {1, "", 10}, {2, "", 4}, {3, "t", 0}});
        const auto all = changes();
        EXPECT_EQ(std::vector<ControlChange>(all.begin() + static_cast<long>(before), all.end()), c.expected);
    }
}

TEST_F(IpcGuiTest, AnHtmlStatusControlShowsTheResolvedTextAsItsPage) {
    auto* status = new TextWindow(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 30), 0);
    WindowRegistry::SetWindow(WindowRegistry::Register("Status"), status);
    loadLanguage();
    IpcGui server("", "Status", "");
    ASSERT_TRUE(server.open(IpcHandler::SERVER));
    // The text may hold markup: it goes into the page as it is.
    write({{3, "<b>%Status.Removing%</b> from $WINDOWS_DRIVE$", 0}});
    EXPECT_NE(status->GetPageText().find("<b>Removing the drivers</b> from C:</body>"), CStdString::npos)
        << status->GetPageText();
    EXPECT_EQ(status->ToText(), "Removing the drivers from C:");
}

TEST_F(IpcGuiTest, ClosingTheServerWhileItsListenerWaitsForTheGuiThreadReleasesBoth) {
    add<RecordingGauge>("Bar1");
    auto server = std::make_unique<IpcGui>("Bar1", "", "");
    ASSERT_TRUE(server->open(IpcHandler::SERVER));
    std::atomic<int> acknowledged{-1};
    std::thread writer([&] {
        enginetest::ChannelWriter channel;
        acknowledged = channel.open(IpcHandler::CLIENT) && channel.Send(0, "", 70) ? 1 : 0;
    });
    // This thread runs nothing: the listener holds the record until the GUI thread applies it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!wxTheApp->HasPendingEvents() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(wxTheApp->HasPendingEvents());

    server.reset();
    writer.join();
    EXPECT_EQ(acknowledged, 1);
    // The handed-over change still takes effect, once.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(changes(), (std::vector<ControlChange>{{"Bar1", "range", "70"}}));
}

}  // namespace
