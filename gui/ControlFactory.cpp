// The control factory: what each template kind creates, with which default style, what the
// control receives, and how it is adapted to a right-to-left interface.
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
#include "gui/FocusHandler.h"
#include "gui/GuiNames.h"
#include "gui/LeafControls.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/WindowLayout.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr std::int32_t kTabTraversal = 0x80000;
constexpr std::int32_t kNoBorder = 0x200000;
constexpr std::int32_t kStandardTextStyle = 0x200032;
constexpr std::int32_t kSplitterNoSash = 0x10;
constexpr int kGaugeRange = 100;

void setFont(wxWindow* window, const wxFont& font) {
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
    if (text.IsOk()) control->SetForegroundColour(text);
    if (background.IsOk()) control->SetBackgroundColour(background);
}

}  // namespace

std::int32_t kindDefaultStyle(int kind) {
    switch (kind) {
    case kKindAviWindow: return kTabTraversal;
    case kKindButton:
    case kKindCheckBox:
    case kKindComputerBrowse:
    case kKindPrinterBrowse: return kNoBorder;
    case kKindComboBox: return 0x18;
    case kKindDirBrowse: return 0x80;
    case kKindFileBrowse: return 0x41;
    case kKindGauge: return 0x2000020;
    case kKindGrid: return 0x2040000;
    case kKindImageListBox: return static_cast<std::int32_t>(0x88000000u);
    case kKindListBox: return 0x2020;
    case kKindWindow: return static_cast<std::int32_t>(0xC0080000u);
    case kKindStaticText: return 2;  // the HTML text; the plain text has its own
    case kKindTree: return 0x809;
    default: return 0;
    }
}

std::int32_t itemStyle(int kind, std::int32_t style, bool plainText) {
    switch (kind) {
    case kKindCheckBox: return kNoBorder;  // a check box's style is not the template's
    case kKindGrid: return kindDefaultStyle(kind);
    case kKindWindow: return (style == -1 ? kindDefaultStyle(kind) : style) | kTabTraversal;
    case kKindStaticText:
        if (plainText) return style == -1 ? kStandardTextStyle : (style | kStandardTextStyle);
        break;
    default: break;
    }
    return style == -1 ? kindDefaultStyle(kind) : style;
}

bool staticTextIsPlain(const ControlData* description, const CStdStr<char>& language) {
    const auto* text = dynamic_cast<const TextData*>(description);
    return text && !text->forceHtml && IsCjkOrRightToLeftLanguage(language);
}

