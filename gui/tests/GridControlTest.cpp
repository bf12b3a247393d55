#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "gui/BoxData.h"
#include "gui/GridControl.h"
#include "gui/ListProviders.h"
#include "gui/TemplateItem.h"
#include "gui/tests/ControlTestSupport.h"
#include "platform/SystemFolders.h"

namespace {

using Texts = std::vector<CStdString>;

class GridControlTest : public guitest::ControlTest {
protected:
    GridControlTest() { plat::setModuleFileName("C:\\Program Files\\Demo\\Bin\\uninst.exe"); }
    ~GridControlTest() override {
        panel_->DestroyChildren();  // before the tests' data, as on a page
        plat::setModuleFileName("");
    }

    // A grid made by the factory on the panel, as a page makes it.
    GridControl* makeGrid(GridData* data, int width = 330, int height = 140) {
        TemplateItem item;
        item.kind = kKindGrid;
        item.SetName("Languages");
        item.x = 10;
        item.y = 10;
        item.width = width;
        item.height = height;
        item.controlData = data;
        return dynamic_cast<GridControl*>(item.Create(panel_, nullptr));
    }
    static Texts rowTexts(GridControl& grid) {
        Texts rows;
        for (int row = 0; row < grid.GetNumberRows(); ++row) rows.push_back(grid.GetRowText(row));
        return rows;
    }
};

TEST_F(GridControlTest, RowsSplitIntoReadOnlyTextsAndChoiceCells) {
    GridData data;
    data.AddColumn("Name", 120);
    data.AddColumn("Language", 100);
    data.AddColumn("Key", -1);
    GridControl* grid = makeGrid(&data);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetName(), "panel");
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColLabelValue(1), "Language");
    EXPECT_EQ(grid->GetColSize(0), 120);
    EXPECT_EQ(grid->GetColSize(2), 0);  // a column without a width is not shown
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_EQ(grid->GetColLabelSize(), 25);
    EXPECT_EQ(grid->GetNumberRows(), 0);

    const struct {
        const char* row;
        const char* shown;
        bool choice;  // cell 1 offers choices
    } cases[] = {
        {"Fax;German|French;fax", "Fax;German;fax", true},
        {"Scan;French;scan;dropped;too", "Scan;French;scan", false},
        {"Core", "Core;;", false},
        {"", ";;", false},
        {";|Italian", ";;", true},  // an empty first choice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_TRUE(grid->AddRow(c.row));
        const int row = grid->GetNumberRows() - 1;
        EXPECT_EQ(grid->GetRowText(row), c.shown);
        EXPECT_TRUE(grid->IsReadOnly(row, 0));
        EXPECT_TRUE(grid->IsReadOnly(row, 2));
        EXPECT_EQ(grid->IsReadOnly(row, 1), !c.choice);
        const wxGridCellEditorPtr editor(grid->GetCellEditor(row, 1));
        const wxGridCellRendererPtr renderer(grid->GetCellRenderer(row, 1));
        EXPECT_EQ(dynamic_cast<FastComboEditor*>(editor.get()) != nullptr, c.choice);
        EXPECT_EQ(dynamic_cast<GridCellChoiceRenderer*>(renderer.get()) != nullptr, c.choice);
        if (c.choice) { EXPECT_EQ(grid->GetRowSize(row), 20); }
    }
    std::vector<CStdString> values{"old"};
    grid->GetRowValues(0, values);
    EXPECT_EQ(values, (Texts{"Fax", "German", "fax"}));
    EXPECT_EQ(grid->GetCellText(1, 1), "French");
    EXPECT_EQ(grid->GetCellText(9, 1), "");

    // Reloading takes the data's rows: none here, the columns stay.
    EXPECT_TRUE(grid->ReloadRows());
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(grid->GetNumberCols(), 3);
}

