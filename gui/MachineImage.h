#pragma once
// Image files of the machine (Windows paths) loaded with the toolkit, quietly: pictures of
// templates, buttons, lists and the test page.

#include <wx/image.h>

#include "foundation/CStdStr.h"

// Loads the image file at the path; false, with no message box, when the file is missing or
// not an image of that type.
bool loadMachineImage(const CStdString& path, wxImage& image, wxBitmapType type = wxBITMAP_TYPE_ANY);
