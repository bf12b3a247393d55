#pragma once
// The language page's list of language pictures: one row per language whose picture
// loaded, all rows as tall as the tallest picture. The user picks a row with the mouse or
// the Up and Down keys; every change of the selection is reported once to the page
// (ImageListChange), Return and a double click raise an event nothing handles.

#include <wx/scrolwin.h>

#include "foundation/CStdStr.h"

class ControlData;
class LangBitmapList;

class BitmapListBox : public wxScrolledWindow {
public:
    BitmapListBox(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position, long style,
                  const wxString& name = "bitmapListBox");

    // Selects the row, scrolls it into view and reports the change; nothing for the
    // selected row or a row the list does not have.
    void Select(int index);
    int GetSelection() const { return selection_; }
    // The language code of the selected row; empty with none.
    CStdString GetStringSelection() const;
    int IndexOf(const CStdString& code) const;
    // The row at a point of the whole list (unscrolled), or -1.
    int HitTest(int x, int y) const;
    void EnsureVisible(int index);

    int GetCount() const;
    const LangBitmapList* GetPictures() const { return pictures_; }

private:
    int RowHeight() const;
    void RefreshRow(int index);
    void SelectAt(const wxPoint& position);
    void OnDraw(wxDC& dc) override;
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);

    const LangBitmapList* pictures_ = nullptr;
    int selection_ = -1;

    wxDECLARE_ABSTRACT_CLASS(BitmapListBox);
};
