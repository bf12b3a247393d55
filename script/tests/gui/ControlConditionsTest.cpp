// Conditions and commands that read real controls, registered as the window framework
// registers them; message boxes are recorded and answered by the test.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <fstream>
#include <map>
#include <sstream>

#include "foundation/NlsFile.h"
#include "gui/SplitterWindow.h"
#include "gui/TreeQuery.h"
#include "gui/tests/MessageBoxRecorder.h"
#include "script/tests/ScriptTestSupport.h"
#include "BuildPaths.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

// A tree that answers by its item labels joined with "."; check states kept per path.
class PathTree : public wxTreeCtrl, public TreeQuery {
public:
    PathTree(wxWindow* parent, int id) : wxTreeCtrl(parent, id) { AddRoot("root"); }
    // The state is kept under the full path, but only a path without a dot also becomes a real
    // item under the root. "Printers.Model 1" therefore exists in the map alone, and conditions
    // can find it only through the TreeQuery methods.
    void add(const std::string& path, int state) {
        states_[path] = state;
        if (path.find('.') == std::string::npos) AppendItem(GetRootItem(), path);
    }
    // Scans the whole map instead of looking the key up, because the map orders its keys by case
    // while a script may write "printers.model 1" for "Printers.Model 1". When nothing matches,
    // state is left as the caller set it, so only the return value tells a missing node from a
    // found one.
    bool checkStateOfPath(const CStdString& path, int& state) const override {
        for (const auto& [name, itemState] : states_) {
            if (CStdString(name).EqualsNoCase(path)) {
                state = itemState;
                return true;
            }
        }
        return false;
    }
    // The states come in the map's alphabetical order, not in the order the items were added. An
    // empty tree gives an empty vector.
    std::vector<int> topLevelCheckStates() const override {
        std::vector<int> states;
        for (const auto& [name, state] : states_)
            if (name.find('.') == std::string::npos) states.push_back(state);
        return states;
    }

private:
    std::map<std::string, int> states_;
};

// Fixture that gives each test a frame to hang controls on, a registry entry for each control, and
// a direct way to evaluate one condition string without running a script section.
class ControlConditionsTest : public ScriptTest {
protected:
    ControlConditionsTest() {
        ScriptControl::Initialize(nullptr, &extension_, "none.cgf", nullptr, variables_);
        // Done after Initialize, so that anything logged up to here is dropped and a later check
        // of the log sees only what the test body caused.
        std::filesystem::remove(machine_.host(scripttest::kLog));
        frame_ = new wxFrame(nullptr, wxID_ANY, "conditions");
        add<wxFrame>("Frame", frame_);
    }
    // Destroying the frame also destroys the controls created under it, so the tests never delete
    // a control themselves.
    ~ControlConditionsTest() override { frame_->Destroy(); }

    // Registers the window under the name, as the control factory does.
    template <typename Window>
    Window* add(const char* name, Window* window) {
        WindowRegistry::SetWindow(WindowRegistry::Register(name), window);
        return window;
    }
    int nextId() { return WindowRegistry::Register("(id)"); }
    // Changes only the value held in the registry; the control keeps showing its old text. The
    // name is looked up, so it has to be registered first.
    void store(const char* name, const char* value) {
        WindowRegistry::SetValue(WindowRegistry::GetIdByName(name), value);
    }
    // Builds a fresh block for each condition. It shares the extension's variables, so a value put
    // there just before the call is what "!Count" resolves to.
    bool holds(const char* condition) {
        return ScriptBlock(nullptr, -1, &extension_.restart, &extension_.variables, nullptr).evalCondition(condition);
    }

    RecordingExtension extension_;
    guitest::MessageBoxRecorder boxes_;
    wxFrame* frame_;
};

