// The tree commands as the scripts call them, and the tree written into the answers file.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/NlsFile.h"
#include "gui/CheckTree.h"
#include "gui/ControlData.h"
#include "gui/tests/ControlTestSupport.h"
#include "gui/tests/TreeTestSupport.h"
#include "script/ScriptCommands.h"
#include "script/TreeIniWriter.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Each test gets a frame of its own with one tree, registered as Tree1 and empty but for its
// hidden root. Tests send command lines through run(), then look at the tree, at the bytes
// written() returns, at the log, or at selections_.
class TreeCommandsTest : public scripttest::ScriptTest {
public:
    TreeCommandsTest() {
        // RefusingExtension is asked first for each line. With this answer the line falls through
        // to the host's commands, which are what these tests check.
        extension_.answer = -1;  // every line goes to the host's own commands
        ScriptControl::Initialize(nullptr, &extension_, "none.cgf", nullptr, variables_);
        machine_.writeFile("C:\\NLS\\en.nls", "[Drv]\r\nTitle=Printer drivers\r\n");
        NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
        frame_ = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(300, 400));
        // Tree events travel up to the parent frame, so one handler serves whichever tree
        // makeTree() made last. Each entry joins the item's text and the value stored for the tree
        // at that moment: "A|" means A was selected while the stored value was empty.
        frame_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
            selections_.push_back(std::string(tree_->GetItemText(event.GetItem()).utf8_string()) + "|" +
                                  WindowRegistry::GetValue(tree_->GetId()));
        });
        makeTree(wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
        // The log is dropped last, so that logLines() in a test shows what its commands logged and
        // nothing from the setup above.
        std::filesystem::remove(machine_.host(scripttest::kLog));
    }
    ~TreeCommandsTest() override {
        // A top-level window is deleted later, from the event loop, not inside Destroy(). Pumping
        // here lets that happen while description_ and selections_, which the tree and the handler
        // use, still exist.
        frame_->Destroy();
        guitest::pumpEvents(5);
    }

    // A new tree under the same registered name.
    void makeTree(long style) {
        if (tree_) tree_->Destroy();
        // The name is registered once and its id is used again for each later tree. SetWindow()
        // then points the id at the new control, so commands that name Tree1 never reach the
        // destroyed one.
        if (id_ == 0) id_ = WindowRegistry::Register("Tree1");
        tree_ = new Tree(frame_, id_, wxPoint(0, 0), wxSize(300, 400), style, &description_);
        WindowRegistry::SetWindow(id_, tree_);
    }
    // Runs "Name,arg,..." lines as the host runs them for a page.
    void run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            CStdString name;
            std::vector<CStdString> arguments;
            // Lines go straight to runCommand() one by one, without the pendingCommands() queue,
            // so their effects are there when run() returns.
            splitCommandLine(line, name, arguments);
            ScriptControl::runCommand(frame_, PathObject(scripttest::tracePath()), name, arguments);
        }
    }
    wxTreeItemId at(const std::string& path) { return guitest::treeItemAt(*tree_, path); }
    std::string states(const std::vector<std::string>& paths) { return guitest::treeStates(*tree_, paths); }
    // The tree written into a fresh answers file, as its bytes on disk.
    std::string written(const std::vector<CStdString>& valueSections = {}) {
        IniFile answers;
        // Writing starts at the root under the root's own name, which is why the expected bytes
        // begin with [Root]. Sections named in valueSections get label values in place of check
        // states.
        ScriptControl::writeTreeToIni(answers, *tree_, tree_->GetRootItem(), tree_->GetRootName(), valueSections);
        EXPECT_TRUE(answers.Write("C:\\answers.isf"));
        return machine_.readFile("C:\\answers.isf");
    }

    scripttest::RefusingExtension extension_;
    // The tree is given this object's address, so it must outlive every tree made here.
    TreeControlData description_;
    wxFrame* frame_ = nullptr;
    Tree* tree_ = nullptr;
    // Zero means that Tree1 is not registered yet.
    int id_ = 0;
    std::vector<std::string> selections_;
};

