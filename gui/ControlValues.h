#pragma once
// Operations scripts use to read controls by their registered names.

#include "foundation/CStdStr.h"

// The item count of a combo box, list control or tree, or the length of a text control's
// first line; 0 for any other window and for a name that no window has.
int getControlSize(const CStdStr<char>& name);
