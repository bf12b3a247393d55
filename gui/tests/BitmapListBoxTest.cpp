#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <string>
#include <utility>
#include <vector>

#include "gui/BitmapListBox.h"
#include "gui/ControlData.h"
#include "gui/GuiEvents.h"
#include "gui/LangBitmapList.h"
#include "gui/TemplateItem.h"
#include "gui/tests/ControlTestSupport.h"

namespace {

constexpr const char* kFolder = "C:\\Lang";

// Colours compared as their components, which failures then show.
std::string rgb(const wxColour& colour) { return colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_string(); }

using Events = std::vector<std::pair<int, int>>;  // type, id

class BitmapListBoxTest : public guitest::ControlTest {
protected:
    BitmapListBoxTest() {
        for (const wxEventTypeTag<wxCommandEvent>& tag : {kEvtImageListChange, kEvtImageListReturn}) {
            const int type = tag;
            panel_->Bind(tag, [this, type](wxCommandEvent& event) { events_.emplace_back(type, event.GetId()); });
        }
    }
    // The boxes go before their description, as on a page.
    ~BitmapListBoxTest() override { panel_->DestroyChildren(); }

    // A language's picture: its name in black on white, as the language page shows it.
    void namePicture(const std::string& code, const wxString& name) {
        wxBitmap bitmap(110, 22);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetTextForeground(*wxBLACK);
            dc.SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS));
            dc.DrawText(name, 4, 2);
        }
        // One bit per pixel, as the pictures come: the smoothed edges of the letters go to
        // ink or paper.
        wxImage image = bitmap.ConvertToImage();
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                const unsigned char level = image.GetGreen(x, y) < 160 ? 0 : 255;
                image.SetRGB(x, y, level, level, level);
            }
        }
        save(code, image);
    }
    void save(const std::string& code, const wxImage& image) {
        const std::filesystem::path host = machine_.host(std::string(kFolder) + "\\" + code + ".bmp");
        std::filesystem::create_directories(host.parent_path());
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(host.string()), wxBITMAP_TYPE_BMP));
    }
    void fivePictures() {
        const std::pair<const char*, const char*> names[] = {
            {"en", "English"}, {"de", "Deutsch"}, {"fr", "Fran\u00e7ais"}, {"it", "Italiano"}, {"es", "Espa\u00f1ol"}};
        for (const auto& [code, name] : names) namePicture(code, wxString::FromUTF8(name));
    }

    // The box made by the factory on the panel from pictures of the codes, with the rows shown.
    BitmapListBox* makeBox(const std::vector<CStdString>& codes, int rows) {
        auto* pictures = new LangBitmapList;
        pictures->Load(kFolder, codes);
        data_.SetImageList(pictures);
        data_.listSize = rows;
        TemplateItem item;
        item.kind = kKindImageListBox;
        item.SetName("Language");
        item.x = 20;
        item.y = 20;
        item.controlData = &data_;
        return dynamic_cast<BitmapListBox*>(item.Create(panel_, nullptr));
    }
    // What the page was told since the last call (the events are queued; they are handled now).
    Events take() {
        wxTheApp->ProcessPendingEvents();
        return std::exchange(events_, {});
    }
    // A point in the middle of the row's picture, in the box's (scrolled) client area.
    static wxPoint onRow(BitmapListBox& box, int row) {
        return box.CalcScrolledPosition(wxPoint(30, row * box.GetPictures()->GetTallest() + 10));
    }
    static bool rowShows(BitmapListBox& box, int row) {
        const int tallest = box.GetPictures()->GetTallest();
        const int top = box.CalcScrolledPosition(wxPoint(0, row * tallest)).y;
        return top >= 0 && top + tallest <= box.GetClientSize().GetHeight();
    }

    ImageListData data_;
    Events events_;
};

// Typed or clicked through the display: run apart, on a display of their own.
using BitmapListBoxRealInputTest = BitmapListBoxTest;