TEST_F(TreeCommandsTest, AddTreeItemTakesItsOptionsAndResolvesItsText) {
    // The text is resolved in two steps: !Title gives "%Drv.Title%", and that text key then gives
    // "Printer drivers" from the language file.
    extension_.variables["Title"] = "%Drv.Title%";
    // Options go by position: window reference fourth, independent sixth, childIndep seventh,
    // noImage eighth, expand ninth, with x as a filler. Case does not matter, as CHILDINDEP shows.
    // The last three lines add nothing: the text cannot be resolved, the parent is missing, or
    // there are just three arguments.
    run({"AddTreeItem,Tree1,Group,Group,x",
         "AddTreeItem,Tree1,Group.Drv,!Title,Page3;Split.right,x,independent,x,noImage,expand",
         "AddTreeItem,Tree1,Group.Kid,Kid,,,x,CHILDINDEP",
         "AddTreeItem,Tree1,Group.Bad,?unresolvable,x",
         "AddTreeItem,Tree1,Missing.Item,Item,x",
         "AddTreeItem,Tree1,Group.Short,Short"});
    const wxTreeItemId drv = at("Group.Drv");
    ASSERT_TRUE(drv.IsOk());
    EXPECT_EQ(tree_->GetItemText(drv), "Printer drivers");
    const TreeData* data = tree_->GetTreeData(drv);
    EXPECT_EQ(data->GetWindowRef(), "Page3;Split.right");
    // The noImage option takes the check box away, so the checkable bit is absent here and the
    // check state below is -1. Group.Kid, added without it, keeps the bit and starts at 1,
    // unchecked.
    EXPECT_EQ(data->GetAttributes(), kTreeIndependent);
    EXPECT_EQ(tree_->GetCheckState(drv), -1);
    // The word expand stands in the line of Group.Drv, yet its parent Group is what has to be
    // open.
    EXPECT_TRUE(tree_->IsExpanded(at("Group")));
    EXPECT_EQ(tree_->GetTreeData(at("Group.Kid"))->GetAttributes(), kTreeCheckable | kTreeChildIndependent);
    EXPECT_EQ(tree_->GetCheckState(at("Group.Kid")), 1);
    EXPECT_EQ(states({"Group.Bad", "Missing.Item", "Group.Short"}), "Group.Bad=none Missing.Item=none Group.Short=none");
    // Of the three refused lines, just the unresolvable text is logged. A missing parent and a
    // missing argument pass silently.
    EXPECT_EQ(logLines(), Lines{"ScriptControl::RunScript:AddTreeItem: Unable to resolve script string : ?unresolvable"});
}

TEST_F(TreeCommandsTest, CheckEnableExpandAndDeleteCommands) {
    run({"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.a1,a1,x", "AddTreeItem,Tree1,A.a2,a2,x",
         "AddTreeItem,Tree1,B,B,x", "AddTreeItem,Tree1,B.b1,b1,x"});
    // The cases share one tree and build on each other, so their order matters. In the states 1 is
    // unchecked, 2 checked, 3 partly checked, 4 unavailable, and * marks a disabled item. In the
    // second case a2 is disabled and skipped, which leaves A at 3; ignoreDisabled in the third
    // checks it too and A becomes 2. An unknown item, an unknown tree or a missing argument
    // changes nothing.
    struct Case {
        std::vector<std::string> lines;
        const char* expected;
    } cases[] = {
        {{"CheckTreeItem,Tree1,A.a1,TRUE"}, "A=3 A.a1=2 A.a2=1 B=1 B.b1=1"},
        {{"EnableTreeItem,Tree1,A.a2,false", "CheckEntireTree,Tree1,true,x"}, "A=3 A.a1=2 A.a2=1* B=2 B.b1=2"},
        {{"CheckEntireTree,Tree1,true,ignoreDisabled"}, "A=2 A.a1=2 A.a2=2 B=2 B.b1=2"},
        {{"CheckEntireTree,Tree1,false,x", "EnableTreeItem,Tree1,B,true,unavailable"}, "A=1 A.a1=1 A.a2=1 B=4 B.b1=1"},
        {{"CheckTreeItem,Tree1,B,true", "EnableTreeItem,Tree1,B,true,available"}, "A=1 A.a1=1 A.a2=1 B=1 B.b1=1"},
        {{"EnableTreeItem,Tree1,B,false,check"}, "A=1 A.a1=1 A.a2=1 B=1* B.b1=1"},
        {{"EnableTreeItem,Tree1,B,true,check"}, "A=1 A.a1=1 A.a2=1 B=2 B.b1=2"},
        {{"CheckTreeItem,Tree1,Nothing,true", "CheckTreeItem,Tree2,A,true", "CheckTreeItem,Tree1,A"},
         "A=1 A.a1=1 A.a2=1 B=2 B.b1=2"},
        {{"DeleteTreeItem,Tree1,A"}, "A=none A.a1=none B=2 B.b1=2"},
        {{"DeleteTreeItem,Tree1,,"}, "B=none B.b1=none"},
    };
    for (const Case& c : cases) {
        run(c.lines);
        std::vector<std::string> paths;
        std::string expected = c.expected;
        // The paths to look up are cut out of the expected text. For "A=3 A.a1=2" the first round
        // ends at 3 and takes "A", the next starts at 4 and takes "A.a1".
        for (std::size_t start = 0, end; start < expected.size(); start = end + 1) {
            end = expected.find(' ', start);
            // No blank follows the last entry. Taking the text's length as its end moves start
            // past the end, and the loop stops.
            if (end == std::string::npos) end = expected.size();
            paths.push_back(expected.substr(start, expected.find('=', start) - start));
        }
        EXPECT_EQ(states(paths), c.expected) << c.lines.front();
    }
    EXPECT_EQ(logLines(), Lines{});
    // The root stays and takes new items.
    run({"AddTreeItem,Tree1,C,C,x", "ExpandTreeItem,Tree1,,true"});
    EXPECT_EQ(states({"C"}), "C=1");
}

