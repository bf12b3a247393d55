#pragma once
// What a text or a list shows, line by line, read from the control: the tests of the controls
// and of the wizard's pages look at whether a line is cut at the edge of a text's room and
// where a focus frame stands.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/html/htmlcell.h>
#include <wx/textctrl.h>

#include "gui/ListBox.h"
#include "gui/StandardText.h"
#include "gui/TextWindow.h"

namespace guitest {

// The lines a text control shows, each as its top and its bottom in the control as it stands
// scrolled: the laid-out words of a page, the lines of a plain text (as tall as its characters).
inline std::vector<std::pair<int, int>> shownLines(wxWindow* text) {
    std::vector<std::pair<int, int>> lines;
    if (auto* html = dynamic_cast<TextWindow*>(text)) {
        int unit = 0;
        html->GetScrollPixelsPerUnit(nullptr, &unit);
        const int scrolled = html->GetViewStart().y * unit;
        std::function<void(const wxHtmlCell*)> walk = [&](const wxHtmlCell* cell) {
            for (; cell; cell = cell->GetNext()) {
                if (const wxHtmlCell* inner = cell->GetFirstChild()) {
                    walk(inner);
                } else if (cell->GetWidth() > 0 && cell->GetHeight() > 0) {
                    const int top = cell->GetAbsPos().y - scrolled;
                    lines.emplace_back(top, top + cell->GetHeight());
                }
            }
        };
        walk(html->GetInternalRepresentation());
    } else if (auto* plain = dynamic_cast<wxTextCtrl*>(text)) {
        std::set<int> tops;
        for (long at = 0; at <= plain->GetLastPosition(); ++at) {
            const wxPoint place = plain->PositionToCoords(at);
            if (place != wxDefaultPosition) tops.insert(place.y);
        }
        for (const int top : tops) lines.emplace_back(top, top + plain->GetCharHeight());
    }
    return lines;
}

// The part of a page or plain text its text shows in, and where its last drawing framed it for
// the keyboard; empty for any other window.
inline wxRect textRect(wxWindow* text) {
    if (auto* html = dynamic_cast<TextWindow*>(text)) return html->TextRect();
    if (auto* plain = dynamic_cast<StandardText*>(text)) return plain->TextRect();
    return wxRect();
}
inline wxRect drawnFocusFrame(wxWindow* text) {
    if (auto* html = dynamic_cast<TextWindow*>(text)) return html->DrawnFocusFrame();
    if (auto* plain = dynamic_cast<StandardText*>(text)) return plain->DrawnFocusFrame();
    return wxRect();
}

// The lines the text shows cut by the top or bottom edge of its text's room, each as "top to
// bottom against the room's top to bottom"; none where it shows whole lines.
inline std::vector<std::string> linesCut(wxWindow* text) {
    const wxRect room = textRect(text);
    const int end = room.GetBottom() + 1;
    std::set<std::string> cut;  // a line of a page is its words
    for (const auto& [top, bottom] : shownLines(text)) {
        if ((top < end && bottom > end) || (top < room.y && bottom > room.y))
            cut.insert(std::to_string(top) + " to " + std::to_string(bottom) + " against " + std::to_string(room.y) +
                       " to " + std::to_string(end));
    }
    return std::vector<std::string>(cut.begin(), cut.end());
}

// Whether the text's lines fill its text's room to the room's end: a line ends there, or the
// next begins there (after a blank line, which a page lays out as no word).
inline bool linesFillTheirRoom(wxWindow* text) {
    const int end = textRect(text).GetBottom() + 1;
    for (const auto& [top, bottom] : shownLines(text))
        if (bottom == end || top == end) return true;
    return false;
}

// The height of a list's rows, and whether its rows' area holds whole rows (at least one).
inline int rowHeight(ListBox& list) {
    wxRect row;
    return list.wxListCtrl::GetItemCount() > 0 && list.GetItemRect(0, row) ? row.height : 0;
}
inline bool showsWholeRows(ListBox& list) {
    const int shown = list.RowsWindow()->GetClientSize().y;
    return rowHeight(list) > 0 && shown >= rowHeight(list) && shown % rowHeight(list) == 0;
}

}  // namespace guitest
