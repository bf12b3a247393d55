/*
 * Keeps one picture per language code and paints it as a list row in the system's colours. Load
 * fills the names and pictures in step, so an index found by IndexOf also serves GetName and Draw,
 * and it records the largest width and height as it goes. Draw relies on that width for the row's
 * background and for right-to-left placement, so Load has to come first.
 */
#include "gui/LangBitmapList.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "gui/MachineImage.h"

bool LangBitmapList::Load(const CStdString& folder, const std::vector<CStdString>& codes) {
    folder_ = folder;
    names_.clear();
    // Gets a place for every requested code at once, while the names grow with each success. If
    // the second of three codes fails, there are three places but one name, and GetCount gives 1.
    pictures_.assign(codes.size(), wxImage());
    widest_ = -1;
    tallest_ = -1;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The number of names so far is the place of the next picture, which keeps both lists on
        // the same index.
        wxImage& picture = pictures_[names_.size()];
        if (!loadMachineImage(folder + "\\" + codes[i] + ".bmp", picture, wxBITMAP_TYPE_BMP)) return false;
        widest_ = std::max(widest_, picture.GetWidth());
        tallest_ = std::max(tallest_, picture.GetHeight());
        names_.push_back(codes[i]);
    }
    return true;
}

int LangBitmapList::IndexOf(const CStdString& code) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].CompareNoCase(code) == 0) return static_cast<int>(i);
    }
    return -1;
}

CStdString LangBitmapList::GetName(int index) const {
    if (index < 0 || index >= GetCount()) return CStdString();
    return names_[static_cast<std::size_t>(index)];
}

bool LangBitmapList::Draw(int index, wxDC& dc, int x, int y, bool selected, bool focused) const {
    // An index out of range or a place whose picture did not load draws nothing and still reports
    // true.
    if (index < 0 || static_cast<std::size_t>(index) >= pictures_.size() || !pictures_[index].IsOk()) return true;
    const wxImage& picture = pictures_[static_cast<std::size_t>(index)];
    // A selected row without the focus keeps the normal text colour on a light grey, so the
    // highlight text colour is used just with the highlight background.
    const wxColour ink = wxSystemSettings::GetColour(selected && focused ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                         : wxSYS_COLOUR_WINDOWTEXT);
    const wxColour background = wxSystemSettings::GetColour(!selected ? wxSYS_COLOUR_WINDOW
                                                            : focused ? wxSYS_COLOUR_HIGHLIGHT
                                                                      : wxSYS_COLOUR_3DLIGHT);
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    if (IsRightToLeftLanguage(NlsFile::GetLanguage())) {
        // Replaces the caller's x. With a widest picture of 100, one of 60 starts at 40 and moves
        // back to 20; one of 85 starts at 15 and stays there, as taking off 20 would push it past
        // the left edge.
        x = widest_ - width;
        if (x > 19) x -= 20;
    }
    dc.SetBrush(wxBrush(background));
    dc.SetPen(*wxTRANSPARENT_PEN);  // a drawn edge would be smoothed into the pixels beside it
    // Filled from 0 over the widest picture's width, so rows with narrow and wide pictures get
    // backgrounds of equal width.
    dc.DrawRectangle(0, y, widest_, height);

    // The ink as one picture of the ink colour, transparent where the picture is not dark.
    wxImage glyph(width, height);
    // The image needs its alpha channel before SetAlpha can write to it.
    glyph.InitAlpha();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            glyph.SetRGB(column, row, ink.Red(), ink.Green(), ink.Blue());
            // Exactly 0 in the green channel counts as ink; a green of 1 is already transparent.
            // Red and blue are not looked at.
            glyph.SetAlpha(column, row, picture.GetGreen(column, row) == 0 ? wxIMAGE_ALPHA_OPAQUE
                                                                           : wxIMAGE_ALPHA_TRANSPARENT);
        }
    }
    dc.DrawBitmap(wxBitmap(glyph), x, y, true);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    return true;
}