TEST_F(GridControlTest, TheChoiceCellDrawsItsValueBesideADropDownButton) {
    GridData data;
    data.AddColumn("Language", 100);
    GridControl* grid = makeGrid(&data);
    grid->AddRow("Deutsch|English");
    wxBitmap bitmap(100, 20);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, 0);
        GridCellChoiceRenderer().Draw(*grid, *attr, dc, wxRect(0, 0, 100, 20), 0, 0, false);
        attr->DecRef();
    }
    const wxImage image = bitmap.ConvertToImage();
    const auto colourAt = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    // Button 18 pixels square at (80, 1): dark edges at its right and bottom, the arrow's
    // tip at (80 + 5 + 3, 1 + 7 + 3), face colour beside it.
    const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    EXPECT_EQ(colourAt(97, 10), dark);
    EXPECT_EQ(colourAt(88, 18), dark);
    EXPECT_EQ(colourAt(88, 10), dark);
    EXPECT_EQ(colourAt(85, 14), face);
    EXPECT_EQ(colourAt(78, 10), grid->GetDefaultCellBackgroundColour());  // left of the button
}

// A page's grid of the components whose languages leave the interface language out, with
// real clicks and keys: one click opens a choice cell's list; choosing the value it has
// changes nothing, choosing another one changes the cell.
// Typed or clicked through the display: run apart, on a display of their own.
using GridControlRealInputTest = GridControlTest;

TEST_F(GridControlRealInputTest, OneClickOpensAChoiceCellsListAndOnlyANewChoiceChangesIt) {
    machine_.writeFile("C:\\Program Files\\Demo\\Config\\install.clm",
                       "[Components]\r\nCore=\r\nFax=\r\nScan=\r\n[Core]\r\nLanguages=en,de\r\n[Fax]\r\n"
                       "Languages=de,fr,it\r\n[Scan]\r\nLanguages=fr\r\n");
    language("en", "[Components]\r\nFax=Fax module\r\nScan=Scanner\r\n");
    LanguageGridData data;
    data.AddColumn("Component", 160);
    data.AddColumn("Language", 150);
    data.AddColumn("Name", -1);
    data.Fill();
    GridControl* grid = makeGrid(&data);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(rowTexts(*grid), (Texts{"Fax module;German;Fax", "Scanner;French;Scan"}));
    EXPECT_TRUE(grid->IsReadOnly(1, 1));  // one language gives nothing to choose

    int dropDowns = 0;
    std::vector<wxString> changes;
    panel_->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& event) {
        ++dropDowns;
        event.Skip();
    });
    grid->Bind(wxEVT_GRID_CELL_CHANGED, [&](wxGridEvent& event) {
        changes.push_back(event.GetString());
        event.Skip();
    });
    ASSERT_TRUE(guitest::pumpUntil([&] { return grid->IsShownOnScreen(); }));

    wxUIActionSimulator input;
    const auto clickCell = [&](int row, int col) {
        return [&, row, col] {
            if (dropDowns > 0) return;  // an earlier try opened it late
            const wxRect cell = grid->CellToRect(row, col);
            const wxPoint at = grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetTopLeft()) +
                                                                     wxPoint(20, cell.height / 2));
            input.MouseMove(at);
            guitest::pumpUntil([&] { return wxGetMousePosition() == at; }, 100);
            input.MouseClick();
        };
    };
    ASSERT_TRUE(realInput(clickCell(0, 1), [&] { return dropDowns > 0; }));
    EXPECT_TRUE(grid->IsCellEditControlShown());
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    guitest::saveScreenshot(frame_, "grid-choice-open");

    // Return takes the highlighted entry, the cell's own value: no change is reported.
    ASSERT_TRUE(realInput([&] { input.Char(WXK_RETURN); }, [&] { return !grid->IsCellEditControlShown(); }));
    guitest::pumpEvents();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(grid->GetCellText(0, 1), "German");

    // The next entry down is a change.
    dropDowns = 0;
    ASSERT_TRUE(realInput(clickCell(0, 1), [&] { return dropDowns > 0; }));
    ASSERT_TRUE(realInput(
        [&] {
            input.Char(WXK_DOWN);
            guitest::pumpEvents(5);
            input.Char(WXK_RETURN);
        },
        [&] { return !grid->IsCellEditControlShown(); }));
    EXPECT_EQ(changes, (std::vector<wxString>{"German"}));  // the event carries the old value
    EXPECT_EQ(grid->GetRowText(0), "Fax module;French;Fax");
    guitest::saveScreenshot(frame_, "grid-choice-changed");
}

}  // namespace
