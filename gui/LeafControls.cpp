/*
 * Builds the controls that stand on a page and answers questions about them through plain wxWindow
 * pointers, so that callers need not know the control classes. The create functions that take a
 * style pass it through translateStyle with the style class that fits the control, then return a
 * window made with new; as with any wxWidgets child, its parent destroys it. The other functions
 * mostly go the opposite way and recover the class with dynamic_cast. The cast gives null for a
 * null pointer as well as for another class, so a window of the wrong kind gets a neutral answer
 * or no action. Only the default button's look and the radio groups depend on shared state, the
 * WindowRegistry.
 */
#include "gui/LeafControls.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "gui/AviWindow.h"
#include "gui/BitmapListBox.h"
#include "gui/BrowseButtons.h"
#include "gui/CheckBox.h"
#include "gui/CheckTree.h"
#include "gui/ComboBox.h"
#include "gui/ControlData.h"
#include "gui/DropdownMenu.h"
#include "gui/EditBox.h"
#include "gui/ExtButton.h"
#include "gui/GridControl.h"
#include "gui/IPAddressBox.h"
#include "gui/ListBox.h"
#include "gui/RadioButton.h"
#include "gui/SplitterWindow.h"
#include "gui/StandardText.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/TextWindow.h"
#include "gui/GuiEvents.h"
#include "gui/WindowRegistry.h"

wxWindow* createButton(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                       const wxSize& size, std::int32_t style) {
    auto* button = new ExtButton(parent, id, description, position, size, translateStyle(StyleClass::kWindow, style));
    // The caption's page sits inside the bevel already: without the HTML window's own margin
    // a caption fits a button of one text line.
    if (TextWindow* label = button->GetLabelWindow()) label->SetBorders(0);
    return button;
}

// The kind picks both the class and the style class: directory and file buttons translate the
// style as their dialogs' style, while the computer and printer buttons take it as an ordinary
// window's.
wxWindow* createBrowseButton(int kind, wxWindow* parent, int id, ControlData* description, const CStdString& title,
                             const wxPoint& position, const wxSize& size, std::int32_t style) {
    switch (kind) {
    case kKindComputerBrowse:
    case kKindPrinterBrowse:
        // One class serves both kinds, so the kind is tested again here to tell it what to browse
        // for.
        return new SHBrowse(parent, id, description, title,
                            kind == kKindComputerBrowse ? SHBrowse::kComputers : SHBrowse::kPrinters, position, size,
                            translateStyle(StyleClass::kWindow, style));
    case kKindDirBrowse:
        return new DirBrowse(parent, id, description, title, position, size,
                             translateStyle(StyleClass::kDirDialog, style));
    // Any kind not named above becomes a file button, nothing is refused. A new browse kind
    // therefore needs its own case, or it silently opens as a file choice.
    default:
        return new FileBrowse(parent, id, description, title, position, size,
                              translateStyle(StyleClass::kFileDialog, style));
    }
}

// Falls back to the button itself when it is no ExtButton or has no label window, so the result is
// null only when the argument is null.
wxWindow* buttonLabel(wxWindow* button) {
    auto* extButton = dynamic_cast<ExtButton*>(button);
    wxWindow* label = extButton ? extButton->GetLabelWindow() : nullptr;
    return label ? label : button;
}

void setButtonFonts(wxWindow* button, const CStdString& face, const CStdString& fixedFace) {
    if (auto* extButton = dynamic_cast<ExtButton*>(button)) extButton->SetFonts(face, fixedFace);
}

bool isButton(const wxWindow* window) { return dynamic_cast<const ExtButton*>(window) != nullptr; }

void clickButton(wxWindow* button) {
    if (auto* extButton = dynamic_cast<ExtButton*>(button)) extButton->Click();
}

bool buttonCaptionsFit(const ControlData* description, const wxSize& size) {
    // The cast is on the description, not on a window, so a size can be tried before any button
    // has been created.
    const auto* button = dynamic_cast<const ButtonData*>(description);
    return !button || ExtButton::CaptionsFit(*button, size);
}

void showDefaultLookFor(const wxWindow* focused) {
    auto* defaultButton = dynamic_cast<ExtButton*>(WindowRegistry::GetDefaultButton());
    // With no focused window, or a default button that is no ExtButton, the look stays as it was
    // last set.
    if (!defaultButton || !focused) return;
    // A button of the default button's page takes the default look while it has the focus.
    const bool buttonBeside = isButton(focused) && focused->GetParent() == defaultButton->GetParent();
    // Only a direct child of the same parent counts as beside; a button inside a nested panel
    // leaves the default look on. The default button is its own parent's child, so it passes the
    // test too when it has the focus.
    defaultButton->SetDefaultLook(!buttonBeside);
}

wxWindow* createTextWindow(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                           std::int32_t style) {
    return new TextWindow(parent, id, position, size, translateStyle(StyleClass::kWindow, style));
}

