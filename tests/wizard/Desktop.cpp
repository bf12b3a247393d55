#include "tests/wizard/Desktop.h"

#include <poll.h>

#include <sstream>

#include <wx/window.h>

#include "gui/tests/RawInput.h"
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The window that _NET_ACTIVE_WINDOW names on the root; 0 for none.
Window activeWindow(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32 && count == 1) active = *reinterpret_cast<const Window*>(data);
        XFree(data);
    }
    return active;
}

}  // namespace

ScreenPanel::ScreenPanel(int height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    display_ = display;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int tall = DisplayHeight(display, screen);
    window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, tall - height, width, height, 0, 0,
                                  0x404040);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom; then the start and end of each along its edge.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    // Its place and size are the panel's own, as a task bar asks for them: a window manager
    // places a window that does not (this one a dock in the screen's middle).
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
        hints->x = 0;
        hints->y = tall - height;
        hints->width = hints->min_width = hints->max_width = width;
        hints->height = hints->min_height = hints->max_height = height;
        XSetWMNormalHints(display, window_, hints);
        XFree(hints);
    }
    // The work area the window manager gives: its height is the screen's less the panel's; and
    // the panel below it.
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    const auto atBottom = [&] {
        int x = 0, y = 0;
        Window child = 0;
        return XTranslateCoordinates(display, window_, RootWindow(display, screen), 0, 0, &x, &y, &child) &&
               x == 0 && y == tall - height;
    };
    const auto roomMade = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool made = false;
        if (XGetWindowProperty(display, RootWindow(display, screen), workArea, 0, 4, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            made = format == 32 && count == 4 && reinterpret_cast<const long*>(data)[3] <= tall - height;
            XFree(data);
        }
        return made && atBottom();
    };
    XSelectInput(display, RootWindow(display, screen), PropertyChangeMask);
    XSelectInput(display, window_, StructureNotifyMask);
    XMapWindow(display, window_);
    XFlush(display);
    // Each change of the root's properties and of the panel's place is looked at, for a few
    // seconds at most.
    for (int change = 0; change < 200 && !(roomMade_ = roomMade()); ++change) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (XPending(display) == 0 && poll(&connection, 1, 50) <= 0) continue;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
}

ScreenPanel::~ScreenPanel() {
    auto* display = static_cast<Display*>(display_);
    if (!display) return;
    XDestroyWindow(display, window_);
    XCloseDisplay(display);
}

bool managerMadeActive(const wxWindow* window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window own = guitest::xWindowOf(window);
    const bool active = own != 0 && activeWindow(display) == own;
    XCloseDisplay(display);
    return active;
}

namespace {
int grabRefused = 0;
int noteRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) grabRefused = 1;
    return 0;
}
}  // namespace

bool managerHoldsAltF4() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    grabRefused = 0;
    XSync(display, False);
    auto* before = XSetErrorHandler(noteRefusal);
    const KeyCode f4 = XKeysymToKeycode(display, XStringToKeysym("F4"));
    // Asked by grabbing the key: refused, another client holds it. The server serves no other
    // client meanwhile, so a manager grabbing its keys again (after a change of the keyboard)
    // finds the key free once more and never loses it to this question.
    XGrabServer(display);
    XGrabKey(display, f4, Mod1Mask, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    if (!grabRefused) XUngrabKey(display, f4, Mod1Mask, DefaultRootWindow(display));
    XUngrabServer(display);
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);
    return grabRefused != 0;
}

std::string keyboardStory(const wxWindow* window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "no display";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    std::ostringstream story;
    story << std::hex << "the window 0x" << guitest::xWindowOf(window) << "; the keyboard's focus ";
    if (focus == PointerRoot) story << "follows the pointer";
    else if (focus == None) story << "is nowhere";
    else story << "is on 0x" << focus;
    story << "; the window manager's active window 0x" << activeWindow(display);
    story << (managerHoldsAltF4() ? "; Alt+F4 is the manager's" : "; nobody holds Alt+F4");
    XCloseDisplay(display);
    return story.str();
}
