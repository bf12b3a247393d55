// The check-box tree at size: filling it through item paths against appending the same
// items to a bare toolkit tree given their texts alone (target: within 2x), and writing a tree
// of 10,000 and of 20,000 items into an answers file (target: linear, the ratio of the two
// times within 2.2). The trees have the uninstall tree's shape: groups of twenty items below
// the root. For reference it also times a bare tree that sets a state image on every item,
// which makes the toolkit measure each item's text at once (the check-box tree hands its
// state images over only for the items on the screen).
//
//   xvfb-run -a script_tree_bench [rounds] [fill | writer | larger]
//
// The fill and the writer by default, or one of them; "larger" adds the writer over 50,000
// and 100,000 items. The fill prints the best time of each tree (the trees take turns at going
// first); the writer, for each size, the median and the best time of a write over the rounds,
// and their ratios.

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

// The items' paths and labels, groups first then their numbered children; held as the
// program holds its texts, so that the fill times the tree and not a conversion.
struct Item {
    CStdString path;
    CStdString label;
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

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

struct WriterTimes {
    double median;
    double best;
};

void fill(Tree& tree, const std::vector<Item>& list) {
    for (const Item& item : list) tree.AddItem(item.path, item.label, "", true, false, false);
}

// Every third group checked, so the three values occur.
void checkEveryThirdGroup(Tree& tree) {
    wxTreeItemIdValue cookie;
    int n = 0;
    const wxTreeItemId root = tree.GetRootItem();
    for (wxTreeItemId group = tree.GetFirstChild(root, cookie); group.IsOk(); group = tree.GetNextChild(root, cookie), ++n)
        if (n % 3 == 0) tree.CheckItem(group, true, true, false);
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

constexpr long kStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT;

// The three fills take turns at going first, round by round.
void measureFill(wxWindow* frame, int rounds) {
    const std::vector<Item> list = items(10000);
    const std::function<void()> fills[3] = {
        [&] {
            auto* tree = new Tree(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), kStyle, nullptr);
            fill(*tree, list);
            tree->Destroy();
        },
        [&] {
            auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), kStyle);
            fillBare(*tree, list, false);
            tree->Destroy();
        },
        [&] {
            auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), kStyle);
            fillBare(*tree, list, true);
            tree->Destroy();
        }};
    double fastest[3] = {1e30, 1e30, 1e30};
    for (int round = 0; round < rounds; ++round)
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (round + turn) % 3;
            fastest[which] = std::min(fastest[which], best(1, fills[which]));
        }
    const double ours = fastest[0];
    const double bare[2] = {fastest[1], fastest[2]};
    std::printf("fill of %zu items: check-box tree %.1f ms, bare tree %.1f ms, ratio %.2f (target: within 2x); "
                "bare tree with state images %.1f ms\n",
                list.size(), ours * 1e3, bare[0] * 1e3, ours / bare[0], bare[1] * 1e3);
}

// The writer over count and twice count items. Each size is written after a warm-up, in
// turns with the other size (each going first every other round), so that a busy machine
// slows both alike; a measure is a batch of writes, long enough for the clock, and the median
// and the best of the measures are compared.
void measureWriter(wxWindow* frame, int rounds, int count, const char* target) {
    const int itemCounts[2] = {count, 2 * count};
    Tree* trees[2];
    for (int i = 0; i < 2; ++i) {
        trees[i] = new Tree(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 600), kStyle, nullptr);
        fill(*trees[i], items(itemCounts[i]));
        checkEveryThirdGroup(*trees[i]);
    }
    // About 50 ms a batch at the smaller size on an idle machine.
    const int batch = std::max(1, 500000 / count);
    const auto writeBatch = [&](Tree& tree) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < batch; ++k) {
            IniFile answers;
            ScriptControl::writeTreeToIni(answers, tree, tree.GetRootItem(), tree.GetRootName(), {});
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / batch;
    };
    for (Tree* tree : trees) writeBatch(*tree);
    std::vector<double> samples[2];
    for (int round = 0; round < rounds; ++round)
        for (int turn = 0; turn < 2; ++turn) {
            const int i = (round + turn) % 2;
            samples[i].push_back(writeBatch(*trees[i]));
        }
    WriterTimes times[2];
    for (int i = 0; i < 2; ++i) {
        times[i] = {median(samples[i]), *std::min_element(samples[i].begin(), samples[i].end())};
        trees[i]->Destroy();
    }
    std::printf("writer: %d items %.2f ms (best %.2f), %d items %.2f ms (best %.2f), ratio %.2f (best %.2f)%s\n",
                itemCounts[0], times[0].median * 1e3, times[0].best * 1e3, itemCounts[1], times[1].median * 1e3,
                times[1].best * 1e3, times[1].median / times[0].median, times[1].best / times[0].best, target);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string part = argc > 2 ? argv[2] : "";
    wxApp::SetInstance(new wxApp());
    int toolkitArgc = 1;  // the rounds are ours, not the toolkit's
    if (!Toolkit::start(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(400, 600));
    if (part.empty() || part == "fill") measureFill(frame, rounds);
    if (part != "fill") measureWriter(frame, rounds, 10000, " (target: within 2.2)");
    if (part == "larger") measureWriter(frame, rounds, 50000, "");
    frame->Destroy();
    wxTheApp->OnExit();
    Toolkit::stop();
    return 0;
}