void setTextWindowFonts(wxWindow* textWindow, const CStdString& face, const CStdString& fixedFace) {
    if (auto* html = dynamic_cast<TextWindow*>(textWindow)) html->SetFonts(face.ToWxString(), fixedFace.ToWxString());
}

void setTextWindowText(wxWindow* textWindow, const CStdString& text) {
    if (auto* html = dynamic_cast<TextWindow*>(textWindow)) html->SetHtmlText(text, CStdString());
}

wxWindow* createStandardText(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                             const wxSize& size, std::int32_t style) {
    // Translation comes first, but the test below reads the untranslated style, where the HTML bit
    // still has its meaning. The bits are then cleared in the translated value, since the low
    // style bits mean different things to different control classes.
    long plain = translateStyle(StyleClass::kText, style);
    // The element's STYLE names the HTML text's styles. Its scroll bar when the text needs one
    // (HW_SCROLLBAR_AUTO) is asked of the plain text too: without it a note that names more
    // than it holds would show part of it, with nothing to say so and no way to the rest.
    if (style & wxHW_SCROLLBAR_AUTO) plain &= ~static_cast<long>(wxTE_NO_VSCROLL | wxHW_SCROLLBAR_AUTO);
    return new StandardText(parent, id, text, position, size, plain);
}

wxWindow* createEditBox(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                        const wxSize& size, std::int32_t style, const CStdString& mask, int maxLength) {
    // The digits-only bit is the box's own; the others are the toolkit's once translated.
    return new EditBox(parent, id, text, position, size,
                       translateStyle(StyleClass::kText, style) | (style & kStyleDigitsOnly), mask, maxLength);
}

bool isEditBox(const wxWindow* window) { return dynamic_cast<const EditBox*>(window) != nullptr; }

CStdString editBoxText(const wxWindow* editBox) {
    const auto* box = dynamic_cast<const EditBox*>(editBox);
    // An empty string can mean an empty box or a window that is no edit box; isEditBox tells the
    // two apart.
    return box ? box->GetText() : CStdString();
}

bool editBoxIsIpAddress(const wxWindow* editBox) {
    const auto* box = dynamic_cast<const EditBox*>(editBox);
    return box && box->IsIpAddress();
}

wxWindow* createSplitter(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, std::int32_t style) {
    return new SplitterWindow(parent, id, position, size, translateStyle(StyleClass::kSplitter, style),
                              "splitterWindow");
}

// Unlike the other create functions it takes no id, so the caller has none to choose here.
wxWindow* createAviWindow(wxWindow* parent, ControlData* description, const wxPoint& position, const wxSize& size,
                          std::int32_t style) {
    return new AviWindow(parent, description, position, size, translateStyle(StyleClass::kWindow, style));
}

wxWindow* createCheckBox(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                         const wxSize& size, std::int32_t style) {
    return new CheckBox(parent, id, text, position, size, translateStyle(StyleClass::kWindow, style),
                        wxDefaultValidator, "check");
}

wxWindow* createRadioButton(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                            const wxSize& size, std::int32_t style) {
    return new RadioButton(parent, id, text, position, size, translateStyle(StyleClass::kWindow, style),
                           wxDefaultValidator, "radioButton");
}

// One cast to ChoiceControl covers check boxes and radio buttons alike. A control without a label
// window is returned itself, so a non-null argument never gives null.
wxWindow* choiceLabel(wxWindow* control) {
    auto* choice = dynamic_cast<ChoiceControl*>(control);
    wxWindow* label = choice ? choice->GetLabelWindow() : nullptr;
    return label ? label : control;
}

void setChoiceFonts(wxWindow* control, const CStdString& face, const CStdString& fixedFace) {
    if (auto* choice = dynamic_cast<ChoiceControl*>(control)) choice->SetFonts(face, fixedFace);
}

bool asksSomething(const wxWindow* control) {
    // For a wxTextCtrl or a class derived from it this answer is final: a read-only text asks
    // nothing, and the list of classes below is not consulted.
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(control)) return text->IsEditable();
    // Every other control is judged by its class alone, so a new kind of input control must be
    // added here or its page seems to ask nothing.
    return dynamic_cast<const Tree*>(control) || dynamic_cast<const RadioButton*>(control) ||
           dynamic_cast<const BitmapListBox*>(control) || dynamic_cast<const wxComboBox*>(control) ||
           dynamic_cast<const EditBox*>(control) || dynamic_cast<const IPAddressBox*>(control);
}

bool isCheckBox(const wxWindow* window) { return dynamic_cast<const CheckBox*>(window) != nullptr; }

bool choiceIsChecked(const wxWindow* window) {
    const auto* choice = dynamic_cast<const ChoiceControl*>(window);
    return choice && choice->IsChecked();
}

