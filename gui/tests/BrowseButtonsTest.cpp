/*
 * Checks the buttons that ask for a file, folder, computer or printer and may put the answer in an
 * edit box named by their BrowseButtonData. The fixture registers one edit box as "Path", swaps
 * the path dialog for a function that records the request and returns a prepared answer, and notes
 * what the box shows when the click event reaches the panel. A test makes a button, calls Click()
 * and compares the requests, the noted texts and the registry's stored value. File and folder
 * buttons go through the swapped dialog, while SHBrowse opens a chooser that a modal hook answers.
 */
#include <gtest/gtest.h>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/BrowseButtons.h"
#include "gui/ComputerChooser.h"
#include "gui/ControlData.h"
#include "gui/EditBox.h"
#include "gui/PrinterChooser.h"
#include "gui/tests/ControlTestSupport.h"
#include "platform/Network.h"
#include "platform/Spooler.h"

namespace {

class BrowseButtonsTest : public guitest::ControlTest {
protected:
    BrowseButtonsTest() {
        box = new EditBox(panel_, WindowRegistry::Register("Path"), "old", wxPoint(10, 10), wxSize(200, 24), 0, "",
                          0);
        // A button is given just the box's name, so the registry must map that name's id to the
        // window before a button looks for its target.
        WindowRegistry::SetWindow(box->GetId(), box);
        WindowRegistry::SetValue(box->GetId(), "old");
        // What the edit box showed when the page heard the click.
        panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clicks.push_back(box ? box->GetText() : "-"); });
        setPathDialogForTests([this](const PathDialogRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    // The body runs before the members are destroyed, so the buttons go while the descriptions
    // they were given still exist. The dialog function is cleared because it captures this fixture
    // and would otherwise outlive it.
    ~BrowseButtonsTest() override {
        setPathDialogForTests({});
        panel_->DestroyChildren();
    }

    // Each description has its own heap allocation, so the returned reference and the pointers
    // handed to buttons stay valid when the vector grows.
    BrowseButtonData& describe(const char* editBox, const char* wildcard = "") {
        descriptions.push_back(std::make_unique<BrowseButtonData>());
        descriptions.back()->SetEditBoxId(editBox);
        descriptions.back()->SetWildcard(wildcard);
        return *descriptions.back();
    }

    CStdString storedValue() const { return WindowRegistry::GetValue(box->GetId()); }

    // Null once a test has destroyed the box; the click handler then notes "-", and storedValue()
    // must not be called.
    EditBox* box = nullptr;
    CStdString answer;
    std::vector<PathDialogRequest> requests;
    std::vector<std::string> clicks;
    std::vector<std::unique_ptr<BrowseButtonData>> descriptions;
};

TEST_F(BrowseButtonsTest, AFileOrFolderChosenFillsTheEditBoxBeforeTheClickAndACancelKeepsIt) {
    struct Case {
        bool folder;
        const char* editBox;
        const char* wildcard;
        const char* answer;
        const char* shown;  // in the edit box, also at the click; its stored value alike
    } cases[] = {
        {false, "path", "*.inf", "C:\\Drivers\\oem.inf", "C:\\Drivers\\oem.inf"},
        {false, "Path", "", "", "old"},
        {true, "Path", "", "D:\\Out", "D:\\Out"},
        {true, "Path", "", "", "old"},
        // No such edit box: the dialog still asks, and the answer goes nowhere.
        {false, "Nothing", "", "C:\\x.inf", "old"},
    };
    for (const Case& c : cases) {
        // Both the shown text and the stored value go back to "old", or the path from the first
        // row would still be there when the cancel in the second row expects "old".
        box->SetText("old");
        WindowRegistry::SetValue(box->GetId(), "old");
        requests.clear();
        clicks.clear();
        answer = c.answer;
        BrowseButtonData& data = describe(c.editBox, c.wildcard);
        FileBrowse* button = c.folder ? new DirBrowse(panel_, 150, &data, "Pick one", wxPoint(220, 10),
                                                      wxSize(80, 24), wxDD_DEFAULT_STYLE)
                                      : new FileBrowse(panel_, 150, &data, "Pick one", wxPoint(220, 10),
                                                       wxSize(80, 24), wxFD_OPEN | wxFD_CHANGE_DIR);
        // The first row names the box "path" though it was registered as "Path", so the lookup has
        // to ignore case.
        EXPECT_EQ(button->GetTarget(), std::string(c.editBox) == "Nothing" ? nullptr : box);
        EXPECT_TRUE(button->HasFlag(wxNO_BORDER));
        button->Click();

        // Stops the test here if no request came, since the lines below read requests[0].
        ASSERT_EQ(requests.size(), 1u) << c.answer;
        EXPECT_EQ(requests[0].folder, c.folder);
        EXPECT_EQ(requests[0].parent, panel_);
        EXPECT_EQ(requests[0].title, "Pick one");
        EXPECT_EQ(requests[0].style, c.folder ? wxDD_DEFAULT_STYLE : (wxFD_OPEN | wxFD_CHANGE_DIR));
        if (!c.folder) {
            // An empty wildcard has to reach the dialog as "*.*", while "*.inf" arrives unchanged.
            EXPECT_EQ(requests[0].wildcard, *c.wildcard ? c.wildcard : "*.*");
        }
        // The text was noted inside the click handler, so a match proves the box was filled before
        // the event. One entry is expected after a cancel too.
        EXPECT_EQ(clicks, std::vector<std::string>{c.shown}) << c.answer;
        EXPECT_EQ(box->GetText(), c.shown);
        EXPECT_EQ(storedValue(), c.shown);
        button->Destroy();
    }
}

// Answers a chooser as the person would: picks a name, or cancels.
class ChooserAnswer : public wxModalDialogHook {
public:
    // Registering puts the hook in force from construction until its destructor, so it must exist
    // before the click that opens the dialog. The pointer is kept, not the text; null means
    // cancel.
    explicit ChooserAnswer(const char* pick) : pick_(pick) { Register(); }
    std::string kind;  // "printers" or "computers"
    std::vector<std::string> offered;
    std::string title;

protected:
    int Enter(wxDialog* dialog) override {
        auto* chooser = dynamic_cast<NameChooser*>(dialog);
        // wxID_NONE lets any other dialog open as usual. Any other result is handed back by
        // ShowModal() without the dialog being shown.
        if (!chooser) return wxID_NONE;
        if (dynamic_cast<PrinterChooser*>(chooser)) kind = "printers";
        if (dynamic_cast<ComputerChooser*>(chooser)) kind = "computers";
        title = chooser->GetTitle().utf8_string();
        for (const wxString& name : chooser->GetList()->GetStrings()) offered.push_back(name.utf8_string());
        if (!pick_) return wxID_CANCEL;
        // The name must be selected before returning, as the dialog never appears for anyone to
        // pick it.
        EXPECT_TRUE(chooser->GetList()->SetStringSelection(wxString::FromUTF8(pick_))) << pick_;
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    const char* pick_;
};

TEST_F(BrowseButtonsTest, AComputerChosenOnTheNetworkGoesToTheEditBoxAndAPrinterLeavesIt) {
    ASSERT_TRUE(plat::addNetworkComputer({"PC1", true, "admin"}, "pw"));
    ASSERT_TRUE(plat::addNetworkComputer({"PRNSRV", true, "admin"}, "pw"));
    // The machine's own printer and its connection to a printer of the network.
    plat::PrinterInfo printer;
    printer.name = "Office Jet";
    ASSERT_TRUE(plat::seedPrinter(printer));
    printer.serverName = "\\\\PRNSRV";
    printer.name = "\\\\PRNSRV\\Laser";
    printer.attributes = plat::kPrinterAttributeNetwork;
    ASSERT_TRUE(plat::seedPrinter(printer));
    const std::vector<std::string> computers = {"PC1", "PRNSRV"};
    const std::vector<std::string> printers = {"Office Jet", "\\\\PRNSRV\\Laser"};
    struct Case {
        int mode;
        const char* pick;  // null: cancelled
        const char* shown;
        const char* kind;
        const std::vector<std::string>& offered;
    } cases[] = {
        {SHBrowse::kComputers, "PRNSRV", "PRNSRV", "computers", computers},
        {SHBrowse::kComputers, nullptr, "old", "computers", computers},
        {SHBrowse::kPrinters, "\\\\PRNSRV\\Laser", "old", "printers", printers},
        {SHBrowse::kPrinters, nullptr, "old", "printers", printers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick ? c.pick : "cancelled");
        // Unlike the file and folder test, the stored value needs no reset: it is expected to stay
        // "old" in every row.
        box->SetText("old");
        clicks.clear();
        auto* button = new SHBrowse(panel_, 151, &describe("Path"), "Browse", c.mode, wxPoint(220, 10),
                                    wxSize(80, 24), 0);
        EXPECT_EQ(button->GetTarget(), box);
        // A new hook for each row starts with an empty kind and list, so names offered in one row
        // can't add to the next.
        ChooserAnswer person(c.pick);
        button->Click();
        EXPECT_EQ(person.kind, c.kind);
        EXPECT_EQ(person.offered, c.offered);
        EXPECT_EQ(person.title, "Browse");
        EXPECT_EQ(clicks, std::vector<std::string>{c.shown});
        // The page's change event stores what the box shows; the button does not.
        EXPECT_EQ(storedValue(), "old");
        button->Destroy();
    }
}

TEST_F(BrowseButtonsTest, ThePrinterChooserFollowsTheInterfaceLanguagesDirection) {
    plat::PrinterInfo printer;
    printer.name = "Office Jet";
    ASSERT_TRUE(plat::seedPrinter(printer));
    for (const char* code : {"en", "he"}) {
        // The language is set before the chooser is built, so that its layout direction can follow
        // it: right to left for "he", left to right for "en".
        language(code, "");
        PrinterChooser chooser(frame_, "Printers");
        EXPECT_EQ(chooser.GetLayoutDirection(), std::string(code) == "he" ? wxLayout_RightToLeft : wxLayout_LeftToRight)
            << code;
        chooser.GetList()->SetSelection(0);
        EXPECT_EQ(chooser.GetChosen(), "Office Jet");
        // Shown without a modal loop, so the picture can be taken and the chooser hidden again
        // with no hook to answer it.
        chooser.Show();
        guitest::saveScreenshot(&chooser, std::string("printer-chooser-") + code);
        chooser.Hide();
    }
}

TEST_F(BrowseButtonsTest, OnlyAnEditBoxIsATarget) {
    // The name is registered and has a window, so the lookup finds something; the target is still
    // null because that window is not an EditBox.
    auto* label = new wxPanel(panel_, WindowRegistry::Register("NotABox"));
    WindowRegistry::SetWindow(label->GetId(), label);
    auto* button = new FileBrowse(panel_, 152, &describe("NotABox"), "t", wxPoint(220, 10), wxSize(80, 24), 0);
    EXPECT_EQ(button->GetTarget(), nullptr);
    // An edit box destroyed before its button is forgotten, not used.
    auto* other = new FileBrowse(panel_, 153, &describe("Path"), "t", wxPoint(220, 40), wxSize(80, 24), 0);
    box->Destroy();
    // Destroy() deletes a child window at once, so the pointer is cleared before the click handler
    // can read it.
    box = nullptr;
    EXPECT_EQ(other->GetTarget(), nullptr);
    answer = "C:\\a.txt";
    other->Click();
    // The dialog still asks although the target is gone, and the click is still told. The first
    // button was never clicked, so one request is the whole count.
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(clicks, std::vector<std::string>{"-"});
}

}  // namespace
