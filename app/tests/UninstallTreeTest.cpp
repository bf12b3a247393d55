// The uninstall tree filled from the answers file: components with children and
// grandchildren (not deeper), printers and drivers numbered under their items and written by
// their own names, a printer with waiting jobs unavailable, dependencies from the uninstall
// log, no scanner; an empty selection; a second fill; the child count command; the printers
// greyed or with documents waiting, each told by its own name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "app/UninstallScript.h"
#include "app/tests/testengine/EngineTestSupport.h"
#include "foundation/NlsFile.h"
#include "gui/CheckTree.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"

namespace {

using Arguments = std::vector<CStdString>;

class UninstallTreeTest : public enginetest::EngineTest {
protected:
    UninstallTreeTest() {
        machine_.writeFile("C:\\Lang\\en.nls",
                           "[Components]\r\nTools=Printer tools\r\nHelp=Help files\r\nDeep=Deep part\r\n"
                           "Printers=Printers\r\nDrivers=Printer drivers\r\n");
        NlsFile::LoadFile("C:\\Lang\\en.nls", "en");
        tree_ = new Tree(frame_, WindowRegistry::Register("UninstallTree"), wxPoint(0, 0), wxSize(300, 400),
                         wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT, nullptr);
        WindowRegistry::SetWindow(WindowRegistry::GetIdByName("UninstallTree"), tree_);
    }

    int run(const char* name, Arguments arguments) { return app().uninstallScript.RunScript(name, arguments); }

    // "path|label|state|enabled|section name|expanded|dependencies", depth first.
    void describe(const wxTreeItemId& parent, std::vector<std::string>& out) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree_->GetFirstChild(parent, cookie); item.IsOk();
             item = tree_->GetNextChild(parent, cookie)) {
            const TreeData* data = tree_->GetTreeData(item);
            std::string line = data->GetPath() + "|" + tree_->GetItemText(item).utf8_string() + "|" +
                               std::to_string(tree_->GetCheckState(item)) + "|" +
                               (tree_->IsItemDisabled(item) ? "off" : "on") + "|" + data->GetSectionName() + "|" +
                               (tree_->IsExpanded(item) ? "open" : "closed") + "|";
            for (const auto& dependency : data->GetDependencies()) line += dependency + ";";
            out.push_back(line);
            describe(item, out);
        }
    }
    std::vector<std::string> items() {
        std::vector<std::string> out;
        describe(tree_->GetRootItem(), out);
        return out;
    }

    Tree* tree_ = nullptr;
};