TEST_F(TreeCommandsTest, ExpandSelectSaveAndLabelCommands) {
    run({"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.Size,Disk space %s MB,x", "AddTreeItem,Tree1,B,B,x",
         "ExpandTreeItem,Tree1,A,true"});
    EXPECT_TRUE(tree_->IsExpanded(at("A")));
    run({"ExpandTreeItem,Tree1,A,no"});
    EXPECT_FALSE(tree_->IsExpanded(at("A")));

    extension_.variables["Mb"] = "40";
    // The first line fills %s with 40; the second has no value and puts the reference @A.Size
    // there. That the next run can show 40 again proves that the pattern with %s is kept apart
    // from the text shown.
    run({"SetTreeItemText,Tree1,A.Size,!Mb", "SetTreeItemText,Tree1,A.Size"});
    EXPECT_EQ(tree_->GetItemText(at("A.Size")), "Disk space @A.Size MB");  // the answers-file reference form
    run({"SetTreeItemText,Tree1,A.Size,!Mb"});
    EXPECT_EQ(tree_->GetItemText(at("A.Size")), "Disk space 40 MB");
    // The bare value is kept beside the label. It is what the writer puts into a value section.
    EXPECT_EQ(tree_->GetTreeData(at("A.Size"))->GetLabelValue(), "40");

    // Without a path, a tree that hides its root selects its first item; the page is told at
    // once and once more after the run.
    WindowRegistry::SetValue(tree_->GetId(), "B");
    run({"SelectTreeItem,Tree1"});
    EXPECT_EQ(tree_->GetFocusedItem(), at("A"));
    // The stored value was B before the command, so "A|" also shows that it was emptied before the
    // page was told.
    EXPECT_EQ(selections_, Lines{"A|"});
    EXPECT_TRUE(guitest::pumpUntil([this] { return selections_.size() == 2; }));
    EXPECT_EQ(selections_, (Lines{"A|", "A|"}));
    selections_.clear();
    // The selected item again: the stored value is emptied and the events come all the same.
    WindowRegistry::SetValue(tree_->GetId(), "A");
    run({"SaveTree,Tree1"});
    EXPECT_EQ(selections_, Lines{"A|"});
    selections_.clear();
    run({"SelectTreeItem,Tree1,B"});
    EXPECT_EQ(tree_->GetFocusedItem(), at("B"));
    // An unknown path leaves the selection where it was.
    run({"SelectTreeItem,Tree1,Nothing"});
    EXPECT_EQ(tree_->GetFocusedItem(), at("B"));
    EXPECT_TRUE(guitest::pumpUntil([this] { return selections_.size() == 2; }));
}

