// The check-box tree: how a check spreads to children, parents and dependants, how paths
// name items, and what the mouse and the keyboard do.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/CheckTree.h"
#include "gui/ControlData.h"
#include "gui/GuiEvents.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/ControlTestSupport.h"
#include "gui/tests/TreeTestSupport.h"
#include "gui/tests/TemplateTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so each test gets its own frame, panel and
// tree and starts with just the hidden root. The tree sits in a panel because its notifications
// travel up to the parent window, where they are recorded.
class CheckTreeTest : public guitest::TemplateTest {
public:
    // Order matters here: the registry is reset before the id is taken from it, the panel listens
    // before the tree exists, and the root name is set before the tree is built from the
    // description.
    CheckTreeTest() {
        WindowRegistry::ResetForTests();
        frame_ = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(360, 420));
        panel_ = new wxPanel(frame_);
        panel_->Bind(kEvtTreeChecked, [this](wxCommandEvent& event) { checkedEvents_.push_back(event.GetId()); });
        description_.SetRootName("Parts");
        const int id = WindowRegistry::Register("Tree1");
        tree_ = new Tree(panel_, id, wxPoint(0, 0), wxSize(340, 400),
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, &description_);
        WindowRegistry::SetWindow(id, tree_);
        frame_->Show();
        // Hit tests and item rectangles need a window that is really on screen, so the constructor
        // runs the event loop until the frame is shown.
        guitest::pumpUntil([this] { return frame_->IsShownOnScreen(); });
        // The result is dropped on purpose. Tests that look at the log compare all of what
        // logLines returns with just the lines they provoke themselves.
        logLines();
    }
    // Destroy on a top-level window only queues the deletion, so the event loop must run until the
    // list of top-level windows is empty. This also has to finish before the members go, since the
    // tree was given the address of description_.
    ~CheckTreeTest() override {
        frame_->Destroy();
        guitest::pumpUntil([] { return wxTopLevelWindows.empty(); });
        WindowRegistry::ResetForTests();
    }

    // Adds a checkable item; flags: "i" independent, "c" child independent, "m" manual full
    // check, "n" no check box.
    wxTreeItemId add(const std::string& path, const std::string& flags = "", const std::string& label = "") {
        // An empty label falls back on the path as the shown text. The "n" flag is turned round,
        // because AddItem asks whether there is a check box, while "i" and "c" are passed on as
        // they are.
        const wxTreeItemId item = tree_->AddItem(path, label.empty() ? path : label, "", flags.find('n') == std::string::npos,
                                                 flags.find('i') != std::string::npos,
                                                 flags.find('c') != std::string::npos);
        // The item's data is used without a check, so "m" may only be given for a path whose
        // parent already exists; otherwise AddItem returns an invalid item.
        if (flags.find('m') != std::string::npos) tree_->GetTreeData(item)->SetAttributes(kTreeManualFullCheck, false);
        return item;
    }
public:
    // This method and add are public because the tables of cases call them through a CheckTreeTest
    // reference. A test body belongs to a derived class, and C++ does not let it reach protected
    // members through a reference to the base.
    wxTreeItemId at(const std::string& path) { return guitest::treeItemAt(*tree_, path); }
protected:
    // Gives one "path=state" entry for each path, in the order asked, parted by spaces. In the
    // expected texts 1 is unchecked, 2 checked, 3 partly checked, 4 unavailable and -1 an item
    // without a check box; a star after the number marks a disabled or locked item.
    std::string states(const std::vector<std::string>& paths) { return guitest::treeStates(*tree_, paths); }
    // The state-image square and the label of an item, in the tree's client coordinates.
    wxPoint stateImageOf(const wxTreeItemId& item) {
        wxRect rect;
        tree_->GetBoundingRect(item, rect, false);
        const int y = rect.y + rect.height / 2;
        // The tree does not tell where the state image is, so the row is probed pixel by pixel
        // along its middle until a hit test names both this item and its state icon. The point
        // returned lies 4 pixels further in, away from the edge of the image.
        for (int x = 0; x < rect.width; ++x) {
            int flags = 0;
            if (tree_->HitTest(wxPoint(x, y), flags) == item && (flags & wxTREE_HITTEST_ONITEMSTATEICON))
                return {x + 4, y};
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so a point must
        // still be returned. The usual cause would be an item that is not laid out, for example
        // one below a closed parent.
        ADD_FAILURE() << "no state image";
        return {0, y};
    }
    wxPoint labelOf(const wxTreeItemId& item) {
        wxRect rect;
        tree_->GetBoundingRect(item, rect, true);
        return {rect.x + rect.width / 2, rect.y + rect.height / 2};
    }
    // Press and release are sent to the same point, because the tree acts on a click only when
    // both fall on the same item.
    void click(const wxPoint& at) {
        guitest::sendMouse(tree_, wxEVT_LEFT_DOWN, at.x, at.y);
        guitest::sendMouse(tree_, wxEVT_LEFT_UP, at.x, at.y);
    }

    // The tree keeps working with the description it was given by address, so this member has to
    // live as long as the tree does.
    TreeControlData description_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    Tree* tree_ = nullptr;
    // Holds the window id of each tree-checked event in order of arrival. The events are queued,
    // so the list stays empty until the event loop has run.
    std::vector<int> checkedEvents_;
};

