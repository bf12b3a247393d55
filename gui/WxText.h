#pragma once
// The toolkit's text back into the program's: the bytes of the interface language's code
// page, as CStdStr::ToWxString reads them. A character the code page lacks becomes what the
// code page's conversion makes of it.

#include <wx/string.h>

#include "foundation/CStdStr.h"

CStdString FromWxString(const wxString& text);