int splitterSashPosition(bool rightToLeft, int sash, int mode, int width) {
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

wxWindow* TemplateItem::Create(wxWindow* parent, GuiApplication* application) const {
    if (kind == kKindNone || name.empty()) return nullptr;
    initInterfaceFonts();
    const CStdStr<char> language = interfaceLanguage();
    const bool rtl = IsRightToLeftLanguage(language);
    const int id = WindowRegistry::Register(name);

    const wxColour parentText = parent ? parent->GetForegroundColour() : wxNullColour;
    const wxColour parentBackground = parent ? parent->GetBackgroundColour() : wxNullColour;
    const int parentClientWidth = parent ? parent->GetClientSize().GetWidth() : 0;
    const CStdStr<char> text = controlData ? controlData->GetText() : CStdStr<char>();
    const wxPoint position(x, y);
    const wxSize size(width, height);
    const bool plainText = kind == kKindStaticText && staticTextIsPlain(controlData, language);
    const std::int32_t style = itemStyle(kind, this->style, plainText);
    const bool rtlLayout = rtl && exStyle == 0;
    // Each list, combo box and menu fills a copy of its own: two controls of one item (a page
    // made twice) would otherwise fill one data object at once.
    const auto* listData = kind == kKindListBox || kind == kKindMenu || kind == kKindComboBox
                               ? dynamic_cast<const BoxData*>(controlData)
                               : nullptr;
    std::unique_ptr<BoxData> ownData = listData ? listData->Copy() : nullptr;
    ControlData* const description = ownData ? ownData.get() : controlData;

    wxWindow* control = nullptr;
    bool defaultFont = true;
    switch (kind) {
    case kKindAviWindow:
        control = createAviWindow(parent, controlData, position, size, style);
        control->SetId(id);
        applyExtendedStyle(control, exStyle);
        break;
    case kKindButton:
        control = createButton(parent, id, controlData, position, size, style);
        applyExtendedStyle(buttonLabel(control), exStyle);
        if (rtlLayout) applyRightToLeftLayout(buttonLabel(control));
        setButtonFonts(control, defaultFaceName(), fixedFaceName());
        defaultFont = false;
        break;
    case kKindCheckBox:
    case kKindRadioButton:
        control = kind == kKindCheckBox ? createCheckBox(parent, id, text, position, size, style)
                                        : createRadioButton(parent, id, text, position, size, style);
        applyExtendedStyle(choiceLabel(control), exStyle);
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) {
            applyRightToLeftLayout(choiceLabel(control));
            if (choiceLabel(control) != control) applyRightToLeftLayout(control);
        }
        setParentColours(control, parentText, parentBackground);
        // The label is an HTML text like the page's others, in their faces.
        setChoiceFonts(control, defaultFaceName(), fixedFaceName());
        if (kind == kKindCheckBox) WindowRegistry::SetValue(id, "false");
        break;
    case kKindComboBox:
        control = createComboBox(parent, id, description, position, size, style);
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) applyRightToLeftLayout(control);
        break;
    case kKindComputerBrowse:
    case kKindDirBrowse:
    case kKindFileBrowse:
    case kKindPrinterBrowse:
        control = createBrowseButton(kind, parent, id, controlData, NlsFile::GetString(browseTitleKey(kind)), position,
                                     size, style);
        applyExtendedStyle(control, exStyle);
        if (kind == kKindDirBrowse && rtlLayout) applyRightToLeftLayout(buttonLabel(control));
        break;
    case kKindIPAddressBox:
        control = createIPAddressBox(parent, id, position, mask.EqualsNoCase(kMaskSubnet));
        control->SetId(id);
        // The fields, dots and spacers lie over the box as its siblings: mirrored each in
        // its own place, as the box is below, field 1 stands at the box's right. They keep
        // the toolkit's interface font, whose digits fit their small places.
        for (wxWindow* part : rtl ? ipAddressBoxParts(control) : std::vector<wxWindow*>()) {
            const wxRect bounds = part->GetRect();
            part->Move(mirroredX(parentClientWidth, bounds.GetWidth(), bounds.GetX()), bounds.GetY());
        }
        break;
    case kKindEditBox:
        control = createEditBox(parent, id, text, position, size, style, mask,
                                controlData ? controlData->GetMaxSize() : 0);
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) applyRightToLeftLayout(control);
        setFont(control, mask.empty() ? interfaceDefaultFont() : interfaceFixedFont());
        defaultFont = false;
        WindowRegistry::SetValue(id, text);
        break;
    case kKindGauge:
        control = new wxGauge(parent, id, kGaugeRange, position, size, translateStyle(StyleClass::kWindow, style),
                              wxDefaultValidator, "gauge");
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) applyRightToLeftLayout(control);
        break;
    case kKindGrid:
        control = createGrid(parent, id, controlData, position, size, style);
        applyExtendedStyle(control, exStyle);
        break;
    case kKindImageListBox:
        control = createImageListBox(parent, id, controlData, position, style);
        applyExtendedStyle(control, rtl ? (exStyle | kExStyleLeftScrollBar) : exStyle);
        break;
    case kKindListBox:
    case kKindMenu:
    case kKindTree:
        control = kind == kKindListBox ? createListBox(parent, id, description, position, size, style)
                  : kind == kKindMenu  ? createMenu(parent, id, description, position, size, style)
                                       : createTree(parent, id, controlData, position, size, style);
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) applyRightToLeftLayout(control);
        if (rtlLayout && kind == kKindListBox) setListRightToLeft(control);
        break;
    case kKindSplitter: {
        const auto* data = dynamic_cast<const SplitterData*>(controlData);
        if (!data) return nullptr;
        control = createSplitter(parent, id, position, size, style);
        applyExtendedStyle(control, exStyle);
        if (auto* splitter = dynamic_cast<wxSplitterWindow*>(control)) {
            if (data->mode == 1 || data->mode == 2)
                splitter->SetSplitMode(data->mode == 2 ? wxSPLIT_VERTICAL : wxSPLIT_HORIZONTAL);
            splitter->SetSashPosition(splitterSashPosition(rtl, data->sash, data->mode, width), true);
            if (style & kSplitterNoSash) splitter->SetSashInvisible(true);
        }
        break;
    }
    case kKindStaticBox:
        control = new wxStaticBox(parent, id, text.ToWxString(), position, size,
                                  translateStyle(StyleClass::kWindow, style), "groupBox");
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) applyRightToLeftLayout(control);
        break;
    case kKindWindow:
        control = new ChildWindow(parent, controlData, application, position, width, height,
                                  translateStyle(StyleClass::kWindow, style));
        control->SetId(id);
        applyExtendedStyle(control, exStyle);
        break;
    case kKindStaticText:
        if (plainText) {
            control = createStandardText(parent, id, text, position, size, style);
            if (parentBackground.IsOk()) control->SetBackgroundColour(parentBackground);
        } else {
            control = createTextWindow(parent, id, position, size, style);
        }
        applyExtendedStyle(control, exStyle);
        if (rtlLayout) applyRightToLeftLayout(control);
        if (!plainText) {
            setTextWindowFonts(control, defaultFaceName(), fixedFaceName());
            setTextWindowText(control, text);
        }
        break;
    default:
        return nullptr;  // no creatable kind: the name stays registered without a window
    }

    if (ownData) static_cast<wxEvtHandler*>(control)->SetClientObject(new OwnListData(std::move(ownData)));
    if (defaultFont) setFont(control, interfaceDefaultFont());
    if (rtl && kind != kKindWindow) {
        const wxRect bounds = control->GetRect();
        control->Move(mirroredX(parentClientWidth, bounds.GetWidth(), bounds.GetX()), bounds.GetY());
    }
    if (FocusHandler* handler = FocusHandler::Create()) handler->Attach(control);
    WindowRegistry::SetWindow(id, control);
    return control;
}

void WindowTemplate::CreateAll(std::vector<wxWindow*>& windows, wxWindow* parent, GuiApplication* application) const {
    windows.assign(size(), nullptr);
    for (std::size_t i = 0; i < size(); ++i) windows[i] = (*this)[i].Create(parent, application);
}
