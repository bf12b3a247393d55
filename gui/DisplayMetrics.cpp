#include "gui/DisplayMetrics.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/settings.h>
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "gui/Fonts.h"
#include "gui/Toolkit.h"

namespace {

constexpr double kBasePixelsPerInch = 96.0;
// How far below the description's scale the text is looked for, in pixels per inch.
constexpr int kMostTextSteps = 24;
constexpr int kSystemColourCount = wxSYS_COLOUR_MAX;

int& fixedPixelsPerInch() {
    static int ppi = 0;
    return ppi;
}

// The scale the description was fitted to, where it is below the screen's; 0 for none.
double& fittedScale() {
    static double scale = 0;
    return scale;
}

double screenScale() {
    // The screen does not change its resolution during a run; asking once spares a device
    // context per control of the description.
    static const double scale = [] {
        if (!Toolkit::isRunning()) return 1.0;
        // The logical pixels per inch, as Windows has them: the description's pixels grow with
        // the screen's text as its fonts do. On a high-density screen the toolkit scales every
        // pixel itself; the screen's own pixels per inch would scale the description twice.
        double ppi = Toolkit::textPixelsPerInch();
        if (ppi <= 0) {
            wxScreenDC dc;
            const double pixels = wxDisplay().GetScaleFactor();
            if (dc.IsOk() && pixels > 0) ppi = dc.GetPPI().x / pixels;
        }
        return (ppi > 0 ? ppi : kBasePixelsPerInch) / kBasePixelsPerInch;
    }();
    return scale;
}

// The classic Windows scheme, by system colour index.
wxColour classicColour(int index) {
    switch (index) {
        case 1: return wxColour(58, 110, 165);
        case 5: return wxColour(255, 255, 255);
        case 8: return wxColour(0, 0, 0);
        case 11: return wxColour(212, 208, 200);
        case 13: return wxColour(10, 36, 106);
        case 14: return wxColour(255, 255, 255);
        case 15: return wxColour(212, 208, 200);
        // NOLINTNEXTLINE(bugprone-branch-clone): neighbours in the table may share a colour
        case 16: return wxColour(128, 128, 128);
        case 17: return wxColour(128, 128, 128);
        case 18: return wxColour(0, 0, 0);
        case 20: return wxColour(255, 255, 255);
        case 21: return wxColour(64, 64, 64);
        case 22: return wxColour(212, 208, 200);
        default: return wxColour(0, 0, 0);
    }
}

// The window manager's answer to a window that asks what its frame will be (the desktop's
// window-manager conventions, _NET_REQUEST_FRAME_EXTENTS), on a connection of its own so no
// event of the toolkit's is taken; it is asked for a window never shown. The screen's pixels.
FrameExtents askWindowManager() {
    FrameExtents extents;
    using DefaultDisplay = void* (*)();          // GdkDisplay* (*)(void)
    using DisplayName = const char* (*)(void*);  // const gchar* (*)(GdkDisplay*)
    static const auto defaultDisplay = reinterpret_cast<DefaultDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto displayName = reinterpret_cast<DisplayName>(dlsym(RTLD_DEFAULT, "gdk_display_get_name"));
    void* toolkitDisplay = defaultDisplay ? defaultDisplay() : nullptr;
    Display* display = XOpenDisplay(toolkitDisplay && displayName ? displayName(toolkitDisplay) : nullptr);
    if (!display) return extents;
    const Window root = DefaultRootWindow(display);
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom frame = XInternAtom(display, "_NET_FRAME_EXTENTS", False);

    // Whether a window manager runs that answers the question.
    bool answers = false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        answers = format == 32 && std::find(atoms, atoms + count, request) != atoms + count;
        XFree(data);
    }
    if (answers) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        const Window window = XCreateWindow(display, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWEventMask, &attributes);
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = request;
        message.xclient.format = 32;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XFlush(display);
        // A window manager answers at once; one that is busy is waited for as the toolkit waits
        // for it before it shows a window.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        bool answered = false;
        while (!answered) {
            while (!answered && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                answered = event.type == PropertyNotify && event.xproperty.window == window &&
                           event.xproperty.atom == frame && event.xproperty.state == PropertyNewValue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (answered || left.count() <= 0) break;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
        data = nullptr;
        if (answered && XGetWindowProperty(display, window, frame, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                                           &after, &data) == Success && data) {
            if (format == 32 && count == 4) {
                const auto* values = reinterpret_cast<const unsigned long*>(data);
                extents = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                           static_cast<int>(values[3])};
            }
            XFree(data);
        }
        XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
    return extents;
}

}  // namespace

double getDpiScale() {
    if (fixedPixelsPerInch() > 0) return fixedPixelsPerInch() / kBasePixelsPerInch;
    const double screen = screenScale();
    return fittedScale() > 0 ? std::min(fittedScale(), screen) : screen;
}

