#pragma once
// Screenshots of a window for the GUI tests: what the display shows, read from the display
// itself as the person at it would see it, saved only when GUI_SHOTS_DIR names a folder.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>

#include <wx/image.h>
#include <wx/window.h>

#include "gui/tests/EventPump.h"

namespace guitest {

// The screen's pixels in the rectangle; an empty image when the display cannot be read.
inline wxImage grabScreen(const wxRect& rect) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return wxImage();
    XSync(display, False);
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height,
                               AllPlanes, ZPixmap);
    wxImage image;
    if (pixels) {
        image.Create(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long pixel = XGetPixel(pixels, x, y);
                image.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
            }
        }
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}

inline bool sameImage(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const std::size_t bytes = static_cast<std::size_t>(a.GetWidth()) * static_cast<std::size_t>(a.GetHeight()) * 3;
    return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// What the window shows on the screen once it has settled; an empty image when the screen
// cannot be read. The toolkit restyles and paints on its frame clock, not on each event a
// pump hands out (a text control made a moment ago may still wear the theme's frame), so the
// events are dispatched with short waits until two grabs in a row agree, for a few seconds
// at most.
inline wxImage grabWindow(wxWindow* window) {
    if (!window) return wxImage();
    window->Raise();
    window->Refresh();
    window->Update();
    constexpr int kTries = 40;
    constexpr int kRoundsPerTry = 5;
    // The toolkit's pixels are the screen's on most screens; on a high-density one each is
    // several of the screen's.
    const double scale = window->GetContentScaleFactor();
    const wxRect logical = window->GetScreenRect();
    const wxRect onScreen(wxPoint(static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale)),
                          wxSize(static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)));
    wxImage last;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        pumpEvents(kRoundsPerTry);
        wxImage now = grabScreen(onScreen);
        if (sameImage(now, last)) return now;
        last = now;
    }
    return last;
}

// Whether a window the toolkit scrolls lays its scroll bars over its contents, where they show
// only while the pointer moves over it (the toolkit's function looked up by name, as the
// program does).
inline bool overlaysScrollBars(wxWindow* window) {
    using GetOverlay = int (*)(void*);  // gboolean (*)(GtkScrolledWindow*)
    static const auto getOverlay =
        reinterpret_cast<GetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    return getOverlay && window && getOverlay(window->GetHandle()) != 0;
}

// Saves what the window shows on the screen as a PNG file; false when it could not.
inline bool saveWindowPng(wxWindow* window, const std::string& path) {
    const wxImage image = grabWindow(window);
    if (!image.IsOk()) return false;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

// Saves what the window shows as "<GUI_SHOTS_DIR>/<name>.png" when that variable is set;
// returns the path, or an empty text.
inline std::string saveScreenshot(wxWindow* window, const std::string& name) {
    const char* folder = std::getenv("GUI_SHOTS_DIR");
    if (!folder || !*folder || !window) return {};
    const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
    return saveWindowPng(window, path) ? path : std::string();
}

}  // namespace guitest
