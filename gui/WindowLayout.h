#pragma once
// Small window operations of the control factory and the windows: the native extended
// styles a template names, and the right-to-left layout of a control.

#include <algorithm>
#include <cstdint>

#include <wx/gdicmn.h>

#include "foundation/CStdStr.h"

class wxWindow;

// The native extended-style bits the templates use.
inline constexpr std::int32_t kExStyleRight = 0x1000;
inline constexpr std::int32_t kExStyleRtlReading = 0x2000;
inline constexpr std::int32_t kExStyleLeftScrollBar = 0x4000;
inline constexpr std::int32_t kExStyleNoInheritLayout = 0x100000;
inline constexpr std::int32_t kExStyleLayoutRtl = 0x400000;

// Nothing for 0. The bits that ask for right-to-left layout or reading give the window the
// toolkit's right-to-left direction; the others have no counterpart here. The window is
// redrawn.
void applyExtendedStyle(wxWindow* window, std::int32_t exStyle);
// Lays the window out right to left and redraws it. Only for leaf controls: a container laid
// out right to left would mirror its children a second time.
void applyRightToLeftLayout(wxWindow* window);

// The interface language and whether it is written right to left.
CStdString interfaceLanguage();
bool isRightToLeftInterface();

// The height of a control that shows its text or rows in whole lines: what it holds besides
// its lines (margins, a heading, borders, a scroll bar across) and as many lines of that height
// as the room holds whole. The room itself where not one line fits or the line height is not
// known yet.
int wholeLinesHeight(int room, int besideLines, int lineHeight);

// The pixels a text that scrolls keeps clear along its top and bottom edges: its focus frame
// stands there, and no line is ever shown cut at its edge.
inline constexpr int kTextFrameRoom = 3;
// The part of a text control of that client size its text shows in: all of it, but for a text
// that scrolls, which keeps its top and bottom edges for the frame.
inline wxRect framedTextRect(const wxSize& client, bool scrolls) {
    if (!scrolls) return wxRect(client);
    return wxRect(0, kTextFrameRoom, client.x, std::max(0, client.y - 2 * kTextFrameRoom));
}

// The x at which a control of that width, at x in a parent of that client width, stands
// when the interface reads right to left.
inline int mirroredX(int parentClientWidth, int width, int x) { return parentClientWidth - width - x; }
