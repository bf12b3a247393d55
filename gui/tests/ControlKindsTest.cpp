// Every row of the control kinds' table, read from its element and made through the control
// factory: the element and TYPE that pick it, its default style, the language key of a browse
// button's title and what its click browses, and its right-to-left step.

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "gui/BrowseButtons.h"
#include "gui/ComputerChooser.h"
#include "gui/ControlFactory.h"
#include "gui/ControlKinds.h"
#include "gui/ExtButton.h"
#include "gui/GuiElement.h"
#include "gui/LeafControls.h"
#include "gui/ListBox.h"
#include "gui/PrinterChooser.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/TemplateTestSupport.h"
#include "gui/tests/WindowTestSupport.h"

namespace {

// The windows of a control that take the right-to-left layout.
enum class Rtl { kNone, kControl, kLabel, kBoth };
// What a click on the control asks: nothing, or a browse button's dialog.
enum class Browse { kNone, kFile, kFolder, kComputers, kPrinters };

struct KindPromise {
    int kind;
    const char* element;  // the element's start as a template writes it, TYPE included
    std::uint32_t defaultStyle;
    Rtl rtl;
    Browse browse = Browse::kNone;
    const char* title = "";  // the dialog's title: the language text of the kind's key
    long dialogStyle = 0;    // the file or folder dialog's, from the default style
};

const KindPromise kPromises[] = {
    {kKindAviWindow, "<AviWindow", 0x80000, Rtl::kNone},
    {kKindButton, "<Button", 0x200000, Rtl::kLabel},
    {kKindCheckBox, "<CheckBox", 0x200000, Rtl::kBoth},
    {kKindComboBox, "<ComboBox", 0x18, Rtl::kControl},
    {kKindComputerBrowse, "<Button TYPE='ComputerBrowse' EDITBOXID='Path'", 0x200000, Rtl::kNone, Browse::kComputers,
     "Pick a computer"},
    {kKindDirBrowse, "<button TYPE='dirbrowse' EDITBOXID='Path'", 0x80, Rtl::kLabel, Browse::kFolder, "Pick a folder"},
    // The box places its parts and reads its clicks mirrored itself, by the interface language.
    {kKindIPAddressBox, "<IPAddressBox", 0, Rtl::kNone},
    {kKindEditBox, "<EditBox", 0, Rtl::kControl},
    {kKindFileBrowse, "<Button TYPE='FileBrowse' EDITBOXID='Path'", 0x41, Rtl::kNone, Browse::kFile, "Pick a file",
     wxFD_OPEN | wxFD_CHANGE_DIR},
    {kKindGauge, "<GAUGE", 0x2000020, Rtl::kControl},
    {kKindGrid, "<Grid", 0x2040000, Rtl::kNone},
    {kKindImageListBox, "<ImageListBox", 0x88000000u, Rtl::kNone},
    {kKindListBox, "<ListBox", 0x2020, Rtl::kControl},
    {kKindMenu, "<MENU", 0, Rtl::kControl},
    {kKindPrinterBrowse, "<Button TYPE='PrinterBrowse' EDITBOXID='Path'", 0x200000, Rtl::kNone, Browse::kPrinters,
     "Pick a printer"},
    {kKindRadioButton, "<RadioButton", 0, Rtl::kBoth},
    {kKindSplitter, "<Splitter", 0, Rtl::kNone},
    {kKindStaticBox, "<StaticBox", 0, Rtl::kControl},
    {kKindWindow, "<Window", 0xC0080000u, Rtl::kNone},
    {kKindStaticText, "<StaticText", 2, Rtl::kControl},
    {kKindTree, "<Tree", 0x809, Rtl::kControl},
};

const KindPromise* promiseOf(int kind) {
    for (const KindPromise& promise : kPromises)
        if (promise.kind == kind) return &promise;
    return nullptr;
}

// Cancels the computer or printer chooser that a click opens, noting which it was.
class ChooserCancel : public wxModalDialogHook {
public:
    ChooserCancel() { Register(); }
    Browse browsed = Browse::kNone;
    std::string title;

protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<ComputerChooser*>(dialog)) browsed = Browse::kComputers;
        if (dynamic_cast<PrinterChooser*>(dialog)) browsed = Browse::kPrinters;
        title = dialog->GetTitle().utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class ControlKindsTest : public guitest::TemplateTest {
protected:
    ControlKindsTest() {
        WindowRegistry::ResetForTests();
        frame_ = new wxFrame(nullptr, wxID_ANY, "kinds");
        frame_->SetClientSize(500, 300);
        parent_ = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
        // Shown, so that the choosers a click opens can place themselves over it.
        frame_->Show();
        guitest::pumpUntil([this] { return frame_->IsShownOnScreen(); });
        setPathDialogForTests([this](const PathDialogRequest& request) {
            asked_.push_back(request);
            return CStdString();
        });
    }
    ~ControlKindsTest() override {
        setPathDialogForTests({});
        frame_->Destroy();
        guitest::pumpEvents(5);
        WindowRegistry::ResetForTests();
        useLanguage("en");
    }

    void useLanguage(const std::string& code) {
        config("NLS\\" + code + ".nls",
               "[Global]\r\nComputerBrowse=Pick a computer\r\nDirBrowse=Pick a folder\r\nFileBrowse=Pick a file\r\n"
               "PrinterBrowse=Pick a printer\r\n");
        NlsFile::LoadFile(std::string(guitest::kConfig) + "\\NLS\\" + code + ".nls", code);
    }

    // What clicking a browse button asked, and the title it asked with.
    Browse click(wxWindow* control, std::string& title, long& dialogStyle) {
        auto* button = dynamic_cast<ExtButton*>(control);
        if (!button) return Browse::kNone;
        asked_.clear();
        ChooserCancel chooser;
        button->Click();
        if (chooser.browsed != Browse::kNone) {
            title = chooser.title;
            return chooser.browsed;
        }
        if (asked_.size() != 1) return Browse::kNone;
        title = asked_[0].title;
        dialogStyle = asked_[0].style;
        return asked_[0].folder ? Browse::kFolder : Browse::kFile;
    }

    guitest::RecordingScript script_;
    guitest::TestApplication application_;
    wxFrame* frame_ = nullptr;
    wxPanel* parent_ = nullptr;
    std::vector<PathDialogRequest> asked_;
};

TEST_F(ControlKindsTest, EveryKindIsReadFromItsElementAndMadeAsItsRowPromises) {
    ASSERT_FALSE(controlKinds().empty());
    for (const ControlKindRow& row : controlKinds()) {
        SCOPED_TRACE(row.kind);
        const KindPromise* promise = promiseOf(row.kind);
        ASSERT_NE(promise, nullptr) << "a kind without its promises here";
        EXPECT_EQ(findControlKind(row.kind), &row);
        EXPECT_EQ(static_cast<std::uint32_t>(row.defaultStyle), promise->defaultStyle);
        EXPECT_EQ(static_cast<std::uint32_t>(kindDefaultStyle(row.kind)), promise->defaultStyle);

        // The element (and TYPE), in any letter case, picks the row; no STYLE: the default.
        GuiElement parser;
        TemplateItem item;
        const std::string start = promise->element;
        const std::string name =
            start.substr(1, start.find(' ') == std::string::npos ? std::string::npos : start.find(' ') - 1);
        ASSERT_TRUE(parse(parser, start + " ID='K'><CAPTION>Go</CAPTION></" + name + ">", item)) << start;
        EXPECT_EQ(item.kind, row.kind) << start;
        EXPECT_EQ(item.style, -1);
        item.x = 20;
        item.y = 10;
        item.width = 100;
        item.height = 30;

        for (const char* language : {"en", "he"}) {
            SCOPED_TRACE(language);
            useLanguage(language);
            const bool rtl = std::string(language) == "he";
            wxWindow* made = item.Create(parent_, &application_);
            ASSERT_NE(made, nullptr);

            std::string title;
            long dialogStyle = -1;
            EXPECT_EQ(click(made, title, dialogStyle), promise->browse);
            EXPECT_EQ(title, promise->title);
            if (promise->browse == Browse::kFile || promise->browse == Browse::kFolder) {
                EXPECT_EQ(dialogStyle, promise->dialogStyle);
            }
            if (promise->browse != Browse::kNone) {
                EXPECT_TRUE(made->HasFlag(wxNO_BORDER));
            }
            if (auto* shell = dynamic_cast<SHBrowse*>(made)) {
                EXPECT_EQ(shell->GetMode(),
                          promise->browse == Browse::kComputers ? SHBrowse::kComputers : SHBrowse::kPrinters);
            }

            // Mirrored in the parent, but for a page; laid out right to left where the row says.
            const wxRect bounds = made->GetRect();
            EXPECT_EQ(bounds.GetX(), rtl && row.kind != kKindWindow ? 500 - bounds.GetWidth() - 20 : 20);
            EXPECT_EQ(bounds.GetY(), 10);
            wxWindow* label =
                row.kind == kKindCheckBox || row.kind == kKindRadioButton ? choiceLabel(made) : buttonLabel(made);
            const bool controlRtl = rtl && (promise->rtl == Rtl::kControl || promise->rtl == Rtl::kBoth);
            const bool labelRtl = rtl && (promise->rtl == Rtl::kLabel || promise->rtl == Rtl::kBoth);
            if (promise->rtl == Rtl::kLabel || promise->rtl == Rtl::kBoth) {
                EXPECT_NE(label, made) << "a label window of its own";
            }
            EXPECT_EQ(made->GetLayoutDirection() == wxLayout_RightToLeft, controlRtl);
            if (label != made) {
                EXPECT_EQ(label->GetLayoutDirection() == wxLayout_RightToLeft, labelRtl);
            }
            if (auto* list = dynamic_cast<ListBox*>(made)) {
                EXPECT_EQ(list->IsRightToLeft(), rtl);
            }
            made->Destroy();
        }
    }
}

}  // namespace