TEST_F(ControlConditionsTest, ValuesSizesAndLists) {
    // The shown text and the value stored below differ on purpose: CheckLength expects 3, the
    // length of "abc", while the stored text has 17 characters.
    add("Edit1", new wxTextCtrl(frame_, wxID_ANY, "abc"));
    add("Memo", new wxTextCtrl(frame_, wxID_ANY, "ab\ncdef", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE));
    auto* list = add("List", new wxListCtrl(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_LIST));
    list->InsertItem(0, "Alpha");
    list->InsertItem(1, "Beta Two");
    // Ten items make the count two digits long, which is what separates the two conditions:
    // compared as text, "10" is not greater than "9", but compared as numbers 10 is.
    wxArrayString ten;
    for (int i = 0; i < 10; ++i) ten.Add(wxString::Format("item %d", i));
    add("Combo", new wxComboBox(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, ten));
    add("Plain", new wxPanel(frame_));
    store("Edit1", "Stored.Value.Text");
    WindowRegistry::Register("Pick");  // a name with no window: only its stored value
    store("Pick", "beta two");

    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"CheckValue(Edit1,eq,stored.value.text)", true},  // the stored value, not the shown text
        {"CheckValue(Edit1,begins,Stored)", true},
        {"CheckValue(#Edit1,ends,.Text)", true},            // "#" reads through the extension
        {"CheckValue(Edit1, eq, abc)", false},
        {"CheckValue(Pick,in,List)", true},                 // whole item text, ignoring case
        {"CheckValue(Pick,notin,List)", false},
        {"CheckValue(Edit1,in,List)", false},
        {"CheckValue(Edit1,notin,List)", true},
        {"CheckValue(Pick,in,Combo)", false},               // not a list control: both false
        {"CheckValue(Pick,notin,Combo)", false},
        {"CheckSize(List,eq,2)", true},
        {"CheckSize(Combo,gt,9)", false},                   // "10" sorts before "9"
        {"CheckLength(Combo,gt,9)", true},
        {"CheckLength(Edit1,eq,3)", true},
        {"CheckLength(Memo,eq,2)", true},                    // the first line only
        {"CheckSize(Plain,eq,0)", true},
        {"CheckLength(List,eq,!Count)", true},               // the number is resolved
    };
    extension_.variables["Count"] = "2";
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;
    // The conditions that are false because the control is of the wrong kind must not leave a log
    // entry either.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ControlConditionsTest, WindowsActiveInASplitterPaneOrTheirParent) {
    auto* splitter = add("Split", new SplitterWindow(frame_, nextId(), wxDefaultPosition, wxSize(400, 300), 0, "Split"));
    auto* left = add("PageA", new wxPanel(splitter));
    auto* right = add("PageB", new wxPanel(splitter));
    // The split is vertical, yet the rows below expect "TOP" to match the first pane and "bottom"
    // the second: left and top are the same pane whatever the direction.
    splitter->SplitVertically(left, right);
    auto* button = add("Button", new wxPanel(left));
    add("Elsewhere", new wxPanel(frame_));

    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"IsWindowActive(PageA,Split.left)", true},   {"IsWindowActive(PageA,split.TOP)", true},
        {"IsWindowActive(PageB,Split.right)", true},  {"IsWindowActive(PageB,Split.bottom)", true},
        {"IsWindowActive(PageA,Split.right)", false}, {"IsWindowActive(PageA,Split.middle)", false},
        {"IsWindowActive(PageA,Nothing.left)", false}, {"IsWindowActive(Button,PageA)", true},
        {"IsWindowActive(Button,Elsewhere)", false},  {"IsWindowActive(Button,Missing)", false},
        {"IsWindowActive(Missing,PageA)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;

    // The parent is still PageA, so being its child is not enough: the window itself must not be
    // hidden.
    button->Hide();
    EXPECT_FALSE(holds("IsWindowActive(Button,PageA)"));
    // Hiding the splitter leaves the pane's own shown flag set, so this fails unless the
    // splitter's visibility is looked at as well.
    splitter->Hide();
    EXPECT_FALSE(holds("IsWindowActive(PageA,Split.left)"));
}

