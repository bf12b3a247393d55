// The uninstaller started without switches on a machine with the demo product: the main frame
// shows the welcome page as the window description says, Next runs its section and shows the
// selection page, Back returns; in Hebrew the page reads right to left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>

#include "app/UninstallApp.h"
#include "app/tests/AppTestSupport.h"
#include "foundation/RebootReplace.h"
#include "foundation/SystemPath.h"
#include "gui/CheckBox.h"
#include "gui/ChildWindow.h"
#include "gui/DisplayMetrics.h"
#include "gui/FocusHandler.h"
#include "gui/FrameWindow.h"
#include "gui/LeafControls.h"
#include "gui/ListBox.h"
#include "gui/RadioButton.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/TestFiles.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Devices.h"
#include "script/ScriptControl.h"
#include "tests/wizard/WizardRoad.h"
#include "BuildPaths.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char* const kProduct = "C:\\Program Files\\Demo Printer Suite";

class WizardTest : public apptest::AppTest {
protected:
    WizardTest() {
        setFixedDisplayMetrics(96);
        WindowRegistry::ResetForTests();
        const fs::path demo = fs::path(DEMO_DIR) / "Config";
        for (const auto& entry : fs::recursive_directory_iterator(demo)) {
            if (!entry.is_regular_file()) continue;
            std::string relative = fs::relative(entry.path(), demo).string();
            std::replace(relative.begin(), relative.end(), '/', '\\');
            machine_.writeFile(std::string(kProduct) + "\\Config\\" + relative, guitest::readHostFile(entry.path()));
        }
        machine_.writeFile("C:\\WINDOWS\\system32\\QenFiles.ulf",
                           guitest::readHostFile(fs::path(DEMO_DIR) / "product" / "QenFiles.ulf"));
        machine_.writeFile(std::string(kProduct) + "\\Uninstall\\engine.dll", "");
        // The welcome page's list provider, which finds the machine as the program's libraries do.
        const fs::path provider = machine_.host(std::string(kProduct) + "\\Uninstall\\listprov.dll");
        fs::copy_file(LISTPROV_DLL, provider, fs::copy_options::overwrite_existing);
        ::setenv("UNINSTALLER_MACHINE", machine_.root().c_str(), 1);
        plat::setModuleFileName(std::string(kProduct) + "\\Uninstall\\uninstaller.exe");
        temp_ = SystemPath(SystemPath::kTemp).getFullPath();
    }
    ~WizardTest() override {
        if (app().mainFrame) {
            app().mainFrame->Destroy();
            guitest::pumpEvents(10);
        }
        app().OnExit();
        ScriptControl::ResetForTests();
        WindowRegistry::ResetForTests();
        FocusHandler::DeleteAll();
        setFixedDisplayMetrics(0);
        ::unsetenv("UNINSTALLER_MACHINE");
    }

