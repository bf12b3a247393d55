#pragma once
// The page's multi-column list: a report list whose columns and rows come from its BoxData,
// every row with one of four check images (off, on, disabled off, disabled on) that the user
// toggles with a click on the image or the space bar. An asynchronous data object fills on a
// worker thread while the list shows its caption as the only heading; when the rows are
// shown the list raises DataFinished on its page. A list of rows shows whole rows: of the height
// it is given it takes what its heading and whole rows fill, and a list that holds more rows
// than it shows has its scroll bar beside them at all times.

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "gui/BoxDataWaitThread.h"
#include "gui/WholeLines.h"

class BoxData;
class ControlData;

class ListBox : public WholeLines<wxListCtrl> {
public:
    ListBox(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position, const wxSize& size,
            long style, const wxValidator& validator = wxDefaultValidator);
    ~ListBox() override;

    // Takes the description as the list's data (none when it is no BoxData) and loads it.
    void SetData(ControlData* description);
    BoxData* GetData() const { return data_; }
    // reuseItems: show the data's items as they are (refill: recompute them first, on this
    // thread); otherwise a full load, in the background for an asynchronous data object.
    // Nothing happens while a background fill runs.
    void ReloadData(bool reuseItems, bool refill);
    void DisplayData();
    void LoadItemImages();

    // The rows shown are the list control's own item count (no row exists before the data
    // is shown). The data's column definitions count; 0 until the data has been shown once.
    // (The control's own column count stays the toolkit's: it counts the columns shown.)
    int GetDataColumnCount() const;
    bool IsItemChecked(long row) const;
    bool IsItemEnabled(long row) const;
    void SetItemChecked(long row, bool checked);
    void SetItemCheckImage(long row, bool checked, bool enabled);

    // Columns in reverse order (right-to-left interface); a loaded list shows them again.
    void SetRightToLeft(bool rightToLeft);
    bool IsRightToLeft() const { return rightToLeft_; }
    bool IsLoaded() const { return loaded_; }
    // Whether a background fill has not been shown yet.
    bool IsFilling() const { return fill_.Exists(); }
    // Waits for a running background fill and shows its rows at once, so that an operation
    // on the data never races with the worker; nothing when no fill runs.
    void WaitForFill();

    // The window that receives the list's mouse events (the rows' area).
    wxWindow* RowsWindow();

protected:
    // The heading and whole rows; the room while no row shows.
    int linesHeight(int room) override;

private:
    void OnMouse(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnDataFinished(wxCommandEvent& event);
    void FinishFill();
    int imageOf(long row) const;

    BoxData* data_ = nullptr;
    BoxDataFill fill_;
    bool loaded_ = false;
    wxImageList images_;
    bool rightToLeft_ = false;
};
