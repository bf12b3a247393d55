#include "gui/ListBox.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

#include "gui/BoxData.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiEvents.h"
#include "gui/MachineImage.h"
#include "gui/PageScript.h"
#include "gui/Toolkit.h"
#include "gui/WindowLayout.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr int kImageWidth = 12;
constexpr int kImageHeight = 16;

// The state names of the four check images, by image index.
constexpr const char* kStateNames[4] = {"Off", "On", "DisableOff", "DisableOn"};

// A white image of the check images' size, for a state whose file does not load: the
// images keep their indexes.
wxBitmap blankImage() {
    wxImage image(kImageWidth, kImageHeight);
    image.SetRGB(wxRect(0, 0, kImageWidth, kImageHeight), 255, 255, 255);
    return wxBitmap(image);
}

wxBitmap checkImage(const CStdString& file) {
    wxImage image;
    if (file.empty() || !loadMachineImage(file, image, wxBITMAP_TYPE_BMP) || !image.IsOk()) return blankImage();
    if (image.GetWidth() != kImageWidth || image.GetHeight() != kImageHeight)
        image.Rescale(kImageWidth, kImageHeight);
    return wxBitmap(image);
}

CStdString resolveField(const CStdString& field) {
    CStdString resolved(field);
    if (PageScript* script = getPageScript()) script->resolveString(field, resolved);
    return resolved;
}

}  // namespace

ListBox::ListBox(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                 const wxSize& size, long style, const wxValidator& validator)
    : WholeLines<wxListCtrl>(parent, id, position, size, style, validator, "wxListCtrl"),
      images_(kImageWidth, kImageHeight, true, 1) {
    Bind(kEvtDataFinished, &ListBox::OnDataFinished, this);
    Bind(wxEVT_CHAR, &ListBox::OnChar, this);
    wxWindow* rows = RowsWindow();
    rows->Bind(wxEVT_LEFT_DOWN, &ListBox::OnMouse, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &ListBox::OnMouse, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &ListBox::OnMouse, this);
    rows->Bind(wxEVT_RIGHT_DCLICK, &ListBox::OnMouse, this);
    // A list that holds more than it shows says so, and shows whole rows also once a scroll bar
    // across took room from them.
    Toolkit::keepScrollBarsBeside(this);
    takeRoom();
    rows->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { fitToLines(); });
    });
    SetData(description);
}

