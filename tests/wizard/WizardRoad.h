#pragma once
// The wizard's main road as a person takes it, for the end-to-end test and the demo's walk:
// pages by name, the uninstall tree's items by their labels, a printer unchecked as the
// space bar does it, and the buttons clicked.

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <wx/eventfilter.h>
#include <wx/html/htmlcell.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "gui/CheckTree.h"
#include "gui/LeafControls.h"
#include "gui/WindowRegistry.h"

namespace road {

inline bool pageShown(const char* name) {
    wxWindow* page = WindowRegistry::GetWindowByName(name);
    return page && page->IsShownOnScreen();
}

inline void click(const char* button) { clickButton(WindowRegistry::GetWindowByName(button)); }

inline Tree* uninstallTree() { return dynamic_cast<Tree*>(WindowRegistry::GetWindowByName("UninstallTree")); }

// The first item below `parent`, depth first, whose label is `label`.
inline wxTreeItemId itemLabelled(Tree& tree, const wxTreeItemId& parent, const std::string& label) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
         item = tree.GetNextChild(parent, cookie)) {
        if (tree.GetItemText(item).utf8_string() == label) return item;
        const wxTreeItemId below = itemLabelled(tree, item, label);
        if (below.IsOk()) return below;
    }
    return wxTreeItemId();
}

inline void sendKey(wxWindow& window, wxEventType type, int keyCode) {
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.SetEventObject(&window);
    event.SetId(window.GetId());
    window.GetEventHandler()->ProcessEvent(event);
}

// The text of the finish page's title shown: the one for a whole removal or the one for a
// removal in part; empty when neither or both show.
inline std::string shownTitle() {
    std::string shown;
    int count = 0;
    for (const char* name : {"DoneTitle", "DonePartlyTitle"}) {
        auto* title = dynamic_cast<wxHtmlWindow*>(WindowRegistry::GetWindowByName(name));
        if (title && title->IsShown()) {
            shown = title->ToText().utf8_string();
            ++count;
        }
    }
    return count == 1 ? shown : std::string();
}

// The user's toggle: the item selected, then the space bar.
inline bool toggle(Tree& tree, const std::string& label) {
    const wxTreeItemId item = itemLabelled(tree, tree.GetRootItem(), label);
    if (!item.IsOk()) return false;
    tree.SetFocus();
    tree.SelectItem(item);
    tree.SetFocusedItem(item);
    sendKey(tree, wxEVT_KEY_DOWN, WXK_SPACE);
    sendKey(tree, wxEVT_KEY_UP, WXK_SPACE);
    return true;
}

// "label|state|on or off" for every item, depth first, indented by two blanks per level.
inline void describe(Tree& tree, const wxTreeItemId& parent, std::vector<std::string>& out, int depth = 0) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(parent, cookie); item.IsOk();
         item = tree.GetNextChild(parent, cookie)) {
        out.push_back(std::string(2 * depth, ' ') + tree.GetItemText(item).utf8_string() + "|" +
                      std::to_string(tree.GetCheckState(item)) + "|" + (tree.IsItemDisabled(item) ? "off" : "on"));
        describe(tree, item, out, depth + 1);
    }
}

inline std::vector<std::string> describe(Tree& tree) {
    std::vector<std::string> out;
    describe(tree, tree.GetRootItem(), out);
    return out;
}

// Calls fn(cell) for the cells that hold no others (words, images, blanks) of a laid-out page,
// in the page's order.
template <typename Fn>
void forEachTerminal(const wxHtmlCell* cell, Fn fn) {
    for (; cell; cell = cell->GetNext()) {
        if (const wxHtmlCell* first = cell->GetFirstChild())
            forEachTerminal(first, fn);
        else
            fn(*cell);
    }
}

// How many lines a plain text control's value takes at the given width, wrapped between words
// as the control wraps it (a word wider than the line takes lines of its own). Measured here
// rather than asked of the control, which lays its lines out again only some time after its
// page shows or its value changes.
inline int wrappedLines(const wxTextCtrl& plain, int width) {
    int lines = 0;
    const wxArrayString paragraphs = wxSplit(plain.GetValue(), '\n', '\0');
    for (const wxString& paragraph : paragraphs) {
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString longer = line.empty() ? word : line + " " + word;
            if (line.empty() || plain.GetTextExtent(longer).x <= width) {
                line = longer;
                continue;
            }
            lines += (plain.GetTextExtent(line).x + width - 1) / std::max(width, 1);
            line = word;
        }
        lines += std::max(1, (plain.GetTextExtent(line).x + width - 1) / std::max(width, 1));
    }
    return std::max(lines, 1);
}

