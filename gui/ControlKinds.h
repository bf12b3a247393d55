#pragma once
// The control kinds of the window templates, one row each: the kind's number, the element
// (and, for the browse buttons, the TYPE) that describes it, the style its control has when
// the item gives none, how its description is read and how its control is made.
// GuiElement::ParseElement and TemplateItem::Create look a row up and do the rest, which
// every kind shares. A new kind is a number in ControlKind, an element name in GuiNames.h
// and a row here, with a reader (GuiElement.h) and a maker (ControlFactory.h) of its own
// where none of the others serves.

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/CStdStr.h"

struct KindReading;
struct KindMaking;
class wxWindow;

struct ControlKindRow {
    int kind;
    std::string_view element;  // compared ignoring case
    // The TYPE that picks this row among those of its element (compared ignoring case); null:
    // the row for any other TYPE or none.
    const char* type;
    std::int32_t defaultStyle;  // a template style value (itemStyle names the kinds that differ)
    // Fills the item and makes its description from the element; false when the element is
    // refused before its settings are read.
    bool (*read)(KindReading& reading);
    // The item's control; null when its description cannot make one.
    wxWindow* (*make)(KindMaking& making);
};

// The rows in the order of their kind numbers.
std::span<const ControlKindRow> controlKinds();
// The row of a kind number; null for none (kKindNone, kKindUnused, or out of range).
const ControlKindRow* findControlKind(int kind);
// The row of an element by its name and its TYPE attribute (null when it has none); null
// when the element is no control element.
const ControlKindRow* findControlKind(const CStdString& element, const CStdString* type);
