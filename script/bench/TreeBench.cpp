// The check-box tree at size: filling it through item paths against appending the same items,
// each with its check-box state image, to a bare toolkit tree (target: within 2x), and
// writing a tree of 10,000 and of 20,000 items into an answers file (target: linear, the
// ratio of the two times within 2.2). The trees have the uninstall tree's shape: groups of
// twenty items below the root. For reference it also times the bare tree given the texts
// alone: the toolkit measures an item's text when its state image is set, and a bare tree
// without images defers that work until the items are drawn.
//
//   xvfb-run -a script_tree_bench [rounds]
//
// Prints the best time of each measure and the ratios.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "foundation/IniFile.h"
#include "gui/CheckTree.h"
#include "gui/Toolkit.h"
#include "script/TreeIniWriter.h"

namespace {

constexpr int kChildren = 20;

double best(int rounds, const std::function<void()>& run) {
    double fastest = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    return fastest;
}

// The items' paths and labels, groups first then their numbered children.
struct Item {
    std::string path;
    std::string label;
    bool group;
};

std::vector<Item> items(int count) {
    std::vector<Item> out;
    for (int g = 0; static_cast<int>(out.size()) < count; ++g) {
        const std::string group = "Component" + std::to_string(g);
        out.push_back({group, "Component number " + std::to_string(g), true});
        for (int c = 0; c < kChildren - 1 && static_cast<int>(out.size()) < count; ++c)
            out.push_back({group + ".Part#", "Part " + std::to_string(c) + " of " + group, false});
    }
    return out;
}

void fill(Tree& tree, const std::vector<Item>& list) {
    for (const Item& item : list) tree.AddItem(item.path, item.label, "", true, false, false);
}

void fillBare(wxTreeCtrl& tree, const std::vector<Item>& list, bool stateImages) {
    if (stateImages) {
        auto* images = new wxImageList(16, 16, true, 5);
        for (int i = 0; i < 5; ++i) images->Add(wxBitmap(16, 16));
        tree.AssignStateImageList(images);
    }
    const wxTreeItemId root = tree.AddRoot("Root");
    wxTreeItemId group;
    for (const Item& item : list) {
        const wxTreeItemId added = tree.AppendItem(item.group ? root : group, wxString::FromUTF8(item.label));
        if (item.group) group = added;
        if (stateImages) tree.SetItemState(added, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    wxApp::SetInstance(new wxApp());
    int toolkitArgc = 1;  // the rounds are ours, not the toolkit's
    if (!Toolkit::start(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(400, 600));
    const long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT;
    const std::vector<Item> small = items(10000);
    const std::vector<Item> large = items(20000);

    const double ours = best(rounds, [&] {
        auto* tree = new Tree(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), style, nullptr);
        fill(*tree, small);
        tree->Destroy();
    });
    double bare[2];
    for (int images = 0; images < 2; ++images) {
        bare[images] = best(rounds, [&] {
            auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), style);
            fillBare(*tree, small, images == 1);
            tree->Destroy();
        });
    }
    std::printf("fill of %zu items: check-box tree %.1f ms, bare tree with state images %.1f ms, ratio %.2f "
                "(target 2.0); bare tree of texts alone %.1f ms\n",
                small.size(), ours * 1e3, bare[1] * 1e3, ours / bare[1], bare[0] * 1e3);

    // Both trees are built first and written in turns, ten writes a measure, so that a busy
    // machine slows both sizes alike.
    const std::vector<Item>* sizes[2] = {&small, &large};
    Tree* trees[2];
    for (int i = 0; i < 2; ++i) {
        trees[i] = new Tree(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), style, nullptr);
        fill(*trees[i], *sizes[i]);
        // Every third group checked, so the three values occur.
        wxTreeItemIdValue cookie;
        int n = 0;
        const wxTreeItemId root = trees[i]->GetRootItem();
        for (wxTreeItemId group = trees[i]->GetFirstChild(root, cookie); group.IsOk();
             group = trees[i]->GetNextChild(root, cookie), ++n)
            if (n % 3 == 0) trees[i]->CheckItem(group, true, true, false);
    }
    double writes[2] = {1e30, 1e30};
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            writes[i] = std::min(writes[i], best(1, [&] {
                                     for (int k = 0; k < 10; ++k) {
                                         IniFile answers;
                                         ScriptControl::writeTreeToIni(answers, *trees[i], trees[i]->GetRootItem(),
                                                                       trees[i]->GetRootName(), {});
                                     }
                                 }) / 10);
        }
    }
    for (Tree* tree : trees) tree->Destroy();
    std::printf("writer: %zu items %.1f ms, %zu items %.1f ms, ratio %.2f (target 2.2)\n", small.size(),
                writes[0] * 1e3, large.size(), writes[1] * 1e3, writes[1] / writes[0]);
    frame->Destroy();
    wxTheApp->OnExit();
    Toolkit::stop();
    return 0;
}