TEST_F(UninstallTreeTest, TheTreeShowsComponentsPrintersAndDriversAsTheAnswersFileAndTheSpoolerSay) {
    // Names from the machine are shown as they are, a "%s" in one too; the package's own
    // labels are templates.
    const char* const docked = "Label %s printer (Dock %s)";
    ASSERT_TRUE(seedPrinters({"Office", "Busy", docked}, "Busy"));
    machine_.writeFile("C:\\Lang\\en.nls",
                       "[Components]\r\nTools=Printer tools\r\nHelp=Help files\r\nDeep=Deep part %s\r\n"
                       "Printers=Printers\r\nDrivers=Printer drivers\r\n");
    NlsFile::LoadFile("C:\\Lang\\en.nls", "en");
    app().uninstallLog.addToList("Tools", "RequiredBy", "Viewer");
    app().uninstallLog.addToList("Tools", "RequiredBy", "Fonts");
    IniFile& answers = app().answersFile;
    const std::vector<std::pair<const char*, const char*>> entries{
        {"Uninstall", "Tools"},   {"Uninstall", "Printers"}, {"Uninstall", "Drivers"},      {"Tools", "Help"},
        {"Tools", "Monitor"},     {"Tools.Help", "Deep"},    {"Tools.Help.Deep", "Deeper"}, {"Printers", "Office"},
        {"Printers", "Busy"},     {"Printers", docked},      {"Drivers", "Laser Driver"},   {"Drivers", "Busy"},
        {"Drivers", "Plotter %s"}};
    for (const auto& [section, name] : entries) answers.SetValue(section, name, "2");

    EXPECT_EQ(run("PopulateUninstallTree", {"UninstallTree", "Details;mainSplitter.right"}), 1);
    const std::vector<std::string> expected{
        "Tools|Printer tools|1|on||open|Viewer;Fonts;",
        "Tools.Help|Help files|1|on||open|",
        "Tools.Help.Deep|Deep part |1|on||closed|",
        // Without a text of its own an item shows its name.
        "Tools.Monitor|Monitor|1|on||closed|",
        "Printers|Printers|1|on||open|",
        "Printers.Printer0|Office|1|on|Office|closed|",
        "Printers.Printer1|Busy|4|off|Busy|closed|",
        "Printers.Printer2|Label %s printer (Dock %s)|1|on|Label %s printer (Dock %s)|closed|",
        "Drivers|Printer drivers|1|on||open|",
        "Drivers.Driver0|Laser Driver|1|on|Laser Driver|closed|",
        // A driver named like a printer with jobs waiting is no printer: it is there to choose.
        "Drivers.Driver1|Busy|1|on|Busy|closed|",
        "Drivers.Driver2|Plotter %s|1|on|Plotter %s|closed|",
    };
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(app().uninstallScript.componentNames, (std::vector<CStdString>{"Tools", "Printers", "Drivers"}));
    wxTreeItemIdValue cookie;
    EXPECT_EQ(tree_->GetTreeData(tree_->GetFirstChild(tree_->GetRootItem(), cookie))->GetWindowRef(),
              "Details;mainSplitter.right");
    EXPECT_TRUE(logHas("UninstallScript::PopulateTree: scanner NOT found."));

    // A second fill shows every item once.
    EXPECT_EQ(run("PopulateUninstallTree", {"UninstallTree"}), 1);
    EXPECT_EQ(items().size(), expected.size());
    EXPECT_EQ(app().uninstallScript.componentNames.size(), 3u);

    struct Count {
        const char* path;
        const char* count;
    };
    for (const Count& c : {Count{"", "3"}, Count{"Tools", "2"}, Count{"Printers", "3"}, Count{"Tools.Help.Deep", "0"},
                           Count{"Nothing", "0"}}) {
        EXPECT_EQ(run("TreeNodeCount", {"UninstallTree", c.path, "N"}), 1);
        EXPECT_EQ((*app().variableMap)["N"], c.count) << c.path;
    }
}

TEST_F(UninstallTreeTest, AnEmptySelectionAddsTheUninstallerAndLeavesTheTreeEmpty) {
    app().answersFile.AddSection(new IniSection("Uninstall"));
    EXPECT_EQ(run("PopulateUninstallTree", {"UninstallTree"}), 1);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(app().answersFile.GetValue("Uninstall", "Uninstaller"), "1");
    EXPECT_FALSE(logHas("UninstallScript::PopulateTree: scanner NOT found."));

    // With a name now, but no tree by the name given: nothing is filled.
    EXPECT_EQ(run("PopulateUninstallTree", {"NoSuchTree"}), 1);
    EXPECT_EQ(run("PopulateUninstallTree", {"UninstallTree", "a", "b"}), 1);  // too many: nothing
    EXPECT_TRUE(items().empty());
}

