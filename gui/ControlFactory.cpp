/*
 * Turns the items of a window template into live windows. TemplateItem::Create registers the
 * item's name, gathers everything a maker needs in one KindMaking and calls the maker that the
 * kind's table row names. The maker builds the control and applies what is special to its kind;
 * Create then does the shared rest: font, mirroring for right-to-left languages, focus handling
 * and the entry in WindowRegistry. Makers report back through the returned window and through
 * ownFonts, which keeps Create from replacing fonts they have set.
 */
#include "gui/ControlFactory.h"

#include <wx/clntdata.h>
#include <wx/gauge.h>
#include <wx/splitter.h>
#include <wx/statbox.h>

#include <memory>

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "gui/BoxData.h"
#include "gui/ChildWindow.h"
#include "gui/ControlData.h"
#include "gui/ControlKinds.h"
#include "gui/FocusHandler.h"
#include "gui/GuiNames.h"
#include "gui/LeafControls.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/WindowLayout.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr std::int32_t kStandardTextStyle = 0x200032;
constexpr std::int32_t kSplitterNoSash = 0x10;
constexpr int kGaugeRange = 100;

void setFont(wxWindow* window, const wxFont& font) {
    // An invalid font is skipped, which leaves the window with the font it already has.
    if (window && font.IsOk()) window->SetFont(font);
}

// A control's own copy of its item's list data, freed with the control's window once the
// control has ended its fill.
class OwnListData : public wxClientData {
public:
    explicit OwnListData(std::unique_ptr<BoxData> data) : data_(std::move(data)) {}

private:
    std::unique_ptr<BoxData> data_;
};

void setParentColours(wxWindow* control, const wxColour& text, const wxColour& background) {
    // A colour that isn't valid, as when the item has no parent, leaves the control's own colour
    // in place.
    if (text.IsOk()) control->SetForegroundColour(text);
    if (background.IsOk()) control->SetBackgroundColour(background);
}

// The item's extended style, and the right-to-left reading order unless that style gives one.
wxWindow* styled(const KindMaking& m, wxWindow* control) {
    applyExtendedStyle(control, m.item.exStyle);
    // rtlLayout is set only when the item's extended style is 0, so a style given in the template
    // is never overridden.
    if (m.rtlLayout) applyRightToLeftLayout(control);
    return control;
}

// A check box or radio button: the label is an HTML text like the page's others, in their
// faces.
wxWindow* choice(const KindMaking& m, wxWindow* control) {
    applyExtendedStyle(choiceLabel(control), m.item.exStyle);
    applyExtendedStyle(control, m.item.exStyle);
    if (m.rtlLayout) {
        applyRightToLeftLayout(choiceLabel(control));
        // The label can be the control itself; the test keeps the layout from being applied to the
        // same window twice.
        if (choiceLabel(control) != control) applyRightToLeftLayout(control);
    }
    setParentColours(control, m.parentText, m.parentBackground);
    setChoiceFonts(control, defaultFaceName(), fixedFaceName());
    return control;
}

using ListCreator = wxWindow* (*)(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                                  const wxSize& size, std::int32_t style);

// Each list, combo box and menu fills a copy of its own: two controls of one item (a page
// made twice) would otherwise fill one data object at once.
wxWindow* ownList(const KindMaking& m, ListCreator create, bool columnsRightToLeft) {
    const auto* listData = dynamic_cast<const BoxData*>(m.item.controlData);
    // Without BoxData there is nothing to copy, and the control gets the item's shared description
    // instead.
    std::unique_ptr<BoxData> own = listData ? listData->Copy() : nullptr;
    wxWindow* control =
        styled(m, create(m.parent, m.id, own ? own.get() : m.item.controlData, m.position, m.size, m.style));
    if (m.rtlLayout && columnsRightToLeft) setListRightToLeft(control);
    // Moving the pointer changes the owner but not the object's address, so the pointer the
    // control was given at creation stays valid. The event handler base frees the client object in
    // its own destructor, after the derived control's destructor has run, so the control can still
    // use the data while it shuts down.
    if (own) static_cast<wxEvtHandler*>(control)->SetClientObject(new OwnListData(std::move(own)));
    return control;
}

}  // namespace