FrameExtents windowManagerFrame() {
    if (!Toolkit::isRunning()) return {};
    FrameExtents extents = askWindowManager();
    // The toolkit's pixels are the screen's on all but a high-density screen, where each is
    // several of the screen's; a part of one counts as none, as in the frame the toolkit
    // reports (a border of one pixel of the screen's stands beside its edge).
    const double pixels = wxDisplay().GetScaleFactor();
    if (pixels > 1) {
        for (int* side : {&extents.left, &extents.right, &extents.top, &extents.bottom})
            *side = static_cast<int>(*side / pixels);
    }
    return extents;
}

void fitDescriptionToScreen(int width, int height) {
    fittedScale() = 0;
    if (fixedPixelsPerInch() > 0 || !Toolkit::isRunning()) return;
    const double screen = screenScale();
    double fit = screen;
    if (width > 0 && height > 0) {
        const wxRect area = wxDisplay().GetClientArea();
        const FrameExtents frame = windowManagerFrame();
        const double across = static_cast<double>(area.width - frame.left - frame.right) / width;
        const double down = static_cast<double>(area.height - frame.top - frame.bottom) / height;
        fit = std::max(0.0, std::min(across, down));
    }
    const bool textScales = Toolkit::textPixelsPerInch() > 0;
    if (fit >= screen || fit <= 0) {
        // The screen's own scale, and its text (a description fitted before may have capped it).
        if (textScales) Toolkit::setTextPixelsPerInch(screen * kBasePixelsPerInch);
        return;
    }
    if (!textScales) {
        fittedScale() = fit;
        return;
    }
    // The text is laid out at the description's scale, so that the room the description made
    // for it holds it: whole pixels per inch, at which a line of the interface's fonts is no
    // taller than at 96 per inch times the scale (a font's line does not shrink evenly, so a
    // scale just below one where it steps down would leave it taller than its room).
    initInterfaceFonts();
    std::vector<wxFont> fonts{*wxNORMAL_FONT};
    if (interfaceDefaultFont().IsOk()) fonts.push_back(interfaceDefaultFont());
    const auto lineHeights = [&fonts](double ppi) {
        Toolkit::setTextPixelsPerInch(ppi);
        std::vector<int> heights;
        wxScreenDC dc;
        for (const wxFont& font : fonts) {
            dc.SetFont(font);
            heights.push_back(dc.GetCharHeight());
        }
        return heights;
    };
    const std::vector<int> base = lineHeights(kBasePixelsPerInch);
    int ppi = std::max(1, static_cast<int>(fit * kBasePixelsPerInch));
    for (int step = 0; step < kMostTextSteps && ppi > 1; ++step, --ppi) {
        const std::vector<int> heights = lineHeights(ppi);
        bool room = true;
        for (std::size_t i = 0; i < heights.size(); ++i)
            room = room && heights[i] <= scaleByFactor(base[i], ppi / kBasePixelsPerInch);
        if (room) break;
    }
    Toolkit::setTextPixelsPerInch(ppi);
    fittedScale() = ppi / kBasePixelsPerInch;
}

void fitTextToRoom(const std::function<bool()>& fits) {
    if (fittedScale() <= 0 || fixedPixelsPerInch() > 0 || Toolkit::textPixelsPerInch() <= 0) return;
    const int described = static_cast<int>(std::lround(fittedScale() * kBasePixelsPerInch));
    for (int ppi = described; ppi > 1 && ppi > described - kMostTextSteps; --ppi) {
        Toolkit::setTextPixelsPerInch(ppi);
        if (fits()) return;
    }
    Toolkit::setTextPixelsPerInch(described);
}

bool dpiScaleOutsideTolerance(double factor) { return factor <= 0.95 || factor >= 1.05; }

int scaleByFactor(int value, double factor) {
    // Truncated toward zero; a product beyond the 32-bit range stops at its end.
    const double scaled = value * factor;
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(scaled);
}

int toScreenPixels(int value) { return scaleByFactor(value, getDpiScale()); }

int scaleOutsideTolerance(int value) {
    const double factor = getDpiScale();
    if (!dpiScaleOutsideTolerance(factor)) return value;
    return scaleByFactor(value, factor);
}

wxColour getSystemColour(int windowsIndex) {
    if (fixedPixelsPerInch() > 0 || !Toolkit::isRunning() || windowsIndex < 0 || windowsIndex >= kSystemColourCount)
        return classicColour(windowsIndex);
    // Asking the toolkit costs a style lookup each time, and the descriptions ask for the
    // same few colours per control: each is asked once a run. The toolkit numbers its
    // system colours as Windows does.
    static std::array<wxColour, kSystemColourCount> known;
    static std::array<bool, kSystemColourCount> asked{};
    const auto index = static_cast<std::size_t>(windowsIndex);
    if (!asked[index]) {
        known[index] = wxSystemSettings::GetColour(static_cast<wxSystemColour>(windowsIndex));
        asked[index] = true;
    }
    return known[index];
}

void setFixedDisplayMetrics(int pixelsPerInch) { fixedPixelsPerInch() = pixelsPerInch; }
