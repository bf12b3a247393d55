// The uninstall tree of a generated product: 500 components (each with one child), 100
// printers and 100 printer drivers no printer uses, from the uninstall log and the spooler
// (collectUninstallInfo) to the tree filled (PopulateUninstallTree), against the same product
// doubled: the time should grow linearly (ratio within 2.2). And the fill of the tree alone
// (PopulateTree; the printers' queues and the scanner asked before it by the command) against
// appending the same texts to a bare wxTreeCtrl (within 2x), with the printers and drivers
// and without. Both trees get the texts as the program holds them (narrow strings) and make
// the toolkit's wide strings of them, as in the check-box tree's own bench; for reference the
// bare tree is also timed with its wide texts made beforehand. Each measure starts on a new,
// empty tree; neither tree is drawn, so neither is laid out.
//
//   xvfb-run -a uninstall_tree_bench [rounds]
//
// Prints the best time of each over the rounds (after one round of warm-up) and the ratios.
// The sizes, and the program's fill and the bare trees, take turns at going first.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "gui/CheckTree.h"
#include "gui/Toolkit.h"
#include "gui/WindowRegistry.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "services/DriversIni.h"
#include "services/ProductDescription.h"

namespace {

const char* const kProgram = "C:\\Program Files\\Acme\\Bin\\uninstaller.exe";
const char* const kConfig = "C:\\Program Files\\Acme\\Config";

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A machine with the product: its log, its drivers (half of them used by one printer each).
std::unique_ptr<plat::TestMachine> makeMachine(int components, int printers, int drivers) {
    auto machine = std::make_unique<plat::TestMachine>("xp");
    plat::setModuleFileName(kProgram);
    machine->writeFile(std::string(kConfig) + "\\product.ini", "[GENERAL]\r\nProductKey=ACME\r\n");
    machine->writeFile(std::string(kConfig) + "\\Drivers.ini", "[Manufacturer]\r\n");
    std::string log = "[Install]\r\n";
    for (int i = 0; i < components; ++i) log += "Comp" + std::to_string(i) + ",ACME=1\r\n";
    for (int i = 0; i < components; ++i)
        log += "[Comp" + std::to_string(i) + ",ACME]\r\nPart" + std::to_string(i) + ",ACME=1\r\n";
    log += "[DriverListNew_Special,ACME]\r\n";
    for (int i = 0; i < printers + drivers; ++i) log += "Driver " + std::to_string(i) + "=1\r\n";
    machine->writeFile("C:\\WINDOWS\\system32\\QenFiles.ulf", log);
    for (int i = 0; i < printers + drivers; ++i) {
        plat::DriverInfo driver;
        driver.name = "Driver " + std::to_string(i);
        driver.driverPath = "D" + std::to_string(i) + ".DLL";
        plat::seedPrinterDriver(driver);
        if (i >= printers) continue;
        plat::PrinterInfo printer;
        printer.name = "Printer " + std::to_string(i);
        printer.driverName = driver.name;
        printer.portName = "LPT1:";
        plat::seedPrinter(printer);
    }
    return machine;
}

struct Times {
    double full = 1e9;  // log and spooler to the tree shown
    double fill = 1e9;  // the tree's fill alone
    double bare = 1e9;  // the same items appended to a bare tree control
    double bareWide = 1e9;  // the same, the wide texts made beforehand
    std::size_t items = 0;
};

// The texts of the tree's items, each with the index of its parent (-1: the root). Held as
// the program holds its texts (as the tree bench's items are), so both trees convert them.
struct Shape {
    std::vector<CStdString> texts;
    std::vector<int> parents;
};

void shapeOf(const Tree& tree, const wxTreeItemId& parent, int parentIndex, Shape& shape) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk(); item = tree.GetNextChild(parent, cookie)) {
        shape.texts.push_back(tree.GetItemText(item).utf8_string());
        shape.parents.push_back(parentIndex);
        shapeOf(tree, item, static_cast<int>(shape.texts.size()) - 1, shape);
    }
}

// The baseline: the same texts appended to a bare tree control. A function of its own, so that
// an instruction count can be taken of it alone (callgrind --toggle-collect).
[[gnu::noinline]] void fillBare(wxTreeCtrl& bare, const Shape& shape, std::vector<wxTreeItemId>& added) {
    const wxTreeItemId root = bare.AddRoot("Root");
    for (std::size_t i = 0; i < shape.texts.size(); ++i)
        added[i] = bare.AppendItem(shape.parents[i] < 0 ? root : added[shape.parents[i]],
                                   wxString::FromUTF8(shape.texts[i]));
}