ListBox::~ListBox() {
    // The worker queues its event on this window: it ends before the window does.
    fill_.Join(false);
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

int ListBox::linesHeight(int room) {
    wxRect row;
    if (!InReportView() || wxListCtrl::GetItemCount() == 0 || !GetItemRect(0, row)) return room;
    // Beside the rows: the heading (the list's other child), the border and a scroll bar across.
    int besideRows = GetSize().y - GetClientSize().y;
    wxWindow* rows = RowsWindow();
    for (wxWindow* child : GetChildren())
        if (child != rows) besideRows += child->GetSize().y;
    return wholeLinesHeight(room, besideRows, row.height);
}

wxWindow* ListBox::RowsWindow() {
    // The toolkit's list draws its rows in a child window of its own (the other child is
    // the header) and gives it the mouse; the child is known only by its address.
    const void* rows = m_mainWin;
    for (wxWindow* child : GetChildren()) {
        if (static_cast<const void*>(child) == rows) return child;
    }
    return this;
}

void ListBox::SetData(ControlData* description) {
    data_ = dynamic_cast<BoxData*>(description);
    ReloadData(false, false);
}

void ListBox::ReloadData(bool reuseItems, bool refill) {
    if (fill_.IsRunning()) return;
    if (!reuseItems) {
        if (!data_) return;
        if (data_->IsAsync()) {
            InsertColumn(0, data_->GetCaption().ToWxString(), wxLIST_FORMAT_LEFT, GetClientSize().GetWidth());
            if (fill_.Start(data_, this)) return;
            // A fill that cannot start in the background runs here.
        }
        data_->Fill();
        DisplayData();
        return;
    }
    if (data_ && refill) data_->Fill();
    DisplayData();
}

void ListBox::DisplayData() {
    DeleteAllItems();
    DeleteAllColumns();
    LoadItemImages();
    const std::vector<ColumnInfo> none;
    const std::vector<ColumnInfo>& columns = data_ ? data_->GetColumns() : none;
    int columnCount = 0;
    // Right to left the columns stand in the other order and their texts at the right.
    const wxListColumnFormat format = rightToLeft_ ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT;
    if (columns.empty()) {
        InsertColumn(0, wxEmptyString, format, GetClientSize().GetWidth());
        columnCount = 1;
    } else {
        columnCount = static_cast<int>(columns.size());
        for (int i = 0; i < columnCount; ++i) {
            const ColumnInfo& column = columns[static_cast<std::size_t>(rightToLeft_ ? columnCount - 1 - i : i)];
            // A width is the description's, as the control's size: on this screen's scale.
            InsertColumn(i, column.heading.ToWxString(), format,
                         column.width < 0 ? wxLIST_AUTOSIZE : toScreenPixels(column.width));
        }
    }
    const std::vector<CStdString> items = data_ ? data_->GetItems() : std::vector<CStdString>();
    const bool hasImages = GetImageList(wxIMAGE_LIST_SMALL) != nullptr;
    long row = 0;
    for (const CStdString& item : items) {
        const std::vector<CStdString> fields = splitItemFields(item);
        for (int column = 0; column < columnCount; ++column) {
            // Fields beyond the item's last show empty.
            const CStdString text =
                column < static_cast<int>(fields.size()) ? resolveField(fields[static_cast<std::size_t>(column)])
                                                         : CStdString();
            // Without check images the toolkit cannot draw an image index: such rows have none.
            if (column == 0) InsertItem(row, text.ToWxString(), hasImages ? 0 : -1);
            else SetItem(row, column, text.ToWxString());
        }
        ++row;
    }
    if (row > 0 && (row == 1 || !data_->GetSkipHighlight())) {
        SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        WindowRegistry::SetValue(GetId(), CStdString(GetItemText(0).ToStdString()));
    }
    loaded_ = true;
    fitToLines();
}

void ListBox::LoadItemImages() {
    const std::vector<ItemImageInfo> none;
    const std::vector<ItemImageInfo>& definitions = data_ ? data_->GetItemImages() : none;
    images_.RemoveAll();
    if (definitions.empty()) {
        SetImageList(nullptr, wxIMAGE_LIST_SMALL);
        return;
    }
    CStdString files[4];
    for (const ItemImageInfo& image : definitions) {
        for (int index = 0; index < 4; ++index) {
            if (image.state.EqualsNoCase(kStateNames[index])) files[index] = image.file;
        }
    }
    wxLogNull quiet;  // a file that does not load shows blank, without a message box
    for (const CStdString& file : files) images_.Add(checkImage(file), *wxWHITE);
    SetImageList(&images_, wxIMAGE_LIST_SMALL);
}

int ListBox::GetDataColumnCount() const {
    return loaded_ && data_ ? static_cast<int>(data_->GetColumns().size()) : 0;
}

int ListBox::imageOf(long row) const {
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    if (row < 0 || row >= wxListCtrl::GetItemCount() || !GetItem(item)) return 0;
    return item.GetImage() < 0 ? 0 : item.GetImage();
}

bool ListBox::IsItemChecked(long row) const { return imageOf(row) == 1; }

bool ListBox::IsItemEnabled(long row) const {
    const int image = imageOf(row);
    return image == 0 || image == 1;
}

void ListBox::SetItemChecked(long row, bool checked) { SetItemCheckImage(row, checked, IsItemEnabled(row)); }

void ListBox::SetItemCheckImage(long row, bool checked, bool enabled) {
    // A list without check images keeps its rows without one.
    if (row < 0 || row >= wxListCtrl::GetItemCount() || !GetImageList(wxIMAGE_LIST_SMALL)) return;
    SetItemImage(row, (checked ? 1 : 0) + (enabled ? 0 : 2));
}

void ListBox::SetRightToLeft(bool rightToLeft) {
    if (rightToLeft_ == rightToLeft) return;
    rightToLeft_ = rightToLeft;
    if (loaded_ && !fill_.Exists()) DisplayData();
}

void ListBox::WaitForFill() {
    if (!fill_.Exists()) return;
    FinishFill();
}

void ListBox::OnMouse(wxMouseEvent& event) {
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row == wxNOT_FOUND) return;  // below the last row: consumed
    if (flags & wxLIST_HITTEST_ONITEMICON) {
        if (IsItemEnabled(row)) SetItemChecked(row, !IsItemChecked(row));
        return;
    }
    event.Skip();
}

void ListBox::OnChar(wxKeyEvent& event) {
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (event.GetKeyCode() == WXK_SPACE && row != -1) {
        if (IsItemEnabled(row)) SetItemChecked(row, !IsItemChecked(row));
        return;
    }
    event.Skip();
}

void ListBox::OnDataFinished(wxCommandEvent& event) {
    // Only the event of the fill that is still waiting to be shown counts; one that a value
    // operation has already shown (WaitForFill) is stale.
    if (!fill_.IsCurrent(event.GetInt())) return;
    FinishFill();
}

void ListBox::FinishFill() {
    fill_.Join();
    DisplayData();
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->QueueEvent(new wxCommandEvent(kEvtDataFinished, GetId()));
}
