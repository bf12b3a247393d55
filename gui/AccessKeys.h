#pragma once
// Access keys as the system's labels mark them: "&" before the key's character, "&&" for an
// ampersand. A button's caption or a check box's label is an HTML text, so an "&" that starts
// an entity ("&lt;", "&#8207;") is the entity's and marks nothing.
//
// Alt with the key acts on the control whose label marks it (FrameWindow): a button is
// clicked, a check box takes the keyboard and changes, a radio button takes the keyboard and
// the choice.

#include <wx/string.h>

#include "foundation/CStdStr.h"

class wxWindow;

// The character marked as the text's access key, 0 when none is.
wxUniChar markedAccessKey(const wxString& text);
// The character a key press gives, upper case where the character has cases.
wxUniChar foldedKey(wxUniChar c);
// Whether a character can be an access key that is found by itself: a letter or digit.
bool canBeAccessKey(wxUniChar c);
// The text as an HTML label shows it: the marked character underlined, "&&" an ampersand.
CStdString accessKeyMarkup(const CStdString& text);

// The button, check box or radio button below `top`, shown and enabled, whose label marks
// the key (folded); null when none does.
wxWindow* accessKeyControl(wxWindow* top, wxUniChar key);
// Acts on that control as its access key does; false when there is none.
bool pressAccessKey(wxWindow* top, wxUniChar key);