TEST_F(CheckTreeTest, ChecksSpreadToChildrenParentsAndDependants) {
    const std::vector<std::string> family = {"G", "G.P", "G.P.a", "G.P.b", "G.P.c", "G.Q"};
    // One row of the table: the items to build, the action to run on them, the paths to read
    // afterwards and the text those states must give.
    struct Case {
        const char* what;
        // Items are added in this order, so a parent must stand before its children.
        std::vector<std::pair<std::string, std::string>> items;  // path, flags
        std::function<void(CheckTreeTest&, Tree&)> act;
        std::vector<std::string> shown;
        const char* expected;
    } cases[] = {
        {"a parent with three unchecked children; the grandparent has another unchecked child",
         {{"G", ""}, {"G.P", ""}, {"G.P.a", ""}, {"G.P.b", ""}, {"G.P.c", ""}, {"G.Q", ""}},
         [](CheckTreeTest& t, Tree& tree) { tree.CheckItem(t.at("G.P"), true, true, false); },
         family, "G=3 G.P=2 G.P.a=2 G.P.b=2 G.P.c=2 G.Q=1"},
        {"unchecking the last checked child unchecks the parents",
         {{"G", ""}, {"G.P", ""}, {"G.P.a", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // Each parent here has a single child, so that child alone decides both. Checking it
             // fills G.P and G, and unchecking it must bring all three back to 1.
             tree.CheckItem(t.at("G.P.a"), true, true, false);
             tree.CheckItem(t.at("G.P.a"), false, true, false);
         },
         {"G", "G.P", "G.P.a"}, "G=1 G.P=1 G.P.a=1"},
        {"a child independent item checks alone; its parent still follows it",
         {{"G", ""}, {"G.P", "c"}, {"G.P.a", ""}},
         [](CheckTreeTest& t, Tree& tree) { tree.CheckItem(t.at("G.P"), true, true, false); },
         {"G", "G.P", "G.P.a"}, "G=2 G.P=2 G.P.a=1"},
        {"an independent parent is checked by one child and stays checked",
         {{"I", "i"}, {"I.a", ""}, {"I.b", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             tree.CheckItem(t.at("I.a"), true, true, false);
             tree.CheckItem(t.at("I.a"), false, true, false);
         },
         {"I", "I.a", "I.b"}, "I=2 I.a=1 I.b=1"},
        {"manual full check: all children checked shows partly checked",
         {{"M", "m"}, {"M.a", ""}, {"M.b", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // With two of two children checked an ordinary parent would show 2. The manual full
             // check flag holds M at 3, because the full check has to be given to M itself.
             tree.CheckItem(t.at("M.a"), true, true, false);
             tree.CheckItem(t.at("M.b"), true, true, false);
         },
         {"M", "M.a", "M.b"}, "M=3 M.a=2 M.b=2"},
        {"manual full check: toggling the partly checked parent checks it fully",
         {{"M", "mc"}, {"M.a", ""}, {"M.b", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // After this call one of two children is checked, so M is partly checked. M.b is not
             // touched by it, so the 2 expected for M.b comes from the toggle below, which takes
             // the remaining child along.
             tree.CheckItem(t.at("M.a"), true, true, false);
             tree.ToggleItem(t.at("M"));
         },
         {"M", "M.a", "M.b"}, "M=2 M.a=2 M.b=2"},
        {"a dependency checks and locks the item and its children, not past an independent one",
         {{"A", ""}, {"B", ""}, {"B.x", ""}, {"B.y", "i"}, {"B.y.z", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // The dependency is written "b" while the item is called "B", so the row also shows
             // that names are matched without regard to case. B.y is locked itself, but being
             // independent it stops the lock there: B.y.z is checked like the rest, yet carries no
             // star.
             tree.AddItemDependency(t.at("A"), "b");
             tree.ToggleItem(t.at("A"));
         },
         {"A", "B", "B.x", "B.y", "B.y.z"}, "A=2 B=2* B.x=2* B.y=2* B.y.z=2"},
        {"the released item is enabled again and stays checked",
         {{"A", ""}, {"B", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             tree.AddItemDependency(t.at("A"), "B");
             // The first toggle checks A, which checks and locks B. The second unchecks A and
             // takes only the lock away, so B loses its star but keeps its 2.
             tree.ToggleItem(t.at("A"));
             tree.ToggleItem(t.at("A"));
         },
         {"A", "B"}, "A=1 B=2"},
        {"two dependants: both must be unchecked before the item is free",
         {{"A1", ""}, {"A2", ""}, {"B", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             tree.AddItemDependency(t.at("A1"), "B");
             tree.AddItemDependency(t.at("A2"), "B");
             tree.ToggleItem(t.at("A1"));
             tree.ToggleItem(t.at("A2"));
             // Locks are counted for each dependant. B holds two of them after both toggles;
             // unchecking A1 takes one off, and the one left by A2 still keeps B at 2 with its
             // star.
             tree.ToggleItem(t.at("A1"));
         },
         {"A1", "A2", "B"}, "A1=1 A2=2 B=2*"},
        {"a checked item with a locked child cannot be unchecked by the user",
         {{"A", ""}, {"P", ""}, {"P.B", ""}, {"P.C", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // The dependency gives the bare name "B" although the item's path is "P.B", so the
             // item is looked up by name and not by path.
             tree.AddItemDependency(t.at("A"), "B");
             tree.CheckItem(t.at("P"), true, true, false);
             tree.ToggleItem(t.at("A"));
             // Unchecking P would have to uncheck P.B too, which A still needs. The toggle is
             // therefore refused as a whole, and P.C stays checked as well.
             tree.ToggleItem(t.at("P"));
         },
         {"P", "P.B", "P.C"}, "P=2 P.B=2* P.C=2"},
        {"a forced check changes a disabled item and enables it; an unforced one does not",
         {{"A", ""}, {"B", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // The last argument of CheckItem is what differs between the two items. Without force
             // A stays at 1 and disabled; with force B goes to 2 and loses its star.
             tree.EnableItem(t.at("A"), false);
             tree.CheckItem(t.at("A"), true, true, false);
             tree.EnableItem(t.at("B"), false);
             tree.CheckItem(t.at("B"), true, true, true);
         },
         {"A", "B"}, "A=1* B=2"},
        {"an unavailable item ignores checks, forced ones too",
         {{"U", ""}, {"U.a", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             // Neither the forced check nor the toggle may replace the 4, and neither may slip
             // through to the child, which stays at 1.
             tree.SetCheckState(t.at("U"), kTreeUnavailable);
             tree.CheckItem(t.at("U"), true, true, true);
             tree.ToggleItem(t.at("U"));
         },
         {"U", "U.a"}, "U=4 U.a=1"},
        {"unavailable items and items without a check box are not counted by their parent",
         {{"P", ""}, {"P.a", ""}, {"P.u", ""}, {"P.n", "n"}},
         [](CheckTreeTest& t, Tree& tree) {
             // P has three children, but only P.a counts: P.u is unavailable and P.n has no check
             // box. One of one is checked, so P shows 2 and not 3.
             tree.SetCheckState(t.at("P.u"), kTreeUnavailable);
             tree.CheckItem(t.at("P.a"), true, true, false);
         },
         {"P", "P.a", "P.u", "P.n"}, "P=2 P.a=2 P.u=4 P.n=-1"},
        {"a parent whose children are all unavailable offers nothing: checked with them, by a click or "
         "by its last other child, it stays unchecked",
         {{"P", ""}, {"P.u", ""}, {"Q", ""}, {"Q.u", ""}, {"R", ""}, {"R.a", ""}, {"R.u", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             for (const char* path : {"P.u", "Q.u", "R.u"}) tree.SetCheckState(t.at(path), kTreeUnavailable);
             // P and Q have nothing below them that could be checked, so neither the direct check
             // nor the toggle may move them from 1.
             tree.CheckItem(t.at("P"), true, true, false);
             tree.ToggleItem(t.at("Q"));
             tree.CheckItem(t.at("R"), true, true, false);
             tree.DeleteChildren(t.at("R.a"));
             tree.Delete(t.at("R.a"));
             // R was checked through R.a, which is now gone. Working out the parents again from
             // the remaining child finds nothing left to count, so R has to fall back to 1 instead
             // of keeping its old check.
             tree.UpdateParents(t.at("R.u"));
         },
         {"P", "P.u", "Q", "Q.u", "R", "R.u"}, "P=1 P.u=4 Q=1 Q.u=4 R=1 R.u=4"},
        {"space on a partly checked item checks it and all its children",
         {{"P", ""}, {"P.a", ""}, {"P.b", ""}},
         [](CheckTreeTest& t, Tree& tree) {
             tree.CheckItem(t.at("P.a"), true, true, false);
             // Keys act on the selected item, so P is selected first. It is at 3 by then, with one
             // of two children checked, and the key goes from there to fully checked rather than
             // to unchecked.
             tree.SelectItem(t.at("P"));
             guitest::sendKey(&tree, wxEVT_KEY_UP, WXK_SPACE);
         },
         {"P", "P.a", "P.b"}, "P=2 P.a=2 P.b=2"},
    };
    for (const Case& c : cases) {
        // All cases share one tree, so the items of the case before are removed first. The root
        // stays, as the tree is set up with it only once.
        tree_->DeleteChildren(tree_->GetRootItem());
        // A failed ASSERT leaves the whole test, so a row with a wrong item list also ends the
        // rows after it. The EXPECT on the states below lets the next row run.
        for (const auto& [path, flags] : c.items) ASSERT_TRUE(add(path, flags).IsOk()) << c.what << ": " << path;
        c.act(*this, *tree_);
        EXPECT_EQ(states(c.shown), c.expected) << c.what;
    }
    // The hidden root has no state of its own.
    EXPECT_EQ(tree_->GetCheckState(tree_->GetRootItem()), -1);
}

// Checking A calls for B, and B in turn calls for A. The walk has to stop when it comes back to A,
// and A must not be locked through its own dependency, or the user could not uncheck it again.
TEST_F(CheckTreeTest, ADependencyCycleIsWalkedOnceAndReleasedAgain) {
    add("A");
    add("B");
    add("B.C");
    tree_->AddItemDependency(at("A"), "B");
    tree_->AddItemDependency(at("B"), "A");
    tree_->ToggleItem(at("A"));
    EXPECT_EQ(states({"A", "B", "B.C"}), "A=2 B=2* B.C=2*");
    EXPECT_EQ(logLines(), Lines{"Tree::ApplyDependency: dependency cycle at A, walked once."});
    // The release has to walk the same cycle and take off just the locks that were set. A lock set
    // twice or released once too little would leave a star in the states or a count other than 0.
    tree_->ToggleItem(at("A"));
    EXPECT_EQ(states({"A", "B", "B.C"}), "A=1 B=2 B.C=2");
    EXPECT_EQ(tree_->GetTreeData(at("B"))->GetLockCount(), 0);
    EXPECT_EQ(tree_->GetTreeData(at("A"))->GetLockCount(), 0);
}

TEST_F(CheckTreeTest, PathsNumberChildrenAndFallBackOnStoredPaths) {
    add("Printers");
    add("Empty");
    struct Case {
        // The path as asked for, with "#" standing for a child number, and whether it is meant for
        // a new item. For a new item the search answers with the parent that would take it;
        // otherwise it answers with the item itself.
        const char* path;
        bool newItem;
        const char* rebuilt;
        const char* found;  // the found item's stored path, or "none"
    } cases[] = {
        {"Printers.Printer#", true, "Printers.Printer0", "Printers"},  // no child yet: the new one is 0
        {"Printers.Printer#", false, "Printers.Printer-1", "none"},
        {"Empty.#", false, "Empty.-1", "none"},
        {"printers", false, "printers", "Printers"},
        {"", false, "", "Parts"},
        {"Printers.Nothing.Deeper", true, "Printers.Nothing", "none"},
    };
    for (const Case& c : cases) {
        // FindItemByPath writes the path it built back into its argument, so each row works on a
        // copy. With no children a lookup of "#" counts 0 - 1 and gives "Printer-1", which matches
        // nothing, and a part that is not found ends the rebuilt path there, so ".Deeper" is lost.
        CStdString path = c.path;
        const wxTreeItemId item = tree_->FindItemByPath(path, c.newItem);
        EXPECT_EQ(path, c.rebuilt) << c.path;
        EXPECT_EQ(item.IsOk() ? std::string(tree_->GetTreeData(item)->GetPath()) : "none", c.found) << c.path;
    }

    // Numbered children: a new one gets the count, a lookup the last existing.
    for (const char* label : {"Laser", "Inkjet", "Plotter"}) ASSERT_TRUE(add("Printers.Printer#", "", label).IsOk());
    // Three children carry the numbers 0 to 2, so the lookup gives 3 - 1 = 2 and finds the
    // plotter. Its level is 2, since the hidden root is level 0 and "Printers" level 1.
    CStdString last = "Printers.Printer#";
    const wxTreeItemId plotter = tree_->FindItemByPath(last, false);
    EXPECT_EQ(last, "Printers.Printer2");
    EXPECT_EQ(tree_->GetItemText(plotter), "Plotter");
    EXPECT_EQ(tree_->GetItemPath(plotter), "Printers.Printer2");
    EXPECT_EQ(tree_->GetItemLevel(plotter), 2);
    // AddItem does not create missing parents; it returns an invalid item instead.
    EXPECT_FALSE(add("Missing.Child").IsOk());

    // A path the item no longer has by its place is still found by the path it was given.
    add("Other");
    // With true as the last argument the item keeps the path it was given. It then answers to two
    // paths: "Other.Printer2" by its place and "Printers.Printer2" by its stored path.
    tree_->ReparentItem(plotter, at("Other"), true);
    const wxTreeItemId moved = at("Other.Printer2");
    ASSERT_TRUE(moved.IsOk());
    EXPECT_EQ(at("Printers.Printer2"), moved);
    EXPECT_EQ(tree_->GetTreeData(moved)->GetVirtualParent(), "Printers");

    int state = 0;
    EXPECT_TRUE(tree_->checkStateOfPath("other.printer2", state));
    EXPECT_EQ(state, 1);
    // One entry for each item directly below the root, here Printers, Empty and Other, all
    // unchecked.
    EXPECT_EQ(tree_->topLevelCheckStates(), (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(tree_->checkStateOfPath("Other.Nothing", state));
}

// What the tree's searches answer, found by walking every item the way the tree defines
// them: by computed path the first item depth first whose computed path is the text,
// looking below an item only when its computed path is empty or leads to the text; by
// stored path the first item depth first below start with that stored path.
bool sameNoCase(const std::string& a, const std::string& b) { return equalNoCase(a.data(), a.size(), b.data(), b.size()); }

// Tells whether an item with this path can have the text somewhere below it. The dot is what keeps
// near misses out: "G1" leads to "G1.Part3", but not to "G10", and not to "G1" itself. An empty
// path leads everywhere.
bool leadsTo(const std::string& path, const std::string& text) {
    return path.empty() || (text.size() > path.size() && text[path.size()] == '.' &&
                            sameNoCase(text.substr(0, path.size()), path));
}

// This is the slow reference for the tree's indexed search, so it should stay plain and use only
// the tree's basic calls. Children are compared before their own children, which makes the first
// match depth first the answer when several items share a path.
wxTreeItemId walkSearch(const Tree& tree, const wxTreeItemId& start, bool byComputedPath, const std::string& text) {
    if (byComputedPath && start != tree.GetRootItem() && !leadsTo(tree.GetItemPath(start), text)) return {};
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(start, cookie); child.IsOk(); child = tree.GetNextChild(start, cookie)) {
        const TreeData* data = tree.GetTreeData(child);
        const std::string path = byComputedPath ? std::string(tree.GetItemPath(child)) : data ? std::string(data->GetPath()) : "";
        if ((byComputedPath || data) && sameNoCase(path, text)) return child;
        // Cutting off a branch is right only for computed paths, which grow with the depth. A
        // stored path says nothing about where the item is, so that search has to look below each
        // item.
        if (byComputedPath && !leadsTo(path, text)) continue;
        if (const wxTreeItemId below = walkSearch(tree, child, byComputedPath, text); below.IsOk()) return below;
    }
    return {};
}

// FindItemByPath over the walks: each part found below the last, "#" the child count (a new
// item's number) or the count less one, else the rebuilt path as a stored path.
wxTreeItemId walkFind(const Tree& tree, std::string& path, bool newItem) {
    if (path.empty()) return tree.GetRootItem();
    std::vector<std::string> parts;
    std::stringstream split(path);
    for (std::string part; std::getline(split, part, '.');) parts.push_back(part);
    // getline gives no last empty part when the text ends in a dot, so it is added by hand. "G4."
    // thus has the parts "G4" and "", which is how an item with an empty name is reached.
    if (path.back() == '.') parts.push_back("");
    std::string built;
    wxTreeItemId current = tree.GetRootItem();
    std::size_t matched = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        built += (i == 0 ? "" : ".") + parts[i];
        // Only direct children are counted, because they are what "#" numbers. With 40 children
        // below G1, "G1.Part#" becomes "G1.Part40" for a new item and "G1.Part39" for a lookup.
        const int count = static_cast<int>(tree.GetChildrenCount(current, false));
        for (std::size_t at; (at = built.find('#')) != std::string::npos;)
            built.replace(at, 1, std::to_string(newItem && i + 1 == parts.size() ? count : count - 1));
        const wxTreeItemId match = walkSearch(tree, current, true, built);
        // Leaving here keeps the path built so far, including the part that failed, and the caller
        // gets just that much back.
        if (!match.IsOk()) break;
        current = match;
        ++matched;
    }
    path = built;
    // For a new item all parts but the last must match, and the item reached is the future parent.
    // If the last part matches too, the item is already there, and the search by stored path
    // decides. A lookup needs a match for each part.
    if (newItem ? matched + 1 == parts.size() : matched == parts.size()) return current;
    return walkSearch(tree, tree.GetRootItem(), false, built);
}

void collectPaths(const Tree& tree, const wxTreeItemId& parent, std::vector<wxTreeItemId>& items,
                  std::vector<std::string>& paths) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk(); child = tree.GetNextChild(parent, cookie)) {
        items.push_back(child);
        // Both kinds of path are collected, because they differ for an item that was moved with
        // its path or whose stored path was changed. An item without data adds only the computed
        // one.
        paths.push_back(std::string(tree.GetItemPath(child)));
        if (const TreeData* data = tree.GetTreeData(child)) paths.push_back(data->GetPath());
        collectPaths(tree, child, items, paths);
    }
}

// Every search the tree answers from its index against the walks: for each path an item has
// or had (computed and stored), the same in capitals, with "#" for its last digit, and a
// part longer; from the root and from every item.
std::vector<std::string> differencesFromWalks(const Tree& tree, std::set<std::string>& queries) {
    std::vector<wxTreeItemId> items;
    std::vector<std::string> paths;
    if (tree.GetRootItem().IsOk()) collectPaths(tree, tree.GetRootItem(), items, paths);
    queries.insert({"", "Missing", "G1.Part#", "G1.#", ".G3", "G4.", "G4..x"});
    for (const std::string& path : paths) {
        std::string upper = path;
        // toupper is defined only for values of unsigned char and EOF, and a plain char above 127
        // may be negative, hence the cast before the call.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        queries.insert({path, upper, path + ".Missing"});
        // Turns "G1.Part12" into "G1.Part1#" and "G1.Part5" into "G1.Part#", so numbering is asked
        // for prefixes that exist as well as for ones that do not.
        if (!path.empty() && std::isdigit(static_cast<unsigned char>(path.back())))
            queries.insert(path.substr(0, path.size() - 1) + "#");
    }
    // A wrong answer may be an item deleted since: only a live one is asked for its path.
    const auto name = [&tree, &items](const wxTreeItemId& item) {
        if (!item.IsOk()) return std::string("none");
        const std::string id = "@" + std::to_string(reinterpret_cast<std::uintptr_t>(item.GetID()));
        const bool live = item == tree.GetRootItem() || std::find(items.begin(), items.end(), item) != items.end();
        return live ? std::string(tree.GetItemPath(item)) + id : "gone" + id;
    };
    std::vector<wxTreeItemId> starts = items;
    starts.push_back(tree.GetRootItem());
    std::vector<std::string> differences;
    for (const std::string& query : queries) {
        for (bool newItem : {false, true}) {
            // Each search gets its own copy of the query, as both rewrite it. The rewritten paths
            // are compared as well as the items, since callers go on to use them.
            CStdString indexed = query;
            std::string walked = query;
            const wxTreeItemId found = tree.FindItemByPath(indexed, newItem);
            const wxTreeItemId expected = walkFind(tree, walked, newItem);
            if (found != expected || indexed != walked)
                differences.push_back("FindItemByPath(" + query + ", " + (newItem ? "new" : "old") + "): " + name(found) +
                                      " " + indexed + ", walked " + name(expected) + " " + walked);
        }
        for (const wxTreeItemId& start : starts) {
            if (!start.IsOk()) continue;
            for (bool computed : {false, true}) {
                const wxTreeItemId found = tree.SearchItem(start, computed, query);
                const wxTreeItemId expected = walkSearch(tree, start, computed, query);
                if (found != expected)
                    differences.push_back("SearchItem(" + name(start) + ", " + (computed ? "computed" : "stored") +
                                          ", " + query + "): " + name(found) + ", walked " + name(expected));
            }
        }
    }
    return differences;
}

TEST_F(CheckTreeTest, TheNameIndexAnswersAsAWalkThroughEveryChange) {
    // Enough children below the root and below G1 for the tree to index them.
    for (int g = 0; g < 40; ++g) add("G" + std::to_string(g));
    for (int p = 0; p < 40; ++p) add("G1.Part#");
    for (int p = 0; p < 3; ++p) add("G2.Sub#");
    // The data is handed to the tree, which deletes it together with its item. The level is 1 in
    // all of them, whatever the depth of the item.
    const auto withData = [](const std::string& path, const std::string& name) {
        return new TreeData(path, name, "", "", 1);
    };
    // The changes run one after the other on the same tree, so each builds on what those before it
    // left behind. Moving or removing a row can make the paths used by later rows invalid.
    struct Change {
        const char* what;
        std::function<void(CheckTreeTest&, Tree&)> apply;
    } changes[] = {
        {"filled", [](CheckTreeTest&, Tree&) {}},
        {"items added by path and appended", [](CheckTreeTest& t, Tree& tree) {
             t.add("G1.Part#");
             t.add("G24");
             tree.AppendItemWithData(t.at("G1"), "G1.Extra", "Extra", "");
         }},
        {"a second item of a name, before the first and in other capitals", [&](CheckTreeTest& t, Tree& tree) {
             t.add("G7.Child");  // found below the second G7 only
             // The new item stands before the Part5 that is already there and differs from it only
             // in its capitals. It now has to be the answer for both spellings, until a later row
             // deletes it and the older one must answer again.
             tree.PrependItem(t.at("G1"), "part5", -1, -1, withData("G1.part5", "part5"));
             tree.InsertItem(tree.GetRootItem(), t.at("G2"), "g7", -1, -1, withData("g7", "G7"));
         }},
        {"an item without data passes its children through", [](CheckTreeTest& t, Tree& tree) {
             const wxTreeItemId bare = tree.InsertItem(tree.GetRootItem(), 3, "bare");
             // The item without data was put at position 3, ahead of the first G9. The new G9
             // below it therefore comes first in the walk, and a search for "G9" has to change its
             // answer.
             tree.AppendItemWithData(bare, "G9", "G9 again", "");
             tree.AppendItem(t.at("G1"), "bare below");
             // "G3.Deep" is found through the item without data below G3.
             const wxTreeItemId inside = tree.AppendItem(t.at("G3"), "bare inside");
             tree.AppendItemWithData(tree.AppendItemWithData(inside, "G3", "G3 inside", ""), "G3.Deep", "Deep", "");
         }},
        {"an empty name and a name with a dot", [&](CheckTreeTest& t, Tree& tree) {
             t.add("G4.");
             t.add("G4..x");
             const wxTreeItemId dotted = t.add("G5.Dotted");
             TreeData* old = tree.GetTreeData(dotted);
             // FindItemByPath splits at each dot, so it looks for "G5.a", finds nothing and stops
             // there. SearchItem compares the whole text and can still find the item.
             tree.SetItemData(dotted, withData("G5.a.b", "a.b"));
             // SetItemData does not free the data it replaces, so that is left to the caller. It
             // is deleted only after the swap, so that the item never points to freed memory.
             delete old;
         }},
        {"items deleted", [](CheckTreeTest& t, Tree& tree) {
             tree.Delete(t.at("G1.Part3"));
             tree.Delete(t.at("G6"));
             tree.Delete(t.at("G1.part5"));
         }},
        {"children deleted and added again", [](CheckTreeTest& t, Tree& tree) {
             tree.DeleteChildren(t.at("G2"));
             // The count starts again from 0, so the new child is Sub0, a name used before by a
             // deleted item. Sub1 and Sub2 are still among the queries and must now find nothing.
             t.add("G2.Sub#");
         }},
        {"items hidden", [](CheckTreeTest& t, Tree& tree) {
             tree.HideItem(t.at("G1.Part8"), true);
             tree.HideItem(t.at("G10"), false);
         }},
        {"items moved, with and without their paths", [](CheckTreeTest& t, Tree& tree) {
             tree.ReparentItem(t.at("G1.Part9"), t.at("G11"), true);
             tree.ReparentItem(t.at("G12"), t.at("G1"), false);
             // Moves an item up to the root while it keeps its stored path "G1.Part10", so its
             // place and its stored path name different parents.
             tree.ReparentItem(t.at("G1.Part10"), tree.GetRootItem(), true);
         }},
        {"stored paths changed", [](CheckTreeTest& t, Tree& tree) {
             // The path is changed on the data, without a call to the tree itself. Searches by
             // stored path must still follow it at once.
             tree.GetTreeData(t.at("G13"))->SetPath("Elsewhere.G13");
             // Now two items have the stored path "G14". The one below G1 comes first depth first
             // and has to win over the real G14.
             tree.GetTreeData(t.at("G1.Part11"))->SetPath("G14");
             tree.GetTreeData(t.at("G15"))->SetPath("G1.Part12");
         }},
        {"data replaced by other data and taken away", [&](CheckTreeTest& t, Tree& tree) {
             // Three kinds of replacement: data of another type, no data at all, and new data with
             // the same path. In the last one the answers stay the same, but nothing may still
             // refer to the old object.
             const std::pair<const char*, wxTreeItemData*> replaced[] = {
                 {"G16", new wxTreeItemData()}, {"G1.Part13", nullptr}, {"G2", withData("G2", "G2")}};
             for (const auto& [path, data] : replaced) {
                 const wxTreeItemId item = t.at(path);
                 TreeData* old = tree.GetTreeData(item);
                 tree.SetItemData(item, data);
                 delete old;
             }
         }},
        {"children sorted", [](CheckTreeTest& t, Tree& tree) { tree.SortChildren(t.at("G1")); }},
        {"everything deleted and a new root filled", [&](CheckTreeTest& t, Tree& tree) {
             tree.DeleteAllItems();
             // DeleteAllItems takes the root as well, so a new one is added with its own data at
             // level 0. The items added afterwards have the same names as the first ones but are
             // new items, so no old id may come back as an answer.
             tree.AddRoot("Parts", -1, -1, new TreeData("Parts", "Parts", "", "", 0));
             for (int g = 0; g < 40; ++g) t.add("G" + std::to_string(g));
             for (int p = 0; p < 40; ++p) t.add("G1.Part#");
         }},
    };
    // Declared outside the loop so that the paths seen after each change are asked again after all
    // later ones.
    std::set<std::string> queries;
    for (const Change& change : changes) {
        change.apply(*this, *tree_);
        EXPECT_EQ(differencesFromWalks(*tree_, queries), std::vector<std::string>{}) << change.what;
        // The answers can be right by luck, so the tree is also asked to check its index against
        // itself; an empty text means it found nothing wrong.
        EXPECT_EQ(tree_->checkIndex(), "") << change.what;
    }
}

TEST_F(CheckTreeTest, LabelsWithAPlaceholderKeepTheirTemplate) {
    const wxTreeItemId size = add("Size", "", "Disk space: %s MB");
    const wxTreeItemId plain = add("Plain", "", "Plain text");
    // The placeholder stands for an empty value until one is set, which leaves the two blanks
    // around it side by side.
    EXPECT_EQ(tree_->GetItemText(size), "Disk space:  MB");
    tree_->SetItemLabel(size, "12");
    // A second value must go into the template again and not into the text already shown. Had the
    // template been lost with the first call, "12" would still be there.
    tree_->SetItemLabel(size, "40");
    EXPECT_EQ(tree_->GetItemText(size), "Disk space: 40 MB");
    EXPECT_EQ(tree_->GetTreeData(size)->GetLabelValue(), "40");
    // Without a placeholder there is no place for a value, so the whole text is replaced and the
    // label value stays empty.
    tree_->SetItemLabel(plain, "Other text");
    EXPECT_EQ(tree_->GetItemText(plain), "Other text");
    EXPECT_EQ(tree_->GetTreeData(plain)->GetLabelValue(), "");
}

// A name from the machine is shown as it is, a "%s" in it too, also after a move; a moved
// item keeps what it shows, in the letters of the interface's code page.
TEST_F(CheckTreeTest, NamesShowAsTheyAreAndMovedItemsKeepWhatTheyShow) {
    const std::string docked = "Label %s printer (Dock %s)";
    const wxTreeItemId named = tree_->AddItem("Named", docked, "", true, false, false, TreeLabel::kAsIs);
    add("Group");
    const wxTreeItemId under =
        tree_->AppendItemWithData(at("Group"), "Group.Driver", "Plotter %s", "", TreeLabel::kAsIs);
    // The letter is given here as a single byte and compared at the end with its two-byte UTF-8
    // form. A move that converted the shown text a second time, or not at all, would spoil it.
    add("Help", "", "Hilfe f\xfcr Drucker");
    EXPECT_EQ(tree_->GetItemText(named), docked);
    EXPECT_EQ(tree_->GetTreeData(named)->GetLabelTemplate(), "");
    EXPECT_EQ(tree_->GetItemText(under), "Plotter %s");

    // The move adds the item again from what it shows. Treating that text as a template at this
    // point would swallow both "%s".
    tree_->ReparentItem(named, at("Group"), false);
    tree_->ReparentItem(at("Help"), at("Group"), false);
    EXPECT_EQ(tree_->GetItemText(at("Group.Named")), docked);
    EXPECT_EQ(tree_->GetItemText(at("Group.Help")), wxString::FromUTF8("Hilfe f\xc3\xbcr Drucker"));
}

TEST_F(CheckTreeTest, HiddenItemsMoveIntoTheirParentsData) {
    add("A");
    add("A.B");
    add("A.B.C");
    tree_->GetTreeData(at("A.B"))->SetSectionName("Laser 5");
    // There is no item called "X" in this test. The dependency is kept as a name, so it can be
    // copied along without being resolved.
    tree_->AddItemDependency(at("A.B"), "X");
    tree_->HideItem(at("A.B"), true);
    EXPECT_FALSE(at("A.B").IsOk());
    // This data belongs to A, which stays in the tree, so the pointer can be used again after the
    // second item is hidden.
    const TreeData* a = tree_->GetTreeData(at("A"));
    ASSERT_EQ(a->GetDetachedChildren().size(), 1u);
    const TreeData& b = *a->GetDetachedChildren()[0];
    EXPECT_EQ(b.GetText(), "B");
    EXPECT_EQ(b.GetKey(), "Laser 5");
    EXPECT_EQ(b.GetAttributes(), kTreeCheckable | kTreeHidden | kTreeManualFullCheck);
    EXPECT_EQ(b.GetDependencies(), std::vector<CStdString>{"X"});
    ASSERT_EQ(b.GetDetachedChildren().size(), 1u);
    EXPECT_EQ(b.GetDetachedChildren()[0]->GetText(), "C");

    // For an item still in the tree the answer would name it. For a hidden one there is only its
    // data, so the second part of the answer is invalid and holder tells which tree item keeps
    // that data.
    wxTreeItemId holder;
    const auto found = tree_->FindDataByName(tree_->GetRootItem(), "b", &holder);
    EXPECT_EQ(found.first, &b);
    EXPECT_FALSE(found.second.IsOk());
    EXPECT_EQ(holder, at("A"));
    // Only the hidden item's own copy is found; what was hidden below it is not.
    EXPECT_EQ(tree_->FindDataByName(tree_->GetRootItem(), "C").first, nullptr);

    // Without the virtual flag the copy carries only the hidden bit.
    add("A.D");
    tree_->HideItem(at("A.D"), false);
    EXPECT_EQ(a->GetDetachedChildren()[1]->GetAttributes(), kTreeCheckable | kTreeHidden);
}

TEST_F(CheckTreeTest, ReparentingMovesTheSubtreeButNeverBelowItself) {
    add("A");
    add("A.B", "i");
    add("A.B.C");
    add("X");
    tree_->AddItemDependency(at("A.B"), "X");
    tree_->CheckItem(at("A.B"), true, true, false);

    // The target is first a child of the item and then the item itself. Either move would cut the
    // subtree off from the root, so both are refused with a log line and the tree is left as it
    // was.
    tree_->ReparentItem(at("A.B"), at("A.B.C"), false);
    tree_->ReparentItem(at("A.B"), at("A.B"), false);
    EXPECT_EQ(logLines(), (Lines{"Tree::ReparentItem: A.B cannot move below itself.",
                                 "Tree::ReparentItem: A.B cannot move below itself."}));
    EXPECT_TRUE(at("A.B.C").IsOk());

    // With false as the last argument the stored path is built anew from the new parent, so "A.B"
    // becomes "X.B" and no longer finds anything. The level of the child follows as well.
    tree_->ReparentItem(at("A.B"), at("X"), false);
    EXPECT_FALSE(at("A.B").IsOk());
    const wxTreeItemId moved = at("X.B");
    ASSERT_TRUE(moved.IsOk());
    EXPECT_TRUE(at("X.B.C").IsOk());
    const TreeData* data = tree_->GetTreeData(moved);
    EXPECT_EQ(data->GetPath(), "X.B");
    EXPECT_EQ(data->GetLevel(), 2);
    EXPECT_EQ(tree_->GetItemLevel(at("X.B.C")), 3);
    EXPECT_TRUE(data->Has(kTreeIndependent));  // the bits travel with the data
    EXPECT_EQ(data->GetDependencies(), std::vector<CStdString>{"X"});
    EXPECT_EQ(tree_->GetCheckState(moved), 1);  // added afresh

    // Below the root the name alone is the path.
    tree_->ReparentItem(moved, tree_->GetRootItem(), false);
    EXPECT_TRUE(at("B.C").IsOk());
    EXPECT_EQ(tree_->GetTreeData(at("B"))->GetPath(), "B");
}

TEST_F(CheckTreeTest, ExpandQuietlyOpensTheItemWithoutExpandEvents) {
    add("G");
    add("G.a");
    add("Leaf");
    struct Case {
        const char* what;
        bool pushedHandler;  // a handler pushed onto the tree sees its events first
        bool frozen;
    } cases[] = {
        {"plain", false, false},
        {"with a pushed handler", true, false},
        {"frozen", false, true},
    };
    std::vector<std::string> events;
    // Makes a handler that notes where it was called. It skips the event so that it travels on;
    // without that the tree's handler would keep it from the panel, and a pushed handler would
    // keep it from both.
    const auto record = [&events](const char* where) {
        return [&events, where](wxTreeEvent& event) {
            events.push_back(std::string(where) + (event.GetEventType() == wxEVT_TREE_ITEM_EXPANDING ? " expanding"
                                                                                                      : " expanded"));
            event.Skip();
        };
    };
    for (wxWindow* window : {static_cast<wxWindow*>(tree_), static_cast<wxWindow*>(panel_)}) {
        const char* where = window == tree_ ? "tree" : "panel";
        window->Bind(wxEVT_TREE_ITEM_EXPANDING, record(where));
        window->Bind(wxEVT_TREE_ITEM_EXPANDED, record(where));
    }
    // This handler lives only as long as the test body, while the tree lives until the fixture is
    // destroyed. It must therefore be popped in the same round in which it is pushed.
    wxEvtHandler pushed;
    pushed.Bind(wxEVT_TREE_ITEM_EXPANDING, record("pushed"));
    pushed.Bind(wxEVT_TREE_ITEM_EXPANDED, record("pushed"));
    for (const Case& c : cases) {
        tree_->CollapseAll();
        events.clear();
        if (c.pushedHandler) tree_->PushEventHandler(&pushed);
        if (c.frozen) tree_->Freeze();
        tree_->ExpandQuietly(at("G"));
        tree_->ExpandQuietly(at("Leaf"));  // nothing to open
        if (c.frozen) tree_->Thaw();
        EXPECT_TRUE(tree_->IsExpanded(at("G"))) << c.what;
        EXPECT_FALSE(tree_->IsExpanded(at("Leaf"))) << c.what;
        // Reading the first event is fine here although the list should be empty, because the
        // message is put together only when the expectation fails.
        EXPECT_TRUE(events.empty()) << c.what << ": " << events.front();
        // The toolkit's own Expand still tells everyone.
        tree_->Collapse(at("G"));
        events.clear();
        tree_->Expand(at("G"));
        // Each event goes from the tree up to its panel before the next one is sent, so both see
        // "expanding" before either sees "expanded". A pushed handler comes ahead of the tree in
        // each of the two.
        const Lines told = {"tree expanding", "panel expanding", "tree expanded", "panel expanded"};
        const Lines toldFirst = {"pushed expanding", "tree expanding", "panel expanding",
                                 "pushed expanded",  "tree expanded",  "panel expanded"};
        EXPECT_EQ(events, c.pushedHandler ? toldFirst : told) << c.what;
        if (c.pushedHandler) tree_->PopEventHandler();
    }
}

// A tree with more items than fit shows its scroll bar beside the items at all times, as
// the system's does: the bar takes its whole width from the items' room (an overlay bar
// takes a sliver at most, and shows only while the pointer is over the tree).
TEST_F(CheckTreeTest, ATreeWithMoreItemsThanFitShowsItsScrollBarBesideTheItems) {
    add("A");
    add("B");
    guitest::pumpEvents(10);
    // Measured while the two items still fit, so this is the width without a scroll bar. The width
    // expected later is this one less the system's bar.
    const int fitting = tree_->GetClientSize().x;
    const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, tree_);
    ASSERT_GT(bar, 0);
    for (int i = 0; i < 60; ++i) add("Item" + std::to_string(i));
    EXPECT_TRUE(guitest::pumpUntil([&] { return tree_->GetVirtualSize().y > tree_->GetClientSize().y; }));
    // The result is not checked, because the comparison below shows both widths if the wait runs
    // out.
    guitest::pumpUntil([&] { return tree_->GetClientSize().x == fitting - bar; });
    EXPECT_EQ(tree_->GetClientSize().x, fitting - bar);
    guitest::saveScreenshot(frame_, "tree-scroll-bar");
}

TEST_F(CheckTreeTest, ItemsAreBlackUntilGreyed) {
    add("A");
    add("B");
    add("C");
    tree_->SetCheckState(at("B"), kTreeUnavailable);
    tree_->EnableItem(at("C"), false);
    // Both reasons for greying, unavailable and disabled, give the same colour, and enabling the
    // item again has to bring black back.
    const wxColour grey("GREY");
    EXPECT_EQ(tree_->GetItemTextColour(tree_->GetRootItem()), *wxBLACK);
    EXPECT_EQ(tree_->GetItemTextColour(at("A")), *wxBLACK);
    EXPECT_EQ(tree_->GetItemTextColour(at("B")), grey);
    EXPECT_EQ(tree_->GetItemTextColour(at("C")), grey);
    tree_->EnableItem(at("C"), true);
    EXPECT_EQ(tree_->GetItemTextColour(at("C")), *wxBLACK);
}

TEST_F(CheckTreeTest, ClicksOnTheStateImageToggleAndPostTreeChecked) {
    add("Group");
    add("Group.One");
    add("Group.Two");
    add("Locked");
    add("Busy");
    tree_->SetCheckState(at("Busy"), kTreeUnavailable);
    // Items below a closed parent have no place on screen, so the tree is opened and laid out
    // before any point is worked out.
    tree_->ExpandAll();
    tree_->EnableItem(at("Locked"), false);
    guitest::pumpEvents();

    click(stateImageOf(at("Group.One")));
    EXPECT_EQ(states({"Group", "Group.One", "Group.Two"}), "Group=3 Group.One=2 Group.Two=1");
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group.One"));
    EXPECT_TRUE(checkedEvents_.empty());  // queued, not sent at once
    EXPECT_TRUE(guitest::pumpUntil([this] { return !checkedEvents_.empty(); }));
    // One click gives exactly one event, which carries the tree's own id, so a listener on the
    // panel can tell which tree it came from.
    EXPECT_EQ(checkedEvents_, std::vector<int>{tree_->GetId()});
    guitest::saveScreenshot(frame_, "tree-partly-checked");

    // A click on the label selects without toggling; a disabled item's image only selects.
    click(labelOf(at("Group.Two")));
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group.Two"));
    click(stateImageOf(at("Locked")));
    EXPECT_EQ(tree_->GetFocusedItem(), at("Locked"));
    EXPECT_EQ(states({"Group.Two", "Locked"}), "Group.Two=1 Locked=1*");
    guitest::saveScreenshot(frame_, "tree-disabled");

    // A press on one item and a release on another does nothing.
    guitest::sendMouse(tree_, wxEVT_LEFT_DOWN, stateImageOf(at("Group")).x, stateImageOf(at("Group")).y);
    guitest::sendMouse(tree_, wxEVT_LEFT_UP, stateImageOf(at("Group.Two")).x, stateImageOf(at("Group.Two")).y);
    EXPECT_EQ(states({"Group", "Group.Two"}), "Group=3 Group.Two=1");

    // Group is at 3 here, so the click checks it and the remaining child rather than clearing
    // them. The clicks in between toggled nothing, which is why this event is the second one.
    click(stateImageOf(at("Group")));
    EXPECT_EQ(states({"Group", "Group.One", "Group.Two"}), "Group=2 Group.One=2 Group.Two=2");
    guitest::saveScreenshot(frame_, "tree-checked");
    EXPECT_TRUE(guitest::pumpUntil([this] { return checkedEvents_.size() == 2; }));

    // The keys act on the selected item when released.
    tree_->SelectItem(at("Group"));
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_DOWN);
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group.One"));
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_LEFT);
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group"));
    // The first Left went from the child to its parent. On an open item the same key closes it,
    // and Down then passes over the two hidden children to Locked.
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_LEFT);
    EXPECT_FALSE(tree_->IsExpanded(at("Group")));
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_DOWN);
    EXPECT_EQ(tree_->GetFocusedItem(), at("Locked"));
    // One Up is enough to get from Locked to Group, since the children are closed. The other two
    // have nowhere to go and must leave the focus alone.
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_UP);
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_UP);
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_UP);  // nothing above the first item
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group"));
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_RIGHT);
    EXPECT_TRUE(tree_->IsExpanded(at("Group")));
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_RIGHT);
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group.One"));
    guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_SPACE);
    EXPECT_EQ(states({"Group", "Group.One"}), "Group=3 Group.One=1");

    // A right click beside the items selects the item whose path the tree stores.
    WindowRegistry::SetValue(tree_->GetId(), "Group.Two");
    guitest::sendMouse(tree_, wxEVT_RIGHT_DOWN, 300, 380);
    EXPECT_EQ(tree_->GetFocusedItem(), at("Group.Two"));
}

