/*
 * A grid filled from row texts, where ";" separates cells and "|" separates the choices of one
 * cell. Plain cells are read-only; choice cells get a renderer that paints a drop-down button and
 * an editor that offers the list. A click travels from OnCellLeftClick through the editor's client
 * data to BeginEdit, which opens the list, and EndEdit passes a changed choice on to the table.
 * BuildGrid has to run before rows are added or read, since it creates the table they live in.
 */
#include "gui/GridControl.h"

#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/BoxData.h"
#include "gui/WxText.h"

namespace {

constexpr int kChoiceRowHeight = 20;
constexpr int kColumnLabelHeight = 25;

wxPen solidPen(wxSystemColour colour) { return wxPen(wxSystemSettings::GetColour(colour), 1, wxPENSTYLE_SOLID); }

}  // namespace

// Paints the cell as a closed drop-down list, so that it looks editable although no combo box
// exists until the edit starts.
void GridCellChoiceRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                  bool isSelected) {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): past the string renderer, whose text we draw ourselves
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);  // the background only

    // The button is a square one pixel inside the cell's top and bottom. A cell of 100 by 20 at
    // (0, 0) gives s = 18, x0 = 80 and y0 = 1, which leaves the text 80 pixels, less one on each
    // side. The lower bound of 0 keeps tiny cells from giving a negative size.
    const int s = std::max(0, std::min(rect.width, rect.height) - 2);
    const int x0 = rect.x + rect.width - s - 2;
    const int y0 = rect.y + 1;

    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int horizontal = wxALIGN_LEFT;
    int vertical = wxALIGN_CENTRE;
    attr.GetAlignment(&horizontal, &vertical);
    wxRect textRect = rect;
    textRect.width -= s + 2;
    textRect.Deflate(1);
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), textRect, horizontal, vertical);

    // Too small for the edge lines, which reach three pixels inwards; the text is already drawn by
    // now.
    if (s < 4) return;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(x0, y0, s, s);
    dc.SetPen(solidPen(wxSYS_COLOUR_BTNTEXT));
    // The edges make the button look raised: dark outside at the bottom and right, shadow one
    // pixel further in, highlight at the top and left. DrawLine leaves out its end point, so the
    // right edge aims at y0 - 1 to reach y0.
    dc.DrawLine(x0, y0 + s - 1, x0 + s - 1, y0 + s - 1);
    dc.DrawLine(x0 + s - 1, y0 + s - 1, x0 + s - 1, y0 - 1);
    dc.SetPen(solidPen(wxSYS_COLOUR_BTNSHADOW));
    dc.DrawLine(x0 + 1, y0 + s - 2, x0 + s - 2, y0 + s - 2);
    dc.DrawLine(x0 + s - 2, y0 + s - 2, x0 + s - 2, y0);
    dc.SetPen(solidPen(wxSYS_COLOUR_BTNHIGHLIGHT));
    dc.DrawLine(x0 + s - 3, y0 + 1, x0 + 1, y0 + 1);
    dc.DrawLine(x0 + 1, y0 + 1, x0 + 1, y0 + s - 2);

    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    dc.SetBrush(wxBrush(ink));
    dc.SetPen(wxPen(ink, 1, wxPENSTYLE_SOLID));
    // Centres an arrow 7 pixels wide and 4 high. With s = 18, x0 = 80 and y0 = 1 it starts at (85,
    // 8) and its tip is at (88, 11).
    const int ax = x0 + (s - 7) / 2;
    const int ay = y0 + (s - 4) / 2;
    const wxPoint arrow[] = {{ax, ay}, {ax + 6, ay}, {ax + 3, ay + 3}};
    dc.DrawPolygon(3, arrow, 0, 0, wxODDEVEN_RULE);
}

FastComboEditor::FastComboEditor(size_t count, const wxString choices[], bool allowOthers)
    : wxGridCellChoiceEditor(count, choices, allowOthers) {
    // The grid's click handler finds the position through the editor's client data (an
    // editor of another kind has none).
    SetClientData(&click_);
}

// The client data points into this object, so it is cleared before the member goes away.
FastComboEditor::~FastComboEditor() { SetClientData(nullptr); }

void FastComboEditor::BeginEdit(int row, int col, wxGrid* grid) {
    wxGridCellChoiceEditor::BeginEdit(row, col, grid);
    wxComboBox* combo = Combo();
    if (!combo) return;
    combo->DisableFocusFromKeyboard();
    // Without a recorded click the edit still starts, but the list stays closed.
    if (click_.x < 0 || click_.y < 0) return;
    // The edit began with a click on the cell: open the list under it at once.
    click_ = combo->ScreenToClient(click_);
    combo->Popup();
}

// Returning false tells the grid that nothing changed, so it neither applies a value nor reports a
// change.
bool FastComboEditor::EndEdit(int row, int col, const wxGrid* grid, const wxString&, wxString* newval) {
    const wxComboBox* combo = Combo();
    wxGridTableBase* table = grid ? grid->GetTable() : nullptr;
    if (!combo || !table) return false;
    const wxString chosen = combo->GetValue();
    if (chosen == table->GetValue(row, col)) return false;
    m_value = chosen;  // what the library's apply step writes into the table
    if (newval) *newval = chosen;
    return true;
}