std::int32_t kindDefaultStyle(int kind) {
    const ControlKindRow* row = findControlKind(kind);
    return row ? row->defaultStyle : 0;
}

std::int32_t itemStyle(int kind, std::int32_t style, bool plainText) {
    switch (kind) {
    case kKindCheckBox:  // a check box's style is not the template's
    case kKindGrid: return kindDefaultStyle(kind);
    // Tab traversal is added to a given style as well as to the default one, so the Tab key can
    // move between the controls of the page.
    case kKindWindow: return (style == -1 ? kindDefaultStyle(kind) : style) | kStyleTabTraversal;
    case kKindStaticText:
        // A style of -1 means that none was given. It has to be replaced and not combined, since
        // every bit of -1 is set and would survive the OR; a style of 0 gives 0x200032.
        if (plainText) return style == -1 ? kStandardTextStyle : (style | kStandardTextStyle);
        break;
    default: break;
    }
    return style == -1 ? kindDefaultStyle(kind) : style;
}

bool staticTextIsPlain(const ControlData* description, const CStdString& language) {
    // A missing description or one of another class fails the cast and counts as not plain, and
    // forceHtml wins over the language.
    const auto* text = dynamic_cast<const TextData*>(description);
    return text && !text->forceHtml && IsCjkOrRightToLeftLanguage(language);
}

int splitterSashPosition(bool rightToLeft, int sash, int mode, int width) {
    // Only a vertical split has a left and a right side to swap: with width 600 and sash 200 the
    // position becomes 400. Zero and negative values pass unchanged, because wxSplitterWindow
    // reads them as the middle and as a distance from the far edge.
    if (rightToLeft && sash > 0 && mode == 2) return width - sash;
    return sash;
}

const char* browseTitleKey(int kind) {
    switch (kind) {
    case kKindComputerBrowse: return "ComputerBrowse";
    case kKindDirBrowse: return "DirBrowse";
    case kKindFileBrowse: return "FileBrowse";
    case kKindPrinterBrowse: return "PrinterBrowse";
    default: return "";
    }
}

// --- The makers ----------------------------------------------------------------------------

wxWindow* makeAviWindow(KindMaking& m) {
    wxWindow* control = createAviWindow(m.parent, m.item.controlData, m.position, m.size, m.style);
    // The creator takes no id, so it is set here; it must match the one the name was registered
    // under.
    control->SetId(m.id);
    applyExtendedStyle(control, m.item.exStyle);
    return control;
}

wxWindow* makeButton(KindMaking& m) {
    wxWindow* control = createButton(m.parent, m.id, m.item.controlData, m.position, m.size, m.style);
    applyExtendedStyle(buttonLabel(control), m.item.exStyle);
    if (m.rtlLayout) applyRightToLeftLayout(buttonLabel(control));
    setButtonFonts(control, defaultFaceName(), fixedFaceName());
    // The faces were just set on the button, so Create must not put the default interface font
    // over them.
    m.ownFonts = true;
    return control;
}

wxWindow* makeBrowseButton(KindMaking& m) {
    const int kind = m.item.kind;
    wxWindow* control = createBrowseButton(kind, m.parent, m.id, m.item.controlData,
                                           NlsFile::GetString(browseTitleKey(kind)), m.position, m.size, m.style);
    applyExtendedStyle(control, m.item.exStyle);
    if (kind == kKindDirBrowse && m.rtlLayout) applyRightToLeftLayout(buttonLabel(control));
    return control;
}

wxWindow* makeCheckBox(KindMaking& m) {
    wxWindow* control = choice(m, createCheckBox(m.parent, m.id, m.text, m.position, m.size, m.style));
    // The box starts unticked, and the registry has to hold a value before the user first clicks
    // it.
    WindowRegistry::SetValue(m.id, "false");
    return control;
}

wxWindow* makeRadioButton(KindMaking& m) {
    return choice(m, createRadioButton(m.parent, m.id, m.text, m.position, m.size, m.style));
}