// Home and End go to the first and the last item the tree shows, Page Down and Page Up as many
// items as fit less one, in a tree laid out either way.
TEST_F(CheckTreeTest, HomeEndAndThePageKeysMoveOverTheShownItems) {
    for (int i = 0; i < 60; ++i) add("Item" + std::to_string(i));
    add("Item59.Closed");  // below a closed item: not shown
    add("Open");
    add("Open.Last");
    tree_->Expand(at("Open"));
    guitest::pumpEvents(10);
    wxRect row;
    ASSERT_TRUE(tree_->GetBoundingRect(at("Item0"), row));
    // One item less than fits, so that one row stays in view from page to page. For example, a
    // height of 400 with rows of 20 gives 400 / 20 - 1 = 19.
    const int page = tree_->GetClientSize().y / row.height - 1;
    ASSERT_GT(page, 1);
    // Two pages down from Item0 have to end on one of the numbered items, or the index used below
    // would name an item that does not exist.
    ASSERT_LT(2 * page, 59);
    const auto item = [&](int i) { return at("Item" + std::to_string(i)); };
    for (const wxLayoutDirection direction : {wxLayout_LeftToRight, wxLayout_RightToLeft}) {
        SCOPED_TRACE(direction == wxLayout_RightToLeft ? "right to left" : "left to right");
        tree_->SetLayoutDirection(direction);
        // Starts in the middle, so that both End and Home have to move the focus.
        tree_->SelectItem(item(5));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_END);
        EXPECT_EQ(tree_->GetFocusedItem(), at("Open.Last"));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_PAGEDOWN);  // nothing below the last
        EXPECT_EQ(tree_->GetFocusedItem(), at("Open.Last"));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_HOME);
        EXPECT_EQ(tree_->GetFocusedItem(), item(0));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_PAGEDOWN);
        EXPECT_EQ(tree_->GetFocusedItem(), item(page));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_PAGEDOWN);
        EXPECT_EQ(tree_->GetFocusedItem(), item(2 * page));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_PAGEUP);
        EXPECT_EQ(tree_->GetFocusedItem(), item(page));
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_PAGEUP);
        // The first Page Up already reaches Item0, as page - page is 0. The second would go above
        // it and has to stay there.
        guitest::sendKey(tree_, wxEVT_KEY_UP, WXK_PAGEUP);  // stops at the first
        EXPECT_EQ(tree_->GetFocusedItem(), item(0));
    }
}