// A description that is null or of another kind leaves data_ null; the grid then gets no columns
// and no rows.
GridControl::GridControl(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                         const wxSize& size, long style, const wxString& name)
    : wxGrid(parent, id, position, size, style, name), data_(dynamic_cast<GridData*>(description)) {
    SetGridLineColour(*wxBLACK);
    // No frame around the current cell, and selected cells look like the others.
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    SetSelectionBackground(GetDefaultCellBackgroundColour());
    SetSelectionForeground(GetDefaultCellTextColour());
    DisableDragGridSize();
    SetMargins(-1, 0);
    SetRowLabelSize(0);
    SetColLabelSize(kColumnLabelHeight);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &GridControl::OnCellLeftClick, this);
}

bool GridControl::BuildGrid() {
    // Gives the reference below something lasting to bind to when there is no description.
    static std::vector<ColumnInfo> none;
    const std::vector<ColumnInfo>& columns = data_ ? data_->GetColumns() : none;
    // Starts with no rows; AddRow appends them one at a time, once the columns are there to be
    // filled.
    if (!CreateGrid(0, static_cast<int>(columns.size()), wxGridSelectCells)) return false;
    SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        SetColLabelValue(column, columns[i].heading.ToWxString());
        // Unlike the list's automatic -1, a column without a width is not shown.
        SetColSize(column, std::max(0, columns[i].width));
    }
    if (data_) {
        for (const CStdString& row : data_->GetRows()) AddRow(row);
    }
    return true;
}

// With three columns, "Name;Yes|No" gives a read-only "Name", a list showing "Yes" and an empty
// read-only cell. Parts beyond the last column are dropped. Before the table exists nothing is
// added, yet the result is still true.
bool GridControl::AddRow(const CStdString& rowText) {
    const std::vector<CStdString> parts = splitWithoutTrimming(rowText, ';');
    if (!GetTable()) return true;
    AppendRows(1);
    const int row = GetNumberRows() - 1;
    for (int col = 0; col < GetNumberCols(); ++col) {
        const CStdString part = static_cast<std::size_t>(col) < parts.size() ? parts[col] : CStdString();
        if (part.find('|') == CStdString::npos) {
            // Plain text, and a cell the row text leaves out, are not for editing.
            SetCellValue(row, col, part.ToWxString());
            SetReadOnly(row, col, true);
            continue;
        }
        std::vector<wxString> choices;
        for (const CStdString& choice : splitWithoutTrimming(part, '|')) choices.push_back(choice.ToWxString());
        // The grid takes ownership of the renderer and the editor. Each cell needs an editor of
        // its own, as it holds that cell's choices and click position.
        SetCellRenderer(row, col, new GridCellChoiceRenderer);
        SetCellEditor(row, col, new FastComboEditor(choices.size(), choices.data(), false));
        SetRowSize(row, kChoiceRowHeight);
        SetCellValue(row, col, choices.front());
    }
    return true;
}

// Replaces the rows with the description's current ones and keeps the columns. An open edit is
// ended first, while its row still exists.
bool GridControl::ReloadRows() {
    if (IsCellEditControlEnabled()) DisableCellEditControl();
    ClearGrid();
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
    if (data_) {
        for (const CStdString& row : data_->GetRows()) AddRow(row);
    }
    return true;
}

void GridControl::GetRowValues(int row, std::vector<CStdString>& values) {
    values = splitWithoutTrimming(GetRowText(row), ';');
}

// Saves an open edit first, so a choice still in the combo box counts. The result holds the chosen
// values only: a row added as "Name;Yes|No" reads "Name;Yes", so adding it again would not bring
// back the list. A row out of range gives an empty text.
CStdString GridControl::GetRowText(int row) {
    SaveEditControlValue();
    CStdString text;
    if (!GetTable() || row < 0 || row >= GetNumberRows()) return text;
    for (int col = 0; col < GetNumberCols(); ++col) {
        if (col) text += ';';
        text += FromWxString(GetCellValue(row, col));
    }
    return text;
}

// An empty result can mean an empty cell as well as a position outside the grid.
CStdString GridControl::GetCellText(int row, int col) {
    SaveEditControlValue();
    if (!GetTable() || row < 0 || row >= GetNumberRows() || col < 0 || col >= GetNumberCols()) return {};
    return FromWxString(GetTable()->GetValue(row, col));
}

void GridControl::OnCellLeftClick(wxGridEvent& event) {
    // The clicked cell becomes the current one before the grid handles this same click, so
    // the click starts the edit at once rather than a second, slow one.
    m_waitForSlowClick = true;
    SetGridCursor(event.GetRow(), event.GetCol());
    // GetCellEditor hands over a counted reference, which the smart pointer releases.
    const wxGridCellEditorPtr editor(GetCellEditor(event.GetRow(), event.GetCol()));
    if (editor) {
        // Kept in screen coordinates because the combo box, a different window, converts it to its
        // own. It has to be stored before the event goes on, since the edit it starts reads it.
        if (auto* click = static_cast<wxPoint*>(editor->GetClientData())) *click = ClientToScreen(event.GetPosition());
    }
    // Lets the grid go on with its own handling of the click, which starts the edit.
    event.Skip();
}