    // Starts the application as a person would, with the arguments after the program name.
    void start(const std::vector<CStdString>& arguments) {
        std::vector<CStdString> all{std::string(kProduct) + "\\Uninstall\\uninstaller.exe"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        app().setArguments(all);
        // The script trace is kept once it exists: every command line run goes there.
        machine_.writeFile(traceFile(), "");
        ASSERT_TRUE(app().OnInit());
        ASSERT_NE(app().mainFrame, nullptr);
        // Shown, and laid out at the size its template gives.
        const bool laidOut = guitest::pumpUntil([&] {
            return app().mainFrame->IsShownOnScreen() && app().mainFrame->GetClientSize() == wxSize(640, 406);
        });
        ASSERT_TRUE(laidOut) << app().mainFrame->IsShownOnScreen() << " " << app().mainFrame->GetClientSize().x << "x"
                             << app().mainFrame->GetClientSize().y << " size " << app().mainFrame->GetSize().x << "x"
                             << app().mainFrame->GetSize().y << " main " << window("Main")->GetSize().x;
    }

    std::string traceFile() const { return temp_ + "\\cgf.log"; }
    // The command lines run since the last call, without their time stamps.
    Lines traced() {
        Lines lines;
        for (const std::string& line : guitest::machineFileLines(machine_, traceFile())) {
            const std::size_t close = line.find("] ");
            lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
        }
        machine_.writeFile(traceFile(), "");
        return lines;
    }

    wxWindow* window(const char* name) { return WindowRegistry::GetWindowByName(name); }
    wxWindow* shownPage() {
        return splitterLeftPane(window("mainSplitter"), true);
    }
    std::vector<std::string> childNames(wxWindow* parent) {
        std::vector<std::string> names;
        for (wxWindow* child : parent->GetChildren()) {
            const std::string name = WindowRegistry::GetName(child->GetId());
            if (!name.empty()) names.push_back(name);
        }
        return names;
    }
    // "column 0|column 1|..." for every row of a list.
    std::vector<std::string> rows(const char* name) {
        std::vector<std::string> out;
        auto* list = dynamic_cast<wxListCtrl*>(window(name));
        if (!list) return out;
        for (long row = 0; row < list->GetItemCount(); ++row) {
            std::string text;
            for (int column = 0; column < list->GetColumnCount(); ++column)
                text += (column ? "|" : "") + list->GetItemText(row, column).utf8_string();
            out.push_back(text);
        }
        return out;
    }
    std::string htmlText(const char* name) {
        auto* html = dynamic_cast<wxHtmlWindow*>(window(name));
        return html ? html->ToText().ToStdString() : std::string();
    }

    std::string temp_;
};

TEST_F(WizardTest, TheFrameShowsTheWelcomePageAndNextAndBackChangePagesAsTheScriptSays) {
    // The demo's printer on the USB port: the welcome page's note asks to unplug it.
    plat::DeviceNode printer;
    printer.instanceId = "USB\\VID_0A5F&PID_0042\\DL4000";
    printer.className = "Printer";
    printer.classGuid = plat::knownClassGuid("Printer");
    printer.hardwareIds = {"USBPRINT\\Demo_ImagingLaser_40007C2E"};
    printer.enumerator = "USB";
    ASSERT_TRUE(plat::addDevice(printer));
    start({});
    auto* frame = dynamic_cast<FrameWindow*>(app().mainFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Demo Printer Suite Uninstall");
    EXPECT_EQ(wxTheApp->GetTopWindow(), frame);

    // The main window as its template says, and the welcome page in the splitter's pane.
    wxWindow* main = window("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(childNames(main), (Lines{"mainSplitter", "Rule", "Back", "Next", "Remove", "Finish", "Cancel"}));
    wxWindow* welcome = window("Welcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(shownPage(), welcome);
    EXPECT_TRUE(welcome->IsShownOnScreen());
    EXPECT_EQ(childNames(welcome), (Lines{"WelcomeTitle", "WelcomeText", "ModelList", "MonitorNote", "UnplugNote",
                                          "SpoolerNote", "KeepSettingsBox"}));
    // The catalogue's models, filled in the background from the provider library.
    auto* models = dynamic_cast<ListBox*>(window("ModelList"));
    ASSERT_NE(models, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !models->IsFilling() && models->GetItemCount() > 0; }))
        << ::testing::PrintToString(logLines());
    EXPECT_EQ(rows("ModelList"), (Lines{"Demo Laser 4000", "Demo Jet 200"}));
    wxListItem heading;
    ASSERT_TRUE(models->GetColumn(0, heading));
    EXPECT_EQ(heading.GetText().utf8_string(), "Supported printer models");
    EXPECT_EQ(htmlText("WelcomeTitle"), "Welcome to the Demo Printer Suite uninstall wizard");
    EXPECT_EQ(htmlText("UnplugNote"), "Unplug the printer's USB cable before removing its driver.");
    EXPECT_TRUE(window("UnplugNote")->IsShown());
    EXPECT_FALSE(window("MonitorNote")->IsShown());
    EXPECT_FALSE(window("SpoolerNote")->IsShown());
    auto* keep = dynamic_cast<CheckBox*>(window("KeepSettingsBox"));
    ASSERT_NE(keep, nullptr);
    // The label marks its access key; the box shows it underlined.
    EXPECT_EQ(keep->LabelText(), "&Keep my settings");
    EXPECT_NE(keep->GetLabelWindow()->GetPageText().find("<u>K</u>eep my settings"), std::string::npos);
    EXPECT_EQ(window("WelcomeTitle")->GetPosition(), wxPoint(140, 16));
    // Main.EnableControls set the buttons up before the frame was shown.
    EXPECT_TRUE(window("Next")->IsShown());
    EXPECT_FALSE(window("Remove")->IsShown());
    EXPECT_FALSE(window("Finish")->IsShown());
    EXPECT_FALSE(window("Back")->IsEnabled());
    EXPECT_EQ(dynamic_cast<ChildWindow*>(welcome)->BackgroundImagePosition(), wxPoint(0, 0));
    guitest::saveScreenshot(frame, "wizard-welcome-en");

    // The list's own events have run.
    guitest::pumpEvents(5);
    traced();
    clickButton(window("Next"));
    // The event's section, its command lines, then the page's enable section (whose last
    // line depends on the tree's check boxes).
    Lines lines = traced();
    ASSERT_EQ(lines.size(), 12u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back().rfind("EnableWindow(Remove,", 0), 0u);
    lines.pop_back();
    // No printer here waits with documents: the note beside the tree stays hidden.
    EXPECT_EQ(lines,
              (Lines{"ChangeWindow(Select,mainSplitter.left,capture)", "ShowWindow(BusyNote,false)",
                     "SetVariable(Page,Select)", "PopulateUninstallTree(UninstallTree)",
                     "CheckEntireTree(UninstallTree,true,keepDisabled)", "SetVariable(TreeFilled,1)",
                     "FormatTreeItems(UninstallTree,Printers,4,The printer \x93%s\x94 still has documents waiting to "
                     "print. It cannot be removed until they are printed.,BusyNote)",
                     "RunSection(Main.ShowBusyPrinters)", "EnableWindow(Back,true)", "ShowWindow(Next,false)",
                     "ShowWindow(Remove,true)"}));
    EXPECT_FALSE(window("BusyNote")->IsShown());
    wxWindow* select = window("Select");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(shownPage(), select);
    EXPECT_FALSE(welcome->IsShown());
    EXPECT_TRUE(window("Back")->IsEnabled());
    EXPECT_TRUE(window("Remove")->IsShown());
    EXPECT_EQ(app().windowHistory(), (std::vector<CStdString>{"Welcome,mainSplitter.left"}));
    guitest::saveScreenshot(frame, "wizard-select-en");

    clickButton(window("Back"));
    EXPECT_EQ(traced(), (Lines{"GoBack()", "SetVariable(Page,Welcome)", "EnableWindow(Back,false)",
                               "ShowWindow(Next,true)", "ShowWindow(Remove,false)", "ShowWindow(Finish,false)"}));
    EXPECT_EQ(shownPage(), welcome);
    EXPECT_TRUE(welcome->IsShown());
    EXPECT_FALSE(select->IsShown());
    EXPECT_TRUE(app().windowHistory().empty());
}

// The removal has ended on the finish page, as the Remove button's section ends it; with a
// restart asked for, the restart choice shows.
class WizardFinishPageTest : public WizardTest {
protected:
    void toFinishPage(bool restartAsked) {
        start({});
        app().engineRebootAlert = restartAsked;
        setRebootRequired(restartAsked);
        ScriptControl::pendingCommands().push_back("ChangeWindow,Done,mainSplitter.left");
        ScriptControl::RunScript(app().mainFrame);
        ScriptControl::runEnableControls("Main");
        ScriptControl::RunScript(app().mainFrame);
        ASSERT_TRUE(guitest::pumpUntil([&] { return window("Done") && window("Done")->IsShownOnScreen(); }));
    }
    bool ended() {
        if (!guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); })) return false;
        app().mainFrame = nullptr;
        return true;
    }
    std::size_t restarts() { return machine_.machine().journalEntries("restart").size(); }
};

