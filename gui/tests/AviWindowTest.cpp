#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <array>
#include <functional>

#include "gui/AviWindow.h"
#include "gui/ClipPlayer.h"
#include "gui/ControlData.h"
#include "gui/tests/ClipFiles.h"
#include "gui/tests/ControlTestSupport.h"

namespace {

using guitest::aviFile;
using guitest::ClipFile;

using Rgb = std::array<int, 3>;

Rgb pixel(const ClipPlayer& clip, int x, int y) {
    const std::uint8_t* p = clip.rgb().data() + (static_cast<std::size_t>(y) * clip.width() + x) * 3;
    return {p[0], p[1], p[2]};
}

ClipFile threeFrames(int width, int height) {
    ClipFile clip;
    clip.width = width;
    clip.height = height;
    clip.periodUs = 10000;
    for (std::uint8_t colour : {1, 2, 3}) clip.frames.push_back(guitest::solidFrame(width, height, colour));
    return clip;
}

TEST(AviClipTest, ReadsEachKindOfFrameTheReaderPlays) {
    // 2 by 2 pictures; rows are stored bottom row first unless the height is negative.
    ClipFile palette;
    palette.width = 2;
    palette.frames = {std::string("\x01\x01\0\0\x02\x03\0\0", 8)};
    ClipFile topDown24 = palette;
    topDown24.height = -2;
    topDown24.bitCount = 24;
    topDown24.frames = {std::string("\x00\x00\xFF\x00\xFF\x00\0\0\xFF\x00\x00\x10\x20\x30\0\0", 16)};
    ClipFile fiveBits = palette;
    fiveBits.bitCount = 16;
    // 0x7C00 red, 0x03E0 green, 0x001F blue, 0x7FFF white.
    fiveBits.frames = {std::string("\x1F\x00\xFF\x7F\x00\x7C\xE0\x03", 8)};
    ClipFile rle = palette;
    rle.compression = 1;
    // Bottom line: a run of two 1s; top line: the literal pixels 2, 3, 1 (padded to a word),
    // the last past the right edge.
    rle.frames = {std::string("\x02\x01\x00\x00\x00\x03\x02\x03\x01\x00\x00\x00\x00\x01", 14)};

    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    struct Case {
        const char* name;
        ClipFile file;
        std::array<Rgb, 4> pixels;  // top left, top right, bottom left, bottom right
    } cases[] = {
        {"8-bit palette", palette, {green, blue, red, red}},
        {"24-bit top-down", topDown24, {red, green, blue, {0x30, 0x20, 0x10}}},
        {"16-bit 5-5-5", fiveBits, {red, green, blue, {255, 255, 255}}},
        {"RLE8", rle, {green, blue, red, red}},
    };
    for (const Case& c : cases) {
        AviClip clip;
        ASSERT_TRUE(clip.load(aviFile(c.file))) << c.name;
        EXPECT_EQ(clip.width(), 2) << c.name;
        EXPECT_EQ(clip.height(), 2) << c.name;
        EXPECT_EQ(clip.periodMs(), 20) << c.name;
        EXPECT_EQ(clip.frame(), -1) << c.name;
        clip.step();
        EXPECT_EQ(clip.frame(), 0) << c.name;
        EXPECT_EQ(pixel(clip, 0, 0), c.pixels[0]) << c.name;
        EXPECT_EQ(pixel(clip, 1, 0), c.pixels[1]) << c.name;
        EXPECT_EQ(pixel(clip, 0, 1), c.pixels[2]) << c.name;
        EXPECT_EQ(pixel(clip, 1, 1), c.pixels[3]) << c.name;
    }
}

TEST(AviClipTest, AnRleFrameChangesOnlyThePixelsItCodesAndEachPassStartsBlack) {
    ClipFile file;
    file.width = 2;
    file.compression = 1;
    file.frames = {guitest::solidRleFrame(2, 2, 1),
                   // Move to the top line, paint its right pixel blue, end.
                   std::string("\x00\x02\x01\x01\x01\x03\x00\x01", 8),
                   // Only the bottom left pixel, green.
                   std::string("\x01\x02\x00\x01", 4)};
    AviClip clip;
    ASSERT_TRUE(clip.load(aviFile(file)));
    clip.step();
    clip.step();
    EXPECT_EQ(pixel(clip, 1, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(pixel(clip, 0, 0), (Rgb{255, 0, 0}));
    clip.step();
    EXPECT_EQ(pixel(clip, 0, 1), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(clip, 1, 0), (Rgb{0, 0, 255}));
    // The loop goes back to the first frame, on a black picture.
    clip.rewind();
    clip.step();
    clip.step();
    clip.step();
    clip.step();
    EXPECT_EQ(clip.frame(), 0);
    EXPECT_EQ(pixel(clip, 1, 0), (Rgb{255, 0, 0}));
}

TEST(AviClipTest, RefusesWhatItCannotPlay) {
    const ClipFile good = threeFrames(4, 2);
    const std::string goodBytes = aviFile(good);
    ClipFile jpeg = good;
    jpeg.compression = 0x47504A4D;  // a four-character code of a codec it does not have
    ClipFile rle24 = good;
    rle24.compression = 1;
    rle24.bitCount = 24;
    ClipFile empty = good;
    empty.frames.clear();
    ClipFile noWidth = good;
    noWidth.width = 0;
    ClipFile huge = good;
    huge.width = AviClip::kMaxSide + 1;
    ClipFile timeless = good;
    timeless.periodUs = 0;
    std::string otherForm = goodBytes;
    otherForm.replace(8, 4, "WAVE");

    const std::pair<const char*, std::string> cases[] = {
        {"nothing", ""},
        {"not RIFF", "RIFX" + goodBytes.substr(4)},
        {"another RIFF form", otherForm},
        {"unknown codec", aviFile(jpeg)},
        {"RLE8 of 24 bits", aviFile(rle24)},
        {"no frames", aviFile(empty)},
        {"no width", aviFile(noWidth)},
        {"too wide", aviFile(huge)},
        {"no period", aviFile(timeless)},
        {"cut in the headers", goodBytes.substr(0, 120)},
    };
    for (const auto& [name, bytes] : cases) {
        AviClip clip;
        EXPECT_FALSE(clip.load(bytes)) << name;
        EXPECT_EQ(clip.frameCount(), 0) << name;
        clip.step();  // harmless on an empty clip
        EXPECT_EQ(clip.frame(), -1) << name;
    }

    // A file cut inside its last frame keeps the rows that arrived.
    AviClip cut;
    ASSERT_TRUE(cut.load(goodBytes.substr(0, goodBytes.size() - 6)));
    EXPECT_EQ(cut.frameCount(), 3);
    for (int i = 0; i < 3; ++i) cut.step();
    EXPECT_EQ(pixel(cut, 0, 1), (Rgb{0, 0, 255}));
}

class AviWindowTest : public guitest::ControlTest {
protected:
    AviWindow* make(const std::string& file, const std::string* bytes = nullptr) {
        if (bytes) machine_.writeFile(file, *bytes);
        data_.SetFile(file);
        data_.backgroundColour = *wxWHITE;
        auto* window = new AviWindow(panel_, &data_, wxPoint(10, 10), wxSize(80, 60), wxTAB_TRAVERSAL);
        windows_.push_back(window);
        return window;
    }
    // Dispatches events, each wait at most 20 ms and 250 waits in all, until the clip shows
    // the frame; true when it did.
    static bool reaches(const AviWindow* window, int frame) {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        for (int i = 0; i < 250 && window->GetPlayer()->frame() != frame; ++i) {
            loop.DispatchTimeout(20);
            while (loop.Pending() && window->GetPlayer()->frame() != frame) loop.Dispatch();
        }
        return window->GetPlayer()->frame() == frame;
    }

    AviData data_;
    std::vector<AviWindow*> windows_;
};

TEST_F(AviWindowTest, PlaysFromTheFirstFrameLoopsAndRestartsOnEveryShow) {
    const std::string bytes = aviFile(threeFrames(60, 40));
    AviWindow* window = make("C:\\Program Files\\Clips\\spin.avi", &bytes);
    ASSERT_NE(window->GetPlayer(), nullptr);
    EXPECT_EQ(window->GetFileName(), "C:\\Program Files\\Clips\\spin.avi");
    EXPECT_EQ(window->GetName(), "panel");
    EXPECT_EQ(window->GetBackgroundColour(), *wxWHITE);
    EXPECT_TRUE(window->IsPlaying());
    EXPECT_EQ(window->GetPlayer()->frame(), 0);

    // Past the last frame it starts again.
    ASSERT_TRUE(reaches(window, 2));
    guitest::saveScreenshot(frame_, "avi-window-playing");
    ASSERT_TRUE(reaches(window, 0));

    ASSERT_TRUE(reaches(window, 1));
    window->Hide();
    EXPECT_FALSE(window->IsPlaying());
    guitest::pumpEvents(20);
    EXPECT_EQ(window->GetPlayer()->frame(), 1);

    window->Show();
    EXPECT_TRUE(window->IsPlaying());
    EXPECT_EQ(window->GetPlayer()->frame(), 0);
    EXPECT_EQ(pixel(*window->GetPlayer(), 0, 0), (Rgb{255, 0, 0}));

    // Showing a window already shown restarts the clip too.
    ASSERT_TRUE(reaches(window, 1));
    window->Show();
    EXPECT_EQ(window->GetPlayer()->frame(), 0);
}

TEST_F(AviWindowTest, AMissingOrUnplayableFileLeavesAnEmptyWindow) {
    const std::string notAClip = "RIFF\x04\0\0\0WAVE";
    AviWindow* missing = make("C:\\Clips\\missing.avi");
    AviWindow* broken = make("C:\\Clips\\broken.avi", &notAClip);
    AviWindow* nothing = new AviWindow(panel_, nullptr, wxPoint(0, 0), wxSize(10, 10), 0);
    for (AviWindow* window : {missing, broken, nothing}) {
        EXPECT_EQ(window->GetPlayer(), nullptr);
        EXPECT_FALSE(window->IsPlaying());
        window->Hide();
        window->Show();
        EXPECT_FALSE(window->IsPlaying());
    }
    EXPECT_TRUE(nothing->GetFileName().empty());
    // No message box or other top-level window came up.
    guitest::pumpEvents(20);
    EXPECT_EQ(wxTopLevelWindows.size(), 1u);
}

// Typed or clicked through the display: run apart, on a display of their own.
using AviWindowRealInputTest = AviWindowTest;

TEST_F(AviWindowRealInputTest, KeyboardTraversalNeverStopsOnTheWindow) {
    // The clip stands between two fields in the panel's Tab order.
    auto* before = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(10, 80), wxSize(80, 26));
    const std::string bytes = aviFile(threeFrames(8, 8));
    AviWindow* window = make("C:\\Clips\\spin.avi", &bytes);
    auto* after = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(10, 110), wxSize(80, 26));
    // What the panel's Tab handling asks of each child, shown and enabled as it is here.
    ASSERT_TRUE(window->IsShownOnScreen());
    EXPECT_FALSE(window->CanAcceptFocus());
    EXPECT_FALSE(window->CanAcceptFocusFromKeyboard());

    // Tab and Shift+Tab pressed for real: the focus goes from one field to the other. A press
    // is made again only where the display passed no key to any window of this process.
    wxUIActionSimulator input;
    auto press = [&](wxWindow* from, int modifiers) {
        return [&input, from, modifiers] {
            if (!wxWindow::FindFocus()) {
                from->SetFocus();
                guitest::pumpUntil([from] { return wxWindow::FindFocus() == from; }, 50);
            }
            input.Char(WXK_TAB, modifiers);
        };
    };
    auto movedOn = [](wxWindow* from) {
        return [from] { return wxWindow::FindFocus() && wxWindow::FindFocus() != from; };
    };
    before->SetFocus();
    ASSERT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == before; }));
    ASSERT_TRUE(realInput(press(before, wxMOD_NONE), movedOn(before)));
    EXPECT_EQ(wxWindow::FindFocus(), after);
    ASSERT_TRUE(realInput(press(after, wxMOD_SHIFT), movedOn(after)));
    EXPECT_EQ(wxWindow::FindFocus(), before);
}

}  // namespace