// Whatever a printer is called, the note names it as it is: its marks are no page's marks, and
// its "%" and "$" are no text key or variable of a later resolution. A page and a plain text
// get a paragraph per printer, a blank line between two.
TEST_F(UninstallTreeTest, PrintersGreyedOrWithDocumentsWaitingAreEachToldByTheirOwnName) {
    const char* const renamed = "Accounting Colour Laser - Building 7, Third Floor";
    const char* const marked = "R&D <Lab> 100% $WINDOWS_DIR$ %Components.Tools%";
    ASSERT_TRUE(seedPrinters({"Office", renamed, marked}, renamed));
    ASSERT_NE(plat::seedJob(marked, "plan.txt", plat::kJobStatusSpooling), 0u);
    IniFile& answers = app().answersFile;
    answers.SetValue("Uninstall", "Printers", "2");
    for (const char* printer : {"Office", renamed, marked}) answers.SetValue("Printers", printer, "2");
    ASSERT_EQ(run("PopulateUninstallTree", {"UninstallTree"}), 1);
    machine_.writeFile("C:\\Lang\\en.nls",
                       "[Uninstall]\r\nBusy=Printer %s waits.\r\n[Components]\r\nTools=Printer tools\r\n");
    NlsFile::LoadFile("C:\\Lang\\en.nls", "en");
    const int pageId = WindowRegistry::Register("Note");
    auto* page = new TextWindow(frame_, pageId, wxPoint(0, 0), wxSize(200, 100), 0);
    WindowRegistry::SetWindow(pageId, page);
    const int plainId = WindowRegistry::Register("Plain");
    auto* plain = new wxTextCtrl(frame_, plainId, "old", wxPoint(0, 0), wxSize(200, 100), wxTE_MULTILINE);
    WindowRegistry::SetWindow(plainId, plain);
    const std::string markedOnPage = "R&amp;D &lt;Lab&gt; 100% $WINDOWS_DIR$ %Components.Tools%";
    const std::string both = std::string("Printer ") + renamed + " waits.<br><br>Printer " + markedOnPage + " waits.";

    struct Case {
        const char* tree;
        const char* path;
        const char* which;
        std::string shown;
    } cases[] = {
        {"UninstallTree", "Printers", "4", both},
        {"UninstallTree", "Printers", "busy", both},
        {"UninstallTree", "Printers", "1", "Printer Office waits."},
        {"UninstallTree", "Printers", "2", ""},
        {"UninstallTree", "Nothing", "4", ""},
        {"NoSuchTree", "Printers", "4", ""},
    };
    for (const Case& c : cases) {
        WindowRegistry::SetValue(pageId, "old");
        EXPECT_EQ(run("FormatTreeItems", {c.tree, c.path, c.which, "%Uninstall.Busy%", "Note"}), 1);
        EXPECT_EQ(WindowRegistry::GetValue(pageId), c.shown) << c.tree << " " << c.path << " " << c.which;
        EXPECT_EQ(page->GetPageText().find(c.shown.empty() ? "Printer" : c.shown) != std::string::npos,
                  !c.shown.empty());
    }

    // The documents of one printer were printed: only the other is busy now; a plain text
    // shows it as it is.
    plat::PrinterHandle queue = plat::openPrinter(renamed, plat::kPrinterAllAccess);
    ASSERT_NE(queue, nullptr);
    ASSERT_TRUE(plat::setPrinterControl(queue, plat::kPrinterControlPurge));
    plat::closePrinter(queue);
    EXPECT_EQ(run("FormatTreeItems", {"UninstallTree", "Printers", "busy", "%s", "Plain"}), 1);
    EXPECT_EQ(plain->GetValue().utf8_string(), marked);
    EXPECT_EQ(run("FormatTreeItems", {"UninstallTree", "Printers", "4", "%s", "Plain"}), 1);
    EXPECT_EQ(plain->GetValue().utf8_string(), std::string(renamed) + "\n\n" + marked);
    EXPECT_EQ(WindowRegistry::GetValue(plainId), std::string(renamed) + "\n\n" + marked);
    // A wrong count: nothing.
    EXPECT_EQ(run("FormatTreeItems", {"UninstallTree", "Printers", "busy", "Plain"}), 1);
    EXPECT_EQ(WindowRegistry::GetValue(plainId), std::string(renamed) + "\n\n" + marked);
}

}  // namespace