TEST_F(WizardFinishPageTest, WhenARestartIsNeededTheFinishPageAsksWithARadioGroupAndFinishFollowsTheChoice) {
    // The engine asked for a restart; the removal's end shows the finish page, and the
    // frame's buttons follow as after the Remove button's section.
    toFinishPage(true);
    for (const char* shown : {"RestartNote", "RestartNowOption", "RestartLaterOption", "Finish"})
        EXPECT_TRUE(window(shown)->IsShown()) << shown;
    EXPECT_FALSE(window("Cancel")->IsShown());
    auto* now = dynamic_cast<RadioButton*>(window("RestartNowOption"));
    auto* later = dynamic_cast<RadioButton*>(window("RestartLaterOption"));
    ASSERT_TRUE(now && later);
    EXPECT_EQ(now->LabelText(), "Yes, restart Windows now");
    EXPECT_EQ(later->LabelText(), "No, I will restart Windows later");
    // Restarting now is the choice until the user makes another.
    EXPECT_TRUE(now->IsChecked());
    EXPECT_FALSE(later->IsChecked());
    guitest::saveScreenshot(app().mainFrame, "wizard-done-restart-en");

    // The second choice taken with the space bar: the page stores the group's states.
    later->SetFocus();
    road::sendKey(*later, wxEVT_KEY_DOWN, WXK_SPACE);
    road::sendKey(*later, wxEVT_KEY_UP, WXK_SPACE);
    ASSERT_TRUE(guitest::pumpUntil([] {
        return WindowRegistry::GetValue(WindowRegistry::GetIdByName("RestartLaterOption")) == "true";
    }));
    EXPECT_EQ(WindowRegistry::GetValue(WindowRegistry::GetIdByName("RestartNowOption")), "false");
    EXPECT_FALSE(now->IsChecked());

    // Finish asks nothing more, closes the wizard and leaves the restart to the user.
    clickButton(window("Finish"));
    EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
    app().mainFrame = nullptr;
    EXPECT_FALSE(isRebootRequired());
    EXPECT_TRUE(boxes().empty());
}