TEST_F(ControlConditionsTest, TreeConditions) {
    auto* tree = add("Tree", new PathTree(frame_, nextId()));
    tree->add("Printers", 3);
    tree->add("Printers.Model 1", 2);
    tree->add("Printers.Model 2", 1);
    tree->add("Drivers", 4);
    add("NotATree", new wxPanel(frame_));
    // The stored value is the selection. It goes one level deeper than any path added above, so
    // selection is matched as text while the check state of this item cannot be found.
    store("Tree", "Printers.Model 1.Driver");
    // The stored value equals the path asked for below, so the false result comes from the window
    // not being a tree and not from a mismatch.
    store("NotATree", "Printers");

    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"IsTreeItemChecked(Tree,Printers)", true},          // partly checked counts
        {"IsTreeItemFullChecked(Tree,Printers)", false},
        {"IsTreeItemFullChecked(Tree,printers.model 1)", true},
        {"IsTreeItemChecked(Tree,Printers.Model 2)", false},
        {"IsTreeItemChecked(Tree,Drivers)", false},          // unavailable
        {"IsTreeItemChecked(Tree,Nowhere)", false},
        {"IsTreeItemChecked(Tree)", false},                  // the selected item has no state here
        {"DoesTreeNodeExists(Tree,Printers.Model 2)", true},
        {"DoesTreeNodeExists(Tree,Printers.Model 3)", false},
        {"DoesTreeNodeExists(NotATree,Printers)", false},
        {"IsTreeItemSelected(Tree,Printers.Model 1.Driver)", true},
        {"IsTreeItemSelected(Tree,PRINTERS.model 1.driver)", true},
        {"IsTreeItemSelected(Tree,Printers.Model 1)", false},
        {"IsTreeItemSelected(Tree,Printers.Model 1,all)", true},  // anything below the path
        {"IsTreeItemSelected(Tree,Printers,ALL)", true},
        {"IsTreeItemSelected(Tree,Printers.Model#.Driver)", true},
        {"IsTreeItemSelected(Tree,Printers.model#,all)", true},
        {"IsTreeItemSelected(Tree,Printers.Modem#,all)", false},
        {"IsTreeItemSelected(Tree,Drivers,all)", false},
        {"IsTreeItemSelected(NotATree,Printers)", false},
        {"TreeNotChecked(Tree)", false},
        {"TreeNotChecked(NotATree)", false},
    };
    // In the rows with "#", the mark covers the rest of a label: "Printers.Model#.Driver" matches
    // because "#" takes in " 1". "Modem#" fails on the fixed part before it.
    for (const auto& c : cases) EXPECT_EQ(holds(c.condition), c.result) << c.condition;

    // With one argument the path is the stored selection, which now names a node of state 2.
    store("Tree", "Printers.Model 1");
    EXPECT_TRUE(holds("IsTreeItemFullChecked(Tree)"));

    auto* empty = add("Empty", new PathTree(frame_, nextId()));
    // No top-level states at all counts as nothing checked.
    EXPECT_TRUE(holds("TreeNotChecked(Empty)"));
    empty->add("Only", 1);
    empty->add("Only.Child", 2);  // only the root's direct children count
    EXPECT_TRUE(holds("TreeNotChecked(Empty)"));
}