wxWindow* makeComboBox(KindMaking& m) { return ownList(m, createComboBox, false); }

wxWindow* makeIPAddressBox(KindMaking& m) {
    wxWindow* control = createIPAddressBox(m.parent, m.id, m.position, m.item.mask.EqualsNoCase(kMaskSubnet));
    control->SetId(m.id);
    // The fields, dots and spacers lie over the box as its siblings: mirrored each in its own
    // place, as the box is below, field 1 stands at the box's right. They keep the toolkit's
    // interface font, whose digits fit their small places.
    for (wxWindow* part : m.rtl ? ipAddressBoxParts(control) : std::vector<wxWindow*>()) {
        const wxRect bounds = part->GetRect();
        part->Move(mirroredX(m.parentClientWidth, bounds.GetWidth(), bounds.GetX()), bounds.GetY());
    }
    return control;
}

wxWindow* makeEditBox(KindMaking& m) {
    const CStdString& mask = m.item.mask;
    // Without a description the size limit is passed as 0, the same value a description has until
    // one is set.
    wxWindow* control = styled(m, createEditBox(m.parent, m.id, m.text, m.position, m.size, m.style, mask,
                                                m.item.controlData ? m.item.controlData->GetMaxSize() : 0));
    // A masked field gets the fixed-width font, so its characters keep their columns while the
    // user types. ownFonts then keeps Create from putting the default font back.
    setFont(control, mask.empty() ? interfaceDefaultFont() : interfaceFixedFont());
    m.ownFonts = true;
    // Registers the initial text, so the value can be read before the user edits the field.
    WindowRegistry::SetValue(m.id, m.text);
    return control;
}

wxWindow* makeGauge(KindMaking& m) {
    return styled(m, new wxGauge(m.parent, m.id, kGaugeRange, m.position, m.size,
                                 translateStyle(StyleClass::kWindow, m.style), wxDefaultValidator, "gauge"));
}

wxWindow* makeGrid(KindMaking& m) {
    wxWindow* control = createGrid(m.parent, m.id, m.item.controlData, m.position, m.size, m.style);
    applyExtendedStyle(control, m.item.exStyle);
    return control;
}

wxWindow* makeImageListBox(KindMaking& m) {
    wxWindow* control = createImageListBox(m.parent, m.id, m.item.controlData, m.position, m.style);
    // The left scroll bar is added to the item's own extended style and depends on the language
    // alone, unlike the reading order in styled().
    applyExtendedStyle(control, m.rtl ? (m.item.exStyle | kExStyleLeftScrollBar) : m.item.exStyle);
    return control;
}

wxWindow* makeListBox(KindMaking& m) { return ownList(m, createListBox, true); }

wxWindow* makeMenu(KindMaking& m) { return ownList(m, createMenu, false); }

wxWindow* makeTree(KindMaking& m) {
    return styled(m, createTree(m.parent, m.id, m.item.controlData, m.position, m.size, m.style));
}

wxWindow* makeSplitter(KindMaking& m) {
    const auto* data = dynamic_cast<const SplitterData*>(m.item.controlData);
    // Leaves before a window is made; Create then returns null too, and the name stays registered
    // without a window.
    if (!data) return nullptr;
    wxWindow* control = createSplitter(m.parent, m.id, m.position, m.size, m.style);
    applyExtendedStyle(control, m.item.exStyle);
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(control)) {
        // The split direction comes before the sash position, which is measured along it. Any
        // other mode, such as the initial -1, keeps the direction the splitter was created with.
        if (data->mode == 1 || data->mode == 2)
            splitter->SetSplitMode(data->mode == 2 ? wxSPLIT_VERTICAL : wxSPLIT_HORIZONTAL);
        // Mirrors within the item's width, not the parent's: the sash lies inside the splitter,
        // while Create mirrors the splitter as a whole.
        splitter->SetSashPosition(splitterSashPosition(m.rtl, data->sash, data->mode, m.item.width), true);
        if (m.style & kSplitterNoSash) splitter->SetSashInvisible(true);
    }
    return control;
}

