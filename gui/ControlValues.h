#pragma once
// Operations scripts use to change and read controls by their registered names. Each finds
// the control in the window registry and acts by its class; a name without a window, or a
// window of a class the operation does not handle, does nothing (or gives 0). What they
// store goes into the registry under the control's id.

#include <vector>

#include "foundation/CStdStr.h"

// Sets the control's value: a combo box or list control selects the entry with that text, a
// check box or radio button takes "true"/"false" ("1"/"0") as its state and any other text
// as its label, text controls and boxes show the value resolved, the language list selects
// the code (else "en", else its first entry).
void setControlValue(const CStdString& name, const CStdString& value);
// Appends an item to a combo box's or list box's data and shows it (a list box redisplays its
// items when reuse is set, else fetches them again); a grid adds a row.
void addControlValue(const CStdString& name, const CStdString& value, bool reuse);
// Removes the list box's first row with exactly that text from its data and redisplays it.
void removeListItem(const CStdString& name, const CStdString& text, bool reuse);
// Empties a combo box or list box and its data.
void clearControl(const CStdString& name);
// Limits an edit box to the length, read as a decimal number; nothing when it is not above 0.
void setEditMaxLength(const CStdString& name, const CStdString& length);

// The item count of a combo box, list control or tree, or the length of a text control's
// first line; 0 for any other window and for a name that no window has.
int getControlSize(const CStdString& name);

class PathObject;

// Tries each folder in order as the path's folder (the file name kept); true at the first
// where the file exists, leaving that folder in the path. Otherwise the path holds the last
// folder tried.
bool findFileInFolders(PathObject& path, const std::vector<CStdString>& folders);
// Appends every line of the text file (ANSI or UTF-16LE), each followed by "\n", to the
// text; false when the file is missing or cannot be read.
bool appendTextFile(const PathObject& path, CStdString& text);