TEST_F(BitmapListBoxRealInputTest, UpAndDownSelectOneRowAtATimeAndEachChangeIsPostedOnce) {
    fivePictures();
    BitmapListBox* box = makeBox({"en", "de", "fr", "it", "es"}, 3);
    ASSERT_NE(box, nullptr);
    const int id = box->GetId();
    EXPECT_EQ(box->GetName(), "bitmapListBox");
    EXPECT_STREQ(box->GetClassInfo()->GetClassName(), L"BitmapListBox");
    EXPECT_EQ(box->GetCount(), 5);
    EXPECT_EQ(box->GetSize(), wxSize(110, 3 * 22 + 3));
    EXPECT_EQ(box->GetSelection(), -1);
    EXPECT_EQ(box->GetStringSelection(), "");
    EXPECT_EQ(box->IndexOf("FR"), 2);

    const struct {
        int key;
        int selection;
        Events posted;
    } keys[] = {
        {WXK_UP, -1, {}},           {WXK_DOWN, 0, {{7020, id}}}, {WXK_UP, 0, {}},
        {WXK_DOWN, 1, {{7020, id}}}, {WXK_DOWN, 2, {{7020, id}}}, {WXK_DOWN, 3, {{7020, id}}},
        {WXK_DOWN, 4, {{7020, id}}}, {WXK_DOWN, 4, {}},          {WXK_UP, 3, {{7020, id}}},
        {WXK_RETURN, 3, {{6009, id}}},
    };
    int step = 0;
    for (const auto& k : keys) {
        SCOPED_TRACE(step++);
        EXPECT_TRUE(guitest::sendKey(box, wxEVT_CHAR, k.key));
        EXPECT_EQ(box->GetSelection(), k.selection);
        EXPECT_EQ(take(), k.posted);
        if (k.selection >= 0) { EXPECT_TRUE(rowShows(*box, k.selection)); }
    }
    EXPECT_EQ(box->GetStringSelection(), "it");
    EXPECT_FALSE(guitest::sendKey(box, wxEVT_CHAR, 'a'));  // other keys go on

    // Up to the top scrolls back.
    box->Select(0);
    EXPECT_TRUE(rowShows(*box, 0));
    EXPECT_EQ(box->GetViewStart().y, 0);
    take();

    // The mouse: a click and a drag select, the selected row again or a point beside the
    // pictures select nothing, a double click is posted like Return.
    EXPECT_TRUE(guitest::sendMouse(box, wxEVT_LEFT_DOWN, onRow(*box, 2).x, onRow(*box, 2).y));
    EXPECT_EQ(box->GetSelection(), 2);
    guitest::sendMouse(box, wxEVT_LEFT_DOWN, onRow(*box, 2).x, onRow(*box, 2).y);
    wxMouseEvent drag(wxEVT_MOTION);
    drag.SetPosition(onRow(*box, 1));
    drag.m_leftDown = true;
    box->GetEventHandler()->ProcessEvent(drag);
    EXPECT_EQ(box->GetSelection(), 1);
    EXPECT_EQ(take(), (Events{{7020, id}, {7020, id}}));
    EXPECT_EQ(box->HitTest(111, 5), -1);
    EXPECT_EQ(box->HitTest(110, 5), 0);
    EXPECT_EQ(box->HitTest(5, 5 * 22), -1);
    guitest::sendMouse(box, wxEVT_LEFT_DCLICK, onRow(*box, 1).x, onRow(*box, 1).y);
    EXPECT_EQ(take(), (Events{{6009, id}}));
    EXPECT_EQ(box->GetSelection(), 1);

    // Real keys reach it once it has the focus.
    box->SetFocus();
    wxUIActionSimulator input;
    ASSERT_TRUE(realInput([&] { input.Char(WXK_DOWN); }, [&] { return box->GetSelection() == 2; }));
    EXPECT_EQ(take(), (Events{{7020, id}}));
    guitest::saveScreenshot(frame_, "bitmap-list");
}

TEST_F(BitmapListBoxTest, ShowsARowPerPictureThatLoadedAndNoneWithoutPictures) {
    namePicture("en", "English");
    namePicture("de", "Deutsch");
    BitmapListBox* box = makeBox({"en", "xx", "de"}, 4);  // "xx" has no picture: the load stops there
    EXPECT_EQ(box->GetCount(), 1);
    EXPECT_EQ(box->HitTest(5, 30), -1);
    box->Select(1);
    EXPECT_EQ(box->GetSelection(), -1);

    TemplateItem item;
    item.kind = kKindImageListBox;
    item.SetName("Bare");
    auto* bare = dynamic_cast<BitmapListBox*>(item.Create(panel_, nullptr));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetCount(), 0);
    guitest::sendKey(bare, wxEVT_CHAR, WXK_DOWN);
    guitest::sendKey(bare, wxEVT_CHAR, WXK_RETURN);
    guitest::sendMouse(bare, wxEVT_LEFT_DOWN, 3, 3);
    EXPECT_EQ(bare->GetSelection(), -1);
    EXPECT_EQ(take(), Events{});
}

// Dark pixels (green 0) take the ink, all others the background; a right-to-left interface
// puts a narrow picture at the right, 20 pixels in from the widest one's edge.
TEST_F(BitmapListBoxTest, PicturesDrawTheirDarkPixelsInTheTextColour) {
    wxImage narrow(8, 4);
    narrow.SetRGB(wxRect(0, 0, 8, 4), 200, 200, 200);  // light grey: background
    narrow.SetRGB(0, 0, 0, 0, 0);                       // black: ink
    narrow.SetRGB(1, 0, 255, 0, 0);                     // pure red: ink too
    narrow.SetRGB(2, 0, 255, 255, 255);                 // white
    save("ar", narrow);
    wxImage wide(40, 4);
    wide.SetRGB(wxRect(0, 0, 40, 4), 0, 0, 0);
    save("en", wide);
    LangBitmapList pictures;
    ASSERT_TRUE(pictures.Load(kFolder, {"ar", "en"}));

    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    const struct {
        const char* language;
        bool selected;
        bool focused;
        int x;  // where the picture lands
        wxColour ink;
        wxColour background;
    } cases[] = {
        {"en", false, false, 0, text, window},
        {"en", true, true, 0, highlightText, highlight},
        {"en", true, false, 0, text, light},
        {"he", false, false, 40 - 8 - 20, text, window},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.selected ? " selected" : "") + (c.focused ? " focused" : ""));
        language(c.language, "");
        wxBitmap bitmap(50, 10);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(1, 2, 3)));
            dc.Clear();
            EXPECT_TRUE(pictures.Draw(0, dc, 0, 2, c.selected, c.focused));
        }
        const wxImage drawn = bitmap.ConvertToImage();
        const auto at = [&](int x, int y) {
            return rgb(wxColour(drawn.GetRed(x, y), drawn.GetGreen(x, y), drawn.GetBlue(x, y)));
        };
        EXPECT_EQ(at(c.x, 2), rgb(c.ink));
        EXPECT_EQ(at(c.x + 1, 2), rgb(c.ink));
        EXPECT_EQ(at(c.x + 2, 2), rgb(c.background));
        EXPECT_EQ(at(c.x + 5, 5), rgb(c.background));
        EXPECT_EQ(at(39, 5), rgb(c.background));       // the row is as wide as the widest picture
        EXPECT_EQ(at(40, 5), "rgb(1, 2, 3)");          // and no wider
        EXPECT_EQ(at(c.x + 5, 6), "rgb(1, 2, 3)");     // and as tall as this picture
    }
}

}  // namespace
