#pragma once
// The pictures of the interface languages: one bitmap file per language code, shown by the
// bitmap list box as one-colour glyphs (a language's own name may need a script the
// system's fonts cannot show).

#include <vector>

#include <wx/image.h>

class wxDC;

#include "foundation/CStdStr.h"

class LangBitmapList {
public:
    LangBitmapList() = default;

    // Loads "<folder>\<code>.bmp" for each code in order; stops with false at the first
    // picture that does not load (the codes loaded before it stay).
    bool Load(const CStdString& folder, const std::vector<CStdString>& codes);
    // The index of the code (ignoring case) among the loaded ones, or -1.
    int IndexOf(const CStdString& code) const;
    CStdString GetName(int index) const;
    // Draws picture `index` as one row at y: its dark pixels (green 0) in the text colour
    // over the row's background, the selection's colours when selected. In a right-to-left
    // interface the picture stands at the right. True.
    bool Draw(int index, wxDC& dc, int x, int y, bool selected, bool focused) const;
    const wxImage& GetPicture(int index) const { return pictures_[static_cast<std::size_t>(index)]; }

    int GetCount() const { return static_cast<int>(names_.size()); }
    int GetWidest() const { return widest_; }
    int GetTallest() const { return tallest_; }
    CStdString GetFolder() const { return folder_; }

private:
    CStdString folder_;
    std::vector<CStdString> names_;
    std::vector<wxImage> pictures_;  // one place per requested code
    int widest_ = -1;
    int tallest_ = -1;
};