TEST_F(TreeCommandsTest, ToggleTreeItemsMakesTheOtherGroupsTheOpposite) {
    // Lang3 is left out on purpose: the gap is what ends the numbering for Lang#.
    for (const char* group : {"Lang0", "Lang1", "Lang2", "Lang4", "Fixed"}) {
        run({std::string("AddTreeItem,Tree1,") + group + "," + group + ",x",
             std::string("AddTreeItem,Tree1,") + group + ".French,French,x"});
    }
    // Lang1 and Fixed are checked beforehand to show that the other groups are set to the opposite
    // of the named item, not flipped. Lang0.French is unchecked, so they stay at 2, while Lang2
    // goes from 1 to 2. The group None does not exist and is passed over.
    run({"CheckTreeItem,Tree1,Lang1.French,true", "CheckTreeItem,Tree1,Fixed.French,true",
         "ToggleTreeItems,Tree1,Lang0.French,Lang#|Fixed|None"});
    // Lang0 itself is skipped; numbers go on until one is missing, so Lang4 stays.
    EXPECT_EQ(states({"Lang0.French", "Lang1.French", "Lang2.French", "Lang4.French", "Fixed.French"}),
              "Lang0.French=1 Lang1.French=2 Lang2.French=2 Lang4.French=1 Fixed.French=2");
    // The source is now a checked item in the middle of the row: Lang0 and Lang2 become unchecked
    // and Lang1 itself is left alone.
    run({"ToggleTreeItems,Tree1,Lang1.French,Lang#"});
    EXPECT_EQ(states({"Lang0.French", "Lang1.French", "Lang2.French"}),
              "Lang0.French=1 Lang1.French=2 Lang2.French=1");
}

TEST_F(TreeCommandsTest, ReparentHideAndAttributeCommands) {
    run({"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.B,B,x", "AddTreeItem,Tree1,A.B.C,C,x",
         "AddTreeItem,Tree1,X,X,x", "AddTreeItem,Tree1,V,V,x"});
    // Two moves that must change nothing: below the item's own child, which is logged, and with a
    // mode that is neither physical nor virtual, which is not.
    run({"ReparentTreeItem,Tree1,A.B,A.B.C,physical", "ReparentTreeItem,Tree1,A.B,X,elsewhere"});
    EXPECT_EQ(logLines(), Lines{"Tree::ReparentItem: A.B cannot move below itself."});
    EXPECT_TRUE(at("A.B.C").IsOk());

    // A physical move takes the children along and renews the paths: A.B.C is found as B.C
    // afterwards.
    run({"ReparentTreeItem,Tree1,A.B,root,PHYSICAL"});
    EXPECT_EQ(states({"A.B", "B", "B.C"}), "A.B=none B=1 B.C=1");
    EXPECT_EQ(tree_->GetTreeData(at("B"))->GetPath(), "B");

    run({"ReparentTreeItem,Tree1,B,X,physical,keepPath"});
    // With keepPath the item sits below X but keeps the path "B" and the virtual parent Root. The
    // virtual move further down is the reverse: V stays where it is in the tree and gets the path
    // X.V and the virtual parent X.
    EXPECT_EQ(tree_->GetTreeData(at("X.B"))->GetPath(), "B");
    EXPECT_EQ(tree_->GetTreeData(at("X.B"))->GetVirtualParent(), "Root");

    run({"ReparentTreeItem,Tree1,V,X,virtual"});
    EXPECT_EQ(tree_->GetTreeData(at("V"))->GetPath(), "X.V");
    EXPECT_EQ(tree_->GetTreeData(at("V"))->GetVirtualParent(), "X");

    // A missing new parent hides the item only with all six arguments ending in hideOnFail.
    run({"ReparentTreeItem,Tree1,A,Y.Z,physical,keepPath", "ReparentTreeItem,Tree1,X.B.C,Y.Z,physical,x,hideOnFail"});
    EXPECT_TRUE(at("A").IsOk());
    EXPECT_FALSE(at("X.B.C").IsOk());
    const TreeData* b = tree_->GetTreeData(at("X.B"));
    // A hidden item leaves the tree control, so at() no longer finds it; its data waits in the
    // detached children of the parent it was under.
    ASSERT_EQ(b->GetDetachedChildren().size(), 1u);
    EXPECT_EQ(b->GetDetachedChildren()[0]->GetAttributes(), kTreeCheckable | kTreeHidden | kTreeManualFullCheck);

    // The third argument of HideTreeItem is the virtual flag. With false, A gets no full-check
    // bit; V, hidden without the argument, gets it as if true had been given. An attribute name
    // that is not known, such as other, sets nothing.
    run({"HideTreeItem,Tree1,A,false", "HideTreeItem,Tree1,V", "SetTreeItemDep,Tree1,X,Other",
         "SetTreeItemAttrib,Tree1,X,MANUALFULLCHECK", "SetTreeItemAttrib,Tree1,X.B,other"});
    const TreeData* root = tree_->GetTreeData(tree_->GetRootItem());
    ASSERT_EQ(root->GetDetachedChildren().size(), 2u);
    EXPECT_EQ(root->GetDetachedChildren()[0]->GetAttributes(), kTreeCheckable | kTreeHidden);
    EXPECT_EQ(root->GetDetachedChildren()[1]->GetAttributes(), kTreeCheckable | kTreeHidden | kTreeManualFullCheck);
    EXPECT_EQ(tree_->GetTreeData(at("X"))->GetDependencies(), std::vector<CStdString>{"Other"});
    EXPECT_TRUE(tree_->HasAttributes(at("X"), kTreeManualFullCheck));
    EXPECT_FALSE(tree_->HasAttributes(at("X.B"), kTreeManualFullCheck));
}