Tree* newTree(wxWindow* frame) {
    WindowRegistry::ResetForTests();
    auto* tree = new Tree(frame, WindowRegistry::Register("Tree"), wxPoint(0, 0), wxSize(300, 400),
                          wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT, nullptr);
    WindowRegistry::SetWindow(WindowRegistry::GetIdByName("Tree"), tree);
    return tree;
}

// Keeps the faster of each time.
void keepFaster(Times& best, const Times& times) {
    best.full = std::min(best.full, times.full);
    best.fill = std::min(best.fill, times.fill);
    best.bare = std::min(best.bare, times.bare);
    best.bareWide = std::min(best.bareWide, times.bareWide);
    best.items = times.items;
}

// Each measure on a new, empty tree; the first round warms up and is not counted. The
// program's fill and the bare trees take turns at going first, the program first in rounds
// whose number plus turn is even.
Times measure(int components, int printers, int drivers, int rounds, int turn = 0) {
    Times best;
    auto machine = makeMachine(components, printers, drivers);
    UninstallApp app;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    Shape shape;  // the filled tree's, known from the warm-up round on
    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;
        Times times;
        const auto program = [&] {
            app.answersFile.Clear();
            loadProductIni(std::string(kConfig) + "\\product.ini");
            std::vector<CStdString> arguments{"Tree"};
            Tree* tree = newTree(frame);
            auto start = std::chrono::steady_clock::now();
            app.collectUninstallInfo();
            app.uninstallScript.RunScript("PopulateUninstallTree", arguments);
            times.full = seconds(start);
            delete tree;

            // The fill alone, from the answers file and the queues the command found busy.
            tree = newTree(frame);
            start = std::chrono::steady_clock::now();
            app.uninstallScript.PopulateTree(*tree, "");
            times.fill = seconds(start);
            times.items = tree->GetCount();
            if (shape.texts.empty()) shapeOf(*tree, tree->GetRootItem(), -1, shape);
            delete tree;
            productIni().Clear();
            DriversIni::globalFile().Clear();
            DriversIni::globalNameCache().clear();
        };
        const auto bareTrees = [&] {
            auto* bare = new wxTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 400), wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
            std::vector<wxTreeItemId> added(shape.texts.size());
            auto start = std::chrono::steady_clock::now();
            fillBare(*bare, shape, added);
            times.bare = seconds(start);
            delete bare;

            bare = new wxTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 400), wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT);
            std::vector<wxString> wide;
            for (const CStdString& text : shape.texts) wide.push_back(wxString::FromUTF8(text));
            start = std::chrono::steady_clock::now();
            const wxTreeItemId root = bare->AddRoot("Root");
            for (std::size_t i = 0; i < wide.size(); ++i)
                added[i] = bare->AppendItem(shape.parents[i] < 0 ? root : added[shape.parents[i]], wide[i]);
            times.bareWide = seconds(start);
            delete bare;
        };
        const bool programFirst = (round + turn) % 2 == 0 || shape.texts.empty();
        if (programFirst) program();
        bareTrees();
        if (!programFirst) program();
        if (counted) keepFaster(best, times);
    }
    delete frame;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!Toolkit::start(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "uninstall_tree_bench: cannot start the GUI toolkit (run it under xvfb-run)\n");
        return 1;
    }
    getDebugLog().setFileName("");
    // The two sizes take turns at going first, a round (after its own warm-up) at a time.
    Times single, doubled;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) keepFaster(single, measure(500, 100, 100, 1, round));
        keepFaster(doubled, measure(1000, 200, 200, 1, round));
        if (round % 2 == 1) keepFaster(single, measure(500, 100, 100, 1, round));
    }
    // Milliseconds: a fill takes well under one.
    const double ms = 1000.0;
    std::printf("items: %zu and %zu\n", single.items, doubled.items);
    std::printf("log and spooler to tree: %.3f ms, doubled %.3f ms, ratio %.2f (target: within 2.2)\n",
                single.full * ms, doubled.full * ms, doubled.full / single.full);
    std::printf("tree fill: %.3f ms, bare wxTreeCtrl %.3f ms, ratio %.2f (target: within 2x)\n", single.fill * ms,
                single.bare * ms, single.fill / single.bare);
    std::printf("tree fill doubled: %.3f ms, ratio %.2f\n", doubled.fill * ms, doubled.fill / single.fill);
    std::printf("for reference: bare wxTreeCtrl given ready wide texts %.3f ms (tree fill %.2f times that)\n",
                single.bareWide * ms, single.fill / single.bareWide);
    // Without printers and drivers: the components alone.
    const Times components = measure(500, 0, 0, rounds);
    std::printf("components only: tree fill %.3f ms, bare wxTreeCtrl %.3f ms, ratio %.2f\n", components.fill * ms,
                components.bare * ms, components.fill / components.bare);
    Toolkit::stop();
    return 0;
}