// A group is a run of consecutive ids, found by walking down to its start and then up to its end.
// With radio buttons at n to n+4, of which n and n+3 start groups, asking for n+2 steps down to n,
// then collects n, n+1 and n+2 and stops at n+3.
std::vector<int> radioGroupIds(int id) {
    // Gives null where the id's window is no RadioButton, which is what ends both walks.
    auto radioAt = [](int at) { return dynamic_cast<RadioButton*>(WindowRegistry::GetWindowById(at)); };
    std::vector<int> ids;
    if (!radioAt(id)) return ids;
    int first = id;
    // The id is stored before the group test, so the starting button belongs to the result. The
    // walk never goes below kFirstEventId.
    for (int at = id; at >= kFirstEventId && radioAt(at); --at) {
        first = at;
        if (radioAt(at)->StartsGroup()) break;
    }
    for (int at = first; RadioButton* radio = radioAt(at); ++at) {
        // The first button is exempt because it usually starts the group itself; without the
        // exemption the result would then be empty.
        if (at != first && radio->StartsGroup()) break;
        ids.push_back(at);
    }
    return ids;
}

wxWindow* createComboBox(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                         const wxSize& size, std::int32_t style) {
    return new ComboBox(parent, id, description, position, size, translateStyle(StyleClass::kWindow, style));
}

wxWindow* createIPAddressBox(wxWindow* parent, int id, const wxPoint& position, bool subnet) {
    // The box starts with empty text and gets neither size nor style from the caller.
    return new IPAddressBox(parent, id, position, CStdString(), subnet);
}

bool isIPAddressBox(const wxWindow* window) { return dynamic_cast<const IPAddressBox*>(window) != nullptr; }

CStdString ipAddressBoxText(wxWindow* box) {
    auto* ipBox = dynamic_cast<IPAddressBox*>(box);
    return ipBox ? ipBox->GetValue() : CStdString();
}

std::vector<wxWindow*> ipAddressBoxParts(const wxWindow* box) {
    const auto* ipBox = dynamic_cast<const IPAddressBox*>(box);
    if (!ipBox) return {};
    // Kept in a local so that begin and end come from the same container. The result holds plain
    // pointers and does not own the windows.
    const auto parts = ipBox->Parts();
    return std::vector<wxWindow*>(parts.begin(), parts.end());
}

wxWindow* createGrid(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                     const wxSize& size, std::int32_t style) {
    // Made in two steps, so the caller receives a grid that is already built and need not call
    // BuildGrid.
    auto* grid = new GridControl(parent, id, description, position, size, translateStyle(StyleClass::kWindow, style),
                                 "panel");
    grid->BuildGrid();  // the columns and first rows come with the control
    return grid;
}

wxWindow* createImageListBox(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                             std::int32_t style) {
    return new BitmapListBox(parent, id, description, position, translateStyle(StyleClass::kWindow, style),
                             "bitmapListBox");
}

bool isBitmapListBox(const wxWindow* window) { return dynamic_cast<const BitmapListBox*>(window) != nullptr; }

CStdString bitmapListSelection(const wxWindow* window) {
    const auto* list = dynamic_cast<const BitmapListBox*>(window);
    return list ? list->GetStringSelection() : CStdString();
}

wxWindow* createListBox(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                        const wxSize& size, std::int32_t style) {
    // The constructor already loads the data. With an asynchronous description the list may come
    // back showing only its caption; WaitForFill brings the rows in at once. The list keeps a bare
    // pointer to the description, which must therefore outlive its use by the list.
    return new ListBox(parent, id, description, position, size, translateStyle(StyleClass::kWindow, style));
}

bool isDropdownMenu(const wxWindow* window) { return dynamic_cast<const DropdownMenu*>(window) != nullptr; }

void setListRightToLeft(wxWindow* list) {
    // A loaded list is displayed anew at once, and its rows come back with the first check image,
    // so set the direction before any row is checked. While a background fill is pending, the
    // order applies when its rows are shown. A repeated call changes nothing.
    if (auto* box = dynamic_cast<ListBox*>(list)) box->SetRightToLeft(true);
}

wxWindow* createMenu(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                     const wxSize& size, std::int32_t style) {
    return new DropdownMenu(parent, id, description, position, size, translateStyle(StyleClass::kWindow, style));
}

wxWindow* createTree(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                     const wxSize& size, std::int32_t style) {
    return new Tree(parent, id, position, size, translateStyle(StyleClass::kWindow, style), description);
}

wxWindow* splitterLeftPane(wxWindow* splitter, bool fallback) {
    auto* window = dynamic_cast<SplitterWindow*>(splitter);
    // Null also stands for a window that is no splitter; isSplitter settles which case it is.
    return window ? window->GetLeftPane(fallback) : nullptr;
}

wxWindow* splitterRightPane(wxWindow* splitter) {
    auto* window = dynamic_cast<SplitterWindow*>(splitter);
    return window ? window->GetRightPane() : nullptr;
}

bool isSplitter(const wxWindow* window) { return dynamic_cast<const SplitterWindow*>(window) != nullptr; }