wxWindow* makeStaticBox(KindMaking& m) {
    return styled(m, new wxStaticBox(m.parent, m.id, m.text.ToWxString(), m.position, m.size,
                                     translateStyle(StyleClass::kWindow, m.style), "groupBox"));
}

wxWindow* makeChildWindow(KindMaking& m) {
    wxWindow* control = new ChildWindow(m.parent, m.item.controlData, m.application, m.position, m.item.width,
                                        m.item.height, translateStyle(StyleClass::kWindow, m.style));
    control->SetId(m.id);
    applyExtendedStyle(control, m.item.exStyle);
    return control;
}

wxWindow* makeStaticText(KindMaking& m) {
    if (m.plainText) {
        wxWindow* control = createStandardText(m.parent, m.id, m.text, m.position, m.size, m.style);
        // Only the background is taken from the parent here; the text colour is left alone.
        if (m.parentBackground.IsOk()) control->SetBackgroundColour(m.parentBackground);
        return styled(m, control);
    }
    wxWindow* control = styled(m, createTextWindow(m.parent, m.id, m.position, m.size, m.style));
    setTextWindowFonts(control, defaultFaceName(), fixedFaceName());
    setTextWindowText(control, m.text);
    return control;
}

// --- The factory -------------------------------------------------------------------------

wxWindow* TemplateItem::Create(wxWindow* parent, GuiApplication* application) const {
    // Checked before registration, so such an item leaves no trace in the registry.
    if (kind == kKindNone || name.empty()) return nullptr;
    // Has to come before the maker runs, since makers ask for the interface faces and fonts.
    initInterfaceFonts();
    const CStdString language = interfaceLanguage();
    const bool rtl = IsRightToLeftLanguage(language);
    // The name is registered before the control exists because makers need the id, both for the
    // window and for storing a first value under it.
    const int id = WindowRegistry::Register(name);
    const bool plainText = kind == kKindStaticText && staticTextIsPlain(controlData, language);
    // The values are positional and must follow the order of KindMaking's members. Without a
    // parent the colours are invalid and the client width is 0. The title or label comes from the
    // description's text, or is empty when there is no description.
    KindMaking making{*this,
                      parent,
                      application,
                      id,
                      rtl,
                      rtl && exStyle == 0,
                      parent ? parent->GetForegroundColour() : wxNullColour,
                      parent ? parent->GetBackgroundColour() : wxNullColour,
                      parent ? parent->GetClientSize().GetWidth() : 0,
                      controlData ? controlData->GetText() : CStdString(),
                      wxPoint(x, y),
                      wxSize(width, height),
                      plainText,
                      itemStyle(kind, style, plainText)};
    const ControlKindRow* row = findControlKind(kind);
    // An unknown kind has no row and ends like a maker that returned null.
    wxWindow* control = row ? row->make(making) : nullptr;
    if (!control) return nullptr;  // no creatable kind: the name stays registered without a window

    if (!making.ownFonts) setFont(control, interfaceDefaultFont());
    // Uses the rectangle the control really has, which can differ from the item's: the image list
    // box, for one, is created without the item's size. Page windows keep their place, and only
    // the horizontal position changes.
    if (rtl && kind != kKindWindow) {
        const wxRect bounds = control->GetRect();
        control->Move(mirroredX(making.parentClientWidth, bounds.GetWidth(), bounds.GetX()), bounds.GetY());
    }
    if (FocusHandler* handler = FocusHandler::Create()) handler->Attach(control);
    // Done last, so the registry is given a window only after its font, place and focus handling
    // are set.
    WindowRegistry::SetWindow(id, control);
    return control;
}

void WindowTemplate::CreateAll(std::vector<wxWindow*>& windows, wxWindow* parent, GuiApplication* application) const {
    // Clears old contents and gives each item a slot of the same index; a slot stays null where
    // Create made no window, so callers must test before use.
    windows.assign(size(), nullptr);
    for (std::size_t i = 0; i < size(); ++i) windows[i] = (*this)[i].Create(parent, application);
}