// Finish does what the restart choice says: restarting now, as it stands, restarts Windows.
TEST_F(WizardFinishPageTest, FinishRestartsWhenRestartingNowIsChosen) {
    toFinishPage(true);
    ASSERT_TRUE(dynamic_cast<RadioButton*>(window("RestartNowOption"))->IsChecked());
    clickButton(window("Finish"));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(restarts(), 1u);
}

// Closing the window on the finish page ends the wizard without a question, and is no answer
// to the restart question: nothing restarts, whichever choice stands; the user restarts later.
TEST_F(WizardFinishPageTest, ACloseRestartsNothingThoughRestartingNowIsChosen) {
    toFinishPage(true);
    ASSERT_TRUE(dynamic_cast<RadioButton*>(window("RestartNowOption"))->IsChecked());
    app().mainFrame->Close();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(restarts(), 0u);
    EXPECT_FALSE(isRebootRequired());
}

TEST_F(WizardFinishPageTest, ACloseRestartsNothingWhenLaterIsChosen) {
    toFinishPage(true);
    auto* later = dynamic_cast<RadioButton*>(window("RestartLaterOption"));
    later->SetFocus();
    road::sendKey(*later, wxEVT_KEY_DOWN, WXK_SPACE);
    road::sendKey(*later, wxEVT_KEY_UP, WXK_SPACE);
    ASSERT_TRUE(guitest::pumpUntil([] {
        return WindowRegistry::GetValue(WindowRegistry::GetIdByName("RestartLaterOption")) == "true";
    }));
    app().mainFrame->Close();
    ASSERT_TRUE(ended());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(restarts(), 0u);
    EXPECT_FALSE(isRebootRequired());
}

// Enter on a control of the finish page clicks Finish, the page's default button.
TEST_F(WizardFinishPageTest, EnterIsFinish) {
    toFinishPage(false);
    wxWindow* text = window("DoneText");
    ASSERT_NE(text, nullptr);

    road::sendKey(*text, wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_TRUE(ended());
    EXPECT_TRUE(boxes().empty());
}

// Esc anywhere in the wizard is the close box: on the welcome page the script asks, and No
// keeps the wizard.
TEST_F(WizardTest, EscIsTheCloseBox) {
    start({});
    answer(wxID_NO);
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(window("ModelList"));
    app().mainFrame->GetEventHandler()->ProcessEvent(escape);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Do you really want to stop removing Demo Printer Suite?");
    guitest::pumpEvents(5);
    EXPECT_TRUE(app().mainFrame->IsShown());
}

// The keyboard starts where the user acts: on Next on the welcome page, which only shows
// the models' list and offers the Keep box; in either reading direction.
TEST_F(WizardTest, TheKeyboardStartsOnNext) {
    start({"/L:he"});
    EXPECT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == window("Next"); }))
        << WindowRegistry::GetName(wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : 0);
}

TEST_F(WizardTest, InHebrewThePagesControlsStandMirroredAndReadRightToLeft) {
    start({"/L:he"});
    wxWindow* title = window("WelcomeTitle");
    ASSERT_NE(title, nullptr);
    // 480 wide at x 140 in a 640-pixel page.
    EXPECT_EQ(title->GetPosition(), wxPoint(20, 16));
    EXPECT_EQ(title->GetLayoutDirection(), wxLayout_RightToLeft);
    // The pages and the frame keep their own layout; the Cancel button moves to the left.
    EXPECT_EQ(window("Welcome")->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(window("Cancel")->GetPosition(), wxPoint(15, 369));
    // The list's texts stand at the right of their columns.
    auto* models = dynamic_cast<ListBox*>(window("ModelList"));
    ASSERT_NE(models, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !models->IsFilling() && models->GetItemCount() > 0; }));
    wxListItem column;
    ASSERT_TRUE(models->GetColumn(0, column));
    EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_RIGHT);
    // The banner goes with the mirrored controls, so the texts do not stand on it.
    // 120 wide in a 640-pixel page.
    EXPECT_EQ(dynamic_cast<ChildWindow*>(window("Welcome"))->BackgroundImagePosition(), wxPoint(520, 0));
    guitest::saveScreenshot(app().mainFrame, "wizard-welcome-he");
}

}  // namespace
