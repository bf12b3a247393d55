#pragma once
// The page's table: a grid whose columns and rows come from its GridData. Every cell is
// read-only text except the cells whose text is a list of choices separated by "|": those
// show their value beside a drawn drop-down button and are edited with a read-only combo
// box whose list opens on the first click, so the user picks a value with one click more.

#include <vector>

#include <wx/grid.h>

#include "foundation/CStdStr.h"

class ControlData;
class GridData;

// A choice cell: the value, and a drop-down button drawn at the cell's right edge.
class GridCellChoiceRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new GridCellChoiceRenderer; }
};

// The read-only choice editor that opens its list at once when the edit was started by a
// click: the grid stores the click's screen position in the editor's client data.
class FastComboEditor : public wxGridCellChoiceEditor {
public:
    FastComboEditor(size_t count, const wxString choices[], bool allowOthers);
    ~FastComboEditor() override;

    void BeginEdit(int row, int col, wxGrid* grid) override;
    // A change only when the chosen text differs from the cell's.
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;

    wxPoint GetClickPosition() const { return click_; }

private:
    wxPoint click_{-1, -1};
};

class GridControl : public wxGrid {
public:
    GridControl(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                const wxSize& size, long style, const wxString& name);

    // Makes the columns of the data's definitions and adds the data's rows; false when the
    // table cannot be made.
    virtual bool BuildGrid();
    // Appends a row of cells joined by ";"; a cell holding "|" is a choice list.
    virtual bool AddRow(const CStdString& rowText);
    // Replaces every row by the data's rows.
    virtual bool ReloadRows();
    virtual void GetRowValues(int row, std::vector<CStdString>& values);
    // The row's cell texts joined by ";", after committing an edit in progress.
    virtual CStdString GetRowText(int row);
    virtual CStdString GetCellText(int row, int col);

    GridData* GetData() const { return data_; }

private:
    void OnCellLeftClick(wxGridEvent& event);

    GridData* data_ = nullptr;
};
