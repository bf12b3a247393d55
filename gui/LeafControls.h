#pragma once
// The one place where the control factory names the classes it creates for the leaf
// controls: the image button and the browse buttons, the HTML and plain texts, the edit box,
// the splitter, and the controls of the lists, trees and boxes. Where the program's own class
// is not built yet, the toolkit's nearest control stands in for it behind the same function,
// so bringing the class in changes one line here.

#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>

#include "foundation/CStdStr.h"
#include "gui/Fonts.h"  // the interface fonts and the face names the texts and buttons use

class ControlData;
class wxWindow;

// Buttons. The browse kinds are the template kinds 5, 6, 9 and 16.
wxWindow* createButton(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                       const wxSize& size, std::int32_t style);
wxWindow* createBrowseButton(int kind, wxWindow* parent, int id, ControlData* description,
                             const CStdString& title, const wxPoint& position, const wxSize& size,
                             std::int32_t style);
// The window that shows a button's caption (extended styles and the reading order go there).
wxWindow* buttonLabel(wxWindow* button);
void setButtonFonts(wxWindow* button, const CStdString& face, const CStdString& fixedFace);
bool isButton(const wxWindow* window);
// The button's click as its own click would raise it: a button event with its id, handed to
// its parent at once. Nothing for a window that is no button.
void clickButton(wxWindow* button);
// Whether the captions of a button's description stand whole in a button of that size at the
// text's present size; true for a description that is no button's.
bool buttonCaptionsFit(const ControlData* description, const wxSize& size);
// The default button shows its default look unless the focused window is a button beside it.
void showDefaultLookFor(const wxWindow* focused);

// Texts.
wxWindow* createTextWindow(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                           std::int32_t style);
void setTextWindowFonts(wxWindow* textWindow, const CStdString& face, const CStdString& fixedFace);
void setTextWindowText(wxWindow* textWindow, const CStdString& text);
wxWindow* createStandardText(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                             const wxSize& size, std::int32_t style);
wxWindow* createEditBox(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                        const wxSize& size, std::int32_t style, const CStdString& mask, int maxLength);
bool isEditBox(const wxWindow* window);
// The edit box's text as the program reads it, and whether it keeps an IP address.
CStdString editBoxText(const wxWindow* editBox);
bool editBoxIsIpAddress(const wxWindow* editBox);

// Whether the control holds what its page asks of the user: items of a tree, a choice among
// radio buttons, languages or a combo box's items, a value to type. A text or list shows
// something; a check box is an option that may stay as it is.
bool asksSomething(const wxWindow* control);

// The splitter and its sash.
wxWindow* createSplitter(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, std::int32_t style);

// Controls of the lists, trees, boxes and players.
wxWindow* createAviWindow(wxWindow* parent, ControlData* description, const wxPoint& position, const wxSize& size,
                          std::int32_t style);
wxWindow* createCheckBox(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                         const wxSize& size, std::int32_t style);
wxWindow* createRadioButton(wxWindow* parent, int id, const CStdString& text, const wxPoint& position,
                            const wxSize& size, std::int32_t style);
// The window of a check box or radio button that shows its text, and its faces.
wxWindow* choiceLabel(wxWindow* control);
void setChoiceFonts(wxWindow* control, const CStdString& face, const CStdString& fixedFace);
bool isCheckBox(const wxWindow* window);
// Whether a check box or radio button is on (false for any other window).
bool choiceIsChecked(const wxWindow* window);
// The registry ids of the radio group of the button with that id, in order: down from it to
// the button that starts the group (or the last radio button met), then up to the next
// group or the first window that is no radio button. Empty when the id is no radio button.
std::vector<int> radioGroupIds(int id);
wxWindow* createComboBox(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                         const wxSize& size, std::int32_t style);
wxWindow* createIPAddressBox(wxWindow* parent, int id, const wxPoint& position, bool subnet);
bool isIPAddressBox(const wxWindow* window);
// The box's four fields joined by "."; empty for any other window.
CStdString ipAddressBoxText(wxWindow* box);
// The windows that lie over the box (its fields, dots and spacers, siblings of the box).
std::vector<wxWindow*> ipAddressBoxParts(const wxWindow* box);
wxWindow* createGrid(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                     const wxSize& size, std::int32_t style);
wxWindow* createImageListBox(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                             std::int32_t style);
bool isBitmapListBox(const wxWindow* window);
// The language code of the image list's selected row; empty for any other window.
CStdString bitmapListSelection(const wxWindow* window);
wxWindow* createListBox(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                        const wxSize& size, std::int32_t style);
bool isDropdownMenu(const wxWindow* window);
// Shows the list's columns in reverse order (a right-to-left interface).
void setListRightToLeft(wxWindow* list);
wxWindow* createMenu(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                     const wxSize& size, std::int32_t style);
wxWindow* createTree(wxWindow* parent, int id, ControlData* description, const wxPoint& position,
                     const wxSize& size, std::int32_t style);

// The splitter's logical first pane (with the fallback to its only window when it has no
// other) and its logical second pane.
wxWindow* splitterLeftPane(wxWindow* splitter, bool fallback);
wxWindow* splitterRightPane(wxWindow* splitter);
bool isSplitter(const wxWindow* window);
