#pragma once
// The control factory: the style each kind's control is created with and, for the control
// kinds' table (ControlKinds.cpp), the makers of the kinds' controls, beside
// TemplateItem::Create which runs them.

#include <cstdint>

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "foundation/CStdStr.h"

class ControlData;
class GuiApplication;
class TemplateItem;
class wxWindow;

inline constexpr std::int32_t kStyleTabTraversal = 0x80000;
inline constexpr std::int32_t kStyleNoBorder = 0x200000;

// The style a kind gets when its item gives none (-1).
std::int32_t kindDefaultStyle(int kind);
// The style the factory creates the item's control with: the item's, the kind's default for
// -1, or the kind's fixed style (check box, grid); a page always tabs through its controls,
// and a plain static text always keeps its read-only multi-line bits.
std::int32_t itemStyle(int kind, std::int32_t style, bool plainText);
// Whether a static text becomes the plain text control rather than the HTML text: in the
// Chinese, Japanese, Korean and right-to-left languages, unless its description forces HTML.
bool staticTextIsPlain(const ControlData* description, const CStdString& language);
// A vertical splitter's sash counts from the right in a right-to-left interface.
int splitterSashPosition(bool rightToLeft, int sash, int mode, int width);
// The language key of a browse button's dialog title.
const char* browseTitleKey(int kind);

// What a kind's maker works with while Create makes an item's control.
struct KindMaking {
    const TemplateItem& item;
    wxWindow* parent;
    GuiApplication* application;
    int id;                      // the item's name registered
    bool rtl;                    // the interface language reads right to left
    bool rtlLayout;              // and the item gives no extended style that says otherwise
    wxColour parentText;         // the parent's colours (invalid without a parent)
    wxColour parentBackground;
    int parentClientWidth;
    CStdString text;          // the description's text
    wxPoint position;
    wxSize size;
    bool plainText;              // a static text shown as plain text
    std::int32_t style;          // itemStyle
    bool ownFonts = false;       // set by a maker that gave the control its fonts itself
};

// The makers of the control kinds' table: each creates the control of an item of its kinds
// with its extended style and reading order.
wxWindow* makeAviWindow(KindMaking& making);
wxWindow* makeButton(KindMaking& making);
wxWindow* makeBrowseButton(KindMaking& making);
wxWindow* makeCheckBox(KindMaking& making);
wxWindow* makeRadioButton(KindMaking& making);
wxWindow* makeComboBox(KindMaking& making);
wxWindow* makeIPAddressBox(KindMaking& making);
wxWindow* makeEditBox(KindMaking& making);
wxWindow* makeGauge(KindMaking& making);
wxWindow* makeGrid(KindMaking& making);
wxWindow* makeImageListBox(KindMaking& making);
wxWindow* makeListBox(KindMaking& making);
wxWindow* makeMenu(KindMaking& making);
wxWindow* makeTree(KindMaking& making);
wxWindow* makeSplitter(KindMaking& making);  // null without a splitter's description
wxWindow* makeStaticBox(KindMaking& making);
wxWindow* makeChildWindow(KindMaking& making);
wxWindow* makeStaticText(KindMaking& making);