// The arrow that goes into an item points the way the tree reads: Right from left to right,
// Left in a tree laid out right to left; the other one goes back out.
TEST_F(CheckTreeTest, TheArrowKeysOpenAndCloseItemsTheWayTheTreeReads) {
    add("Group");
    add("Group.One");
    for (const wxLayoutDirection direction : {wxLayout_LeftToRight, wxLayout_RightToLeft}) {
        SCOPED_TRACE(direction == wxLayout_RightToLeft ? "right to left" : "left to right");
        tree_->SetLayoutDirection(direction);
        // The test is written in terms of going in and out, so the same steps serve both
        // directions and only the two key codes are swapped.
        const int in = direction == wxLayout_RightToLeft ? WXK_LEFT : WXK_RIGHT;
        const int out = direction == wxLayout_RightToLeft ? WXK_RIGHT : WXK_LEFT;
        // The state is set afresh for each direction, as the steps start from a closed, selected
        // group. The first press opens it and only the second goes to the child; on the way out
        // the same two steps run backwards.
        tree_->Collapse(at("Group"));
        tree_->SelectItem(at("Group"));
        guitest::sendKey(tree_, wxEVT_KEY_UP, in);
        EXPECT_TRUE(tree_->IsExpanded(at("Group")));
        guitest::sendKey(tree_, wxEVT_KEY_UP, in);
        EXPECT_EQ(tree_->GetFocusedItem(), at("Group.One"));
        guitest::sendKey(tree_, wxEVT_KEY_UP, out);
        EXPECT_EQ(tree_->GetFocusedItem(), at("Group"));
        guitest::sendKey(tree_, wxEVT_KEY_UP, out);
        EXPECT_FALSE(tree_->IsExpanded(at("Group")));
    }
}

}  // namespace