TEST_F(TreeCommandsTest, TheWriterListsEveryItemUnderItsParentsSection) {
    // The file's numbers differ from the control's states: unchecked 1 becomes 0, partly checked 3
    // becomes 1, and checked stays 2. Below a checked parent a hidden item is written as 2, or as
    // 0 if it was hidden with false. Hidden items come before the visible ones of their section,
    // as Top before A, although Top was added last.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string bytes;
    } cases[] = {
        {"checked, partly checked and unchecked items",
         {"AddTreeItem,Tree1,A,A,x,x,x,childIndep", "AddTreeItem,Tree1,B,B,x", "AddTreeItem,Tree1,A.C,C,x",
          "AddTreeItem,Tree1,B.D,D,x", "AddTreeItem,Tree1,B.E,E,x", "CheckTreeItem,Tree1,A,true",
          "CheckTreeItem,Tree1,B.D,true", "HideTreeItem,Tree1,B.D", "HideTreeItem,Tree1,B.E"},
         "[Root]\r\nA=2\r\nB=1\r\n\r\n[A]\r\nC=0\r\n\r\n"},
        {"an unchecked parent with checked children: all are written",
         {"AddTreeItem,Tree1,A,A,x,x,x,childIndep", "AddTreeItem,Tree1,A.C,C,x", "AddTreeItem,Tree1,A.D,D,x",
          "CheckTreeItem,Tree1,A.C,true", "CheckTreeItem,Tree1,A,false"},
         "[Root]\r\nA=0\r\n\r\n[A]\r\nC=2\r\nD=0\r\n\r\n"},
        {"an item without a check box has no line; its children are written",
         {"AddTreeItem,Tree1,G,G,x,x,x,x,noImage", "AddTreeItem,Tree1,G.H,H,x", "CheckTreeItem,Tree1,G.H,true"},
         "[Root]\r\n\r\n[G]\r\nH=2\r\n\r\n"},
        {"hidden items under a checked parent, with and without the virtual flag",
         {"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.H,H,x", "AddTreeItem,Tree1,A.V,V,x",
          "AddTreeItem,Tree1,A.K,K,x", "CheckTreeItem,Tree1,A,true", "HideTreeItem,Tree1,A.H,false",
          "HideTreeItem,Tree1,A.V,true"},
         "[Root]\r\nA=2\r\n\r\n[A]\r\nH=0\r\nV=2\r\nK=2\r\n\r\n"},
        {"hidden items under an unchecked or partly checked parent are not written",
         {"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.H,H,x", "HideTreeItem,Tree1,A.H",
          "AddTreeItem,Tree1,P,P,x", "AddTreeItem,Tree1,P.H2,H2,x", "AddTreeItem,Tree1,P.K,K,x",
          "AddTreeItem,Tree1,P.L,L,x", "CheckTreeItem,Tree1,P.K,true", "HideTreeItem,Tree1,P.H2"},
         "[Root]\r\nA=0\r\nP=1\r\n\r\n[P]\r\nK=2\r\nL=0\r\n\r\n"},
        {"a hidden item whose dependency is unchecked is not written; a top-level one is",
         {"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.H,H,x", "AddTreeItem,Tree1,A.J,J,x",
          "AddTreeItem,Tree1,Off,Off,x", "AddTreeItem,Tree1,Top,Top,x", "CheckTreeItem,Tree1,A,true",
          "SetTreeItemDep,Tree1,A.H,Off", "HideTreeItem,Tree1,A.H", "HideTreeItem,Tree1,A.J,false",
          "HideTreeItem,Tree1,Top"},
         "[Root]\r\nTop=2\r\nA=2\r\nOff=0\r\n\r\n[A]\r\nJ=0\r\n\r\n"},
        {"a section name is the key and names the children's section",
         {"AddTreeItem,Tree1,Printers,Printers,x", "AddTreeItem,Tree1,Printers.Printer#,Laser 5,x",
          "AddTreeItem,Tree1,Printers.Printer0.Port,Port,x"},
         "[Root]\r\nPrinters=0\r\n\r\n[Printers]\r\nLaser 5=0\r\n\r\n[Laser 5]\r\nPort=0\r\n\r\n"},
        {"a virtual parent takes the item's line; the real parent's section is still made",
         {"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.B,B,x", "AddTreeItem,Tree1,X,X,x",
          "ReparentTreeItem,Tree1,A.B,X,virtual"},
         "[Root]\r\nA=0\r\nX=0\r\n\r\n[A]\r\n\r\n[X]\r\nB=0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Every case starts from a new tree, so unlike the check and enable cases these do not
        // depend on their order.
        makeTree(wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
        run(c.lines);
        // The table's script lines do not set a section name, so it is set here for the one case
        // whose description contains these words. Rewording that description would skip the step.
        // The # in Printer# was replaced by 0 when the item was added.
        if (std::string(c.what).find("section name") != std::string::npos)
            tree_->GetTreeData(at("Printers.Printer0"))->SetSectionName("Laser 5");
        EXPECT_EQ(written(), c.bytes) << c.what;
    }
    EXPECT_EQ(logLines(), Lines{});
}

TEST_F(TreeCommandsTest, TheWriterTakesLabelValuesAndRefusesKeysThatWouldBreakTheFile) {
    // Hidden and Disk get label values, Ram gets none. Sizes is checked before Hidden is hidden,
    // so in a plain section its three children would each be written as 2.
    run({"AddTreeItem,Tree1,Sizes,Sizes,x", "AddTreeItem,Tree1,Sizes.Disk,Disk %s MB,x",
         "AddTreeItem,Tree1,Sizes.Ram,Ram %s MB,x", "AddTreeItem,Tree1,Sizes.Hidden,Hidden %s,x",
         "SetTreeItemText,Tree1,Sizes.Disk,40", "SetTreeItemText,Tree1,Sizes.Hidden,7",
         "CheckTreeItem,Tree1,Sizes,true", "HideTreeItem,Tree1,Sizes.Hidden",
         "AddTreeItem,Tree1,Bad,Bad,x", "AddTreeItem,Tree1,Bad.Evil,Evil,x", "AddTreeItem,Tree1,Eq,Eq,x"});
    // Lines written into a value section carry the label value, also when it is empty.
    EXPECT_EQ(written({"Sizes"}), "[Root]\r\nSizes=2\r\nBad=0\r\nEq=0\r\n\r\n[Sizes]\r\nHidden=7\r\nDisk=40\r\n"
                                  "Ram=\r\n\r\n[Bad]\r\nEvil=0\r\n\r\n");
    // The same odd name can pass in one role and fail in the other: "Bad]" is accepted as a key,
    // but not as a section, so the line Evil=0 is lost with it. "a=b" is already refused as a key,
    // since its own = would split the line in the wrong place.
    tree_->GetTreeData(at("Bad"))->SetSectionName("Bad]");
    tree_->GetTreeData(at("Eq"))->SetSectionName("a=b");
    EXPECT_EQ(written(), "[Root]\r\nSizes=2\r\nBad]=0\r\n\r\n[Sizes]\r\nHidden=2\r\nDisk=2\r\nRam=2\r\n\r\n");
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::writeTreeToIni: section name refused: Bad]",
                                 "ScriptControl::writeTreeToIni: key refused: a=b"}));
}

TEST_F(TreeCommandsTest, ADependencyCycleBetweenHiddenItemsIsWalkedOnce) {
    // H depends on J and J on H, both hidden, so following dependencies without remembering the
    // items visited would never end.
    run({"AddTreeItem,Tree1,A,A,x", "AddTreeItem,Tree1,A.H,H,x", "AddTreeItem,Tree1,A.J,J,x",
         "CheckTreeItem,Tree1,A,true", "SetTreeItemDep,Tree1,A.H,J", "SetTreeItemDep,Tree1,A.J,H",
         "HideTreeItem,Tree1,A.H", "HideTreeItem,Tree1,A.J"});
    // The walk goes from H to J and back to H, logs the cycle there and counts the item as wanted.
    // A name that no item has is wanted too, and is not logged.
    EXPECT_TRUE(ScriptControl::isTreeItemWanted(*tree_, "H"));
    EXPECT_TRUE(ScriptControl::isTreeItemWanted(*tree_, "nothing"));
    EXPECT_EQ(logLines(), Lines{"ScriptControl::isTreeItemWanted: dependency cycle at H, walked once."});
}

}  // namespace