// The texts below `top` (the pages' texts, the buttons' captions, the labels of check boxes
// and radio buttons), shown or not (a plain text control only when shown), whose laid-out
// lines reach past their control's client area, so that a line or part of one is cut off:
// "name: lines to X,Y in W x H" each, named by the registered window or, for a caption or
// label, by its control. A text is an HTML window, or in some languages a plain multi-line
// text control.
inline void textsCutOff(wxWindow* parent, std::vector<std::string>& out) {
    for (wxWindow* child : parent->GetChildren()) {
        int right = 0, bottom = 0;
        bool text = false;
        if (auto* html = dynamic_cast<wxHtmlWindow*>(child)) {
            if (const wxHtmlContainerCell* page = html->GetInternalRepresentation()) {
                text = true;
                forEachTerminal(page->GetFirstChild(), [&](const wxHtmlCell& cell) {
                    if (cell.GetWidth() <= 0 || cell.GetHeight() <= 0) return;
                    const wxPoint at = cell.GetAbsPos(page);
                    right = std::max(right, at.x + cell.GetWidth());
                    bottom = std::max(bottom, at.y + cell.GetHeight());
                });
            }
        } else if (auto* plain = dynamic_cast<wxTextCtrl*>(child);
                   plain && plain->IsMultiLine() && plain->IsShownOnScreen()) {
            text = true;
            right = 0;
            bottom = wrappedLines(*plain, child->GetClientSize().x) * plain->GetCharHeight();
        }
        const wxSize room = child->GetClientSize();
        if (text && (right > room.x || bottom > room.y)) {
            std::string name = WindowRegistry::GetName(child->GetId());
            if (name.empty()) name = WindowRegistry::GetName(parent->GetId()) + " caption";
            out.push_back(name + ": lines to " + std::to_string(right) + "," + std::to_string(bottom) + " in " +
                          std::to_string(room.x) + " x " + std::to_string(room.y));
        }
        textsCutOff(child, out);
    }
}

inline std::vector<std::string> textsCutOff(wxWindow* top) {
    std::vector<std::string> out;
    textsCutOff(top, out);
    return out;
}

// The words of a text as they read, one blank between them: an HTML window's in the order they
// were laid out (the pieces of a word split by a tag, as an underlined access key, touch each
// other on their line and stay one word), or a text control's value; without the marks and
// joins that keep a mirrored line in its order.
inline std::string shownWords(wxWindow* window) {
    wxString text;
    if (auto* plain = dynamic_cast<wxTextCtrl*>(window)) {
        text = plain->GetValue();
    } else if (auto* html = dynamic_cast<wxHtmlWindow*>(window); html && html->GetInternalRepresentation()) {
        const wxHtmlContainerCell* page = html->GetInternalRepresentation();
        wxRect before;
        forEachTerminal(page->GetFirstChild(), [&](const wxHtmlCell& cell) {
            const wxString words = const_cast<wxHtmlCell&>(cell).ConvertToText(nullptr);
            if (words.empty()) return;
            const wxRect here(cell.GetAbsPos(page), wxSize(cell.GetWidth(), cell.GetHeight()));
            const bool touching =
                here.y == before.y && (here.x == before.GetRight() + 1 || here.GetRight() + 1 == before.x);
            if (!text.empty() && !touching) text += ' ';
            text += words;
            before = here;
        });
    }
    text.Replace(wxString(wxUniChar(0x200F)), "");
    text.Replace(wxString(wxUniChar(0xA0)), " ");
    while (text.Replace("  ", " ")) {
    }
    return text.Trim().Trim(false).utf8_string();
}

// The words of the named text as shownWords reads them, a plain text's lines and paragraphs
// joined by a blank; empty when it is not shown.
inline std::string shownText(const char* name) {
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (!window || !window->IsShown()) return {};
    std::string text;
    for (const char c : shownWords(window)) {
        const char blank = c == '\n' ? ' ' : c;
        if (blank != ' ' || text.empty() || text.back() != ' ') text += blank;
    }
    return text;
}

// The text the engine's status control shows: an HTML text's words, or a text control's value.
inline std::string statusText() {
    wxWindow* status = WindowRegistry::GetWindowByName("StatusText");
    if (auto* html = dynamic_cast<wxHtmlWindow*>(status)) return html->ToText().utf8_string();
    if (auto* text = dynamic_cast<wxTextCtrl*>(status)) return text->GetValue().utf8_string();
    return {};
}

// Calls back with every text the engine's status control is given while the progress page
// shows. The channel hands each record to the GUI thread as a queued call, and an HTML text
// raises no event when its page changes, so the watch runs each queued call itself and looks
// at the text right after it: each text is seen as it is shown, in order, once.
class StatusWatch : public wxEventFilter {
public:
    explicit StatusWatch(std::function<void(const std::string&)> seen) : seen_(std::move(seen)) {
        wxEvtHandler::AddFilter(this);
    }
    ~StatusWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_ASYNC_METHOD_CALL) return Event_Skip;
        const bool watching = pageShown("Progress");
        // What the page shows before the first record: its own caption, no status.
        if (watching && !started_) {
            last_ = statusText();
            started_ = true;
        }
        static_cast<wxAsyncMethodCallEvent&>(event).Execute();
        if (watching && pageShown("Progress")) {
            const std::string now = statusText();
            // Taken before the call back, which may pump events and so come back here.
            const bool changed = now != last_;
            last_ = now;
            if (changed) seen_(now);
        }
        return Event_Processed;
    }

private:
    std::function<void(const std::string&)> seen_;
    bool started_ = false;
    std::string last_;
};

}  // namespace road
