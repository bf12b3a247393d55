#pragma once
// Window templates: one TemplateItem per control or sub-window of a window element of the
// window description, in document order, kept by the application under the window's ID
// (upper-cased) for the whole run. Items are values; copies share the description, which
// the application owns.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/CStdStr.h"

class ControlData;
class GuiApplication;
class wxWindow;

// The kind of an item, from the element name (and a button's TYPE); its row in the control
// kinds' table (ControlKinds.cpp) says how it is read and made.
enum ControlKind : int {
    kKindNone = 0,
    kKindAviWindow = 1,
    kKindButton = 2,
    kKindCheckBox = 3,
    kKindComboBox = 4,
    kKindComputerBrowse = 5,
    kKindDirBrowse = 6,
    kKindIPAddressBox = 7,
    kKindEditBox = 8,
    kKindFileBrowse = 9,
    kKindGauge = 10,
    kKindGrid = 11,
    kKindImageListBox = 12,
    kKindListBox = 13,
    kKindUnused = 14,
    kKindMenu = 15,
    kKindPrinterBrowse = 16,
    kKindRadioButton = 17,
    kKindSplitter = 18,
    kKindStaticBox = 19,
    kKindWindow = 20,
    kKindStaticText = 21,
    kKindTree = 22,
};

class TemplateItem {
public:
    void SetName(const CStdString& name) {
        if (name != this->name) this->name = name;
    }
    void SetMask(const CStdString& mask) {
        if (mask != this->mask) this->mask = mask;
    }

    // The control factory: registers the item's name, creates the control of its kind with
    // the item's geometry, style and description, adapts it to a right-to-left interface,
    // gives it the interface font and the focus handling, and stores it in the registry.
    // Null for an item without kind or name (nothing registered) and for an item of no
    // creatable kind (its name stays registered without a window).
    wxWindow* Create(wxWindow* parent, GuiApplication* application) const;

    int kind = kKindNone;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::int32_t style = -1;  // -1: the kind's own default
    std::int32_t exStyle = 0;
    CStdString name;
    ControlData* controlData = nullptr;  // owned by the application
    CStdString mask;
};

class WindowTemplate : public std::vector<TemplateItem> {
public:
    // The first item of that name, ignoring case; null when none.
    TemplateItem* FindItem(const CStdString& name);
    // One window per item, in template order, null where an item made none.
    void CreateAll(std::vector<wxWindow*>& windows, wxWindow* parent, GuiApplication* application) const;
};

// Templates by upper-cased name.
using TemplateMap = std::map<CStdString, std::unique_ptr<WindowTemplate>>;

// Stores the geometry in the item; a position or size other than (-1, -1) is scaled to the
// screen (getDpiScale) and truncated.
void scaleGeometry(TemplateItem& item, const std::array<int, 2>& position, const std::array<int, 2>& size);