TEST_F(ControlConditionsTest, PromptMessageAsksWithTheButtonsNamed) {
    // The texts must be loaded before a condition is evaluated, as %Q% and %T% are looked up in
    // them.
    machine_.writeFile("C:\\NLS\\en.nls", "[Global]\r\nQ=Remove it?\r\nT=Uninstall\r\n");
    NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
    struct Case {
        const char* condition;
        int answer;
        bool result;
        long flags;
    } cases[] = {
        {"PromptMessage(%Q%,%T%)", wxID_YES, true, wxYES_NO | wxICON_NONE},
        {"PromptMessage(%Q%,%T%,YesNo)", wxID_NO, false, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION},
        {"PromptMessage(%Q%,%T%,okcancel)", wxID_OK, true, wxOK | wxCANCEL | wxICON_NONE},
        {"PromptMessage(%Q%,%T%,OkCancel)", wxID_CANCEL, false, wxOK | wxCANCEL | wxICON_NONE},
        {"PromptMessage(%Q%,%T%,Abort)", wxID_YES, true, wxYES_NO | wxICON_NONE},
    };
    for (const auto& c : cases) {
        // Set before evaluating, because the box opens and is answered inside holds().
        boxes_.answer(c.answer);
        EXPECT_EQ(holds(c.condition), c.result) << c.condition;
        const auto shown = boxes_.boxes();
        // Stops the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().flags, c.flags) << c.condition;
        EXPECT_EQ(shown.back().text, "Remove it?");
        EXPECT_EQ(shown.back().caption, "Uninstall");
    }
    EXPECT_FALSE(holds("PromptMessage(one)"));
    // One box for each of the five rows; the call with a single argument is false without asking
    // anything.
    EXPECT_EQ(boxes_.boxes().size(), 5u);
}

TEST_F(ControlConditionsTest, ShowMessageStylesAndTexts) {
    extension_.answer = -1;
    extension_.variables["Name"] = "Demo";
    for (const char* line : {"ShowMessage,!Name,Title,Cancel", "ShowMessage,Text,Title,error",
                             "ShowMessage,Text,Title,Other"})
        ScriptControl::pendingCommands().push_back(line);
    // The queued commands show their boxes during this call, in queue order, so shown[0] belongs
    // to the first line.
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    const auto shown = boxes_.boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Demo");
    EXPECT_EQ(shown[0].caption, "Title");
    EXPECT_EQ(shown[0].flags, wxOK | wxICON_NONE);
    EXPECT_EQ(shown[1].flags, wxOK | wxICON_EXCLAMATION);
    EXPECT_EQ(shown[2].flags, wxOK | wxICON_NONE);
}

TEST_F(ControlConditionsTest, TheTraceNeverHoldsAPasswordBoxValue) {
    add("Password", new wxTextCtrl(frame_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD));
    add("User", new wxTextCtrl(frame_, wxID_ANY, ""));
    store("Password", "s3cret");
    store("User", "admin");
    // Starting from an empty trace lets the exact comparison below cover just these four commands.
    machine_.writeFile(scripttest::tracePath(), "");
    // The password is reached in three ways: as a plain "#" argument, with a suffix after the
    // name, and as the target of SetValue, where the secret is the argument after the control's
    // name.
    for (const char* line : {"Connect,#User,#Password", "Connect,#Password:1.x", "SetValue,Password,typed",
                             "SetValue,User,typed"})
        ScriptControl::pendingCommands().push_back(line);
    ScriptControl::RunScript(nullptr);
    // The mask is eight characters for "s3cret" and for "typed" alike, so it does not give away
    // the length.
    EXPECT_EQ(machine_.readFile(scripttest::tracePath()),
              "[03/09/2007 14:05:07] Connect(admin,********)\r\n"
              "[03/09/2007 14:05:07] Connect(********)\r\n"
              "[03/09/2007 14:05:07] SetValue(Password,********)\r\n"
              "[03/09/2007 14:05:07] SetValue(User,typed)\r\n");
}

// Reads in binary mode so that line endings reach the parser unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string sourceFile(const std::string& relative) {
    std::ifstream file(std::string(UNINSTALLER_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST_F(ControlConditionsTest, EverySectionOfTheDemoScriptParses) {
    ASSERT_TRUE(loadScript(sourceFile("demo/Config/uninstall.cgf"), &extension_));
    for (const auto& section : ScriptControl::sectionStore().GetSections()) {
        // This section holds a version setting and not commands, so it is not put through the
        // parser.
        if (section->GetName() == "ScriptVersion") continue;
        // EXPECT rather than ASSERT lets one run name every section that does not parse.
        EXPECT_TRUE(ScriptControl::parseSection(section->GetName())) << section->GetName();
    }
    // No statement fails to parse and no condition is unknown.
    EXPECT_EQ(logLines(), Lines{});
}

}  // namespace
