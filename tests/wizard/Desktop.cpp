#include "tests/wizard/Desktop.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include <wx/toplevel.h>
#include <wx/window.h>
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XI2.h>

namespace {

// The X window of a top-level window; the toolkit's headers are no part of the build, so its
// functions are looked up by name.
Window xWindowOf(const wxWindow* window) {
    using WidgetWindow = void* (*)(void*);      // GdkWindow* (*)(GtkWidget*)
    using WindowId = unsigned long (*)(void*);  // Window (*)(GdkWindow*)
    static const auto widgetWindow = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto windowId = reinterpret_cast<WindowId>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    void* widget = window ? window->GetHandle() : nullptr;
    void* shown = widget && widgetWindow ? widgetWindow(widget) : nullptr;
    return shown && windowId ? windowId(shown) : 0;
}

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
    const Window own = xWindowOf(window);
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
// Whether another client holds Alt+F4 on the root (the window manager's key).
bool altF4Held(Display* display) {
    grabRefused = 0;
    XSync(display, False);
    auto* before = XSetErrorHandler(noteRefusal);
    const KeyCode f4 = XKeysymToKeycode(display, XStringToKeysym("F4"));
    XGrabKey(display, f4, Mod1Mask, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    if (!grabRefused) XUngrabKey(display, f4, Mod1Mask, DefaultRootWindow(display));
    XSync(display, False);
    XSetErrorHandler(before);
    return grabRefused != 0;
}
}  // namespace

std::string keyboardStory(const wxWindow* window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "no display";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    std::ostringstream story;
    story << std::hex << "the window 0x" << xWindowOf(window) << "; the keyboard's focus ";
    if (focus == PointerRoot) story << "follows the pointer";
    else if (focus == None) story << "is nowhere";
    else story << "is on 0x" << focus;
    story << "; the window manager's active window 0x" << activeWindow(display);
    story << (altF4Held(display) ? "; Alt+F4 is the manager's" : "; nobody holds Alt+F4");
    XCloseDisplay(display);
    return story.str();
}

namespace {

std::vector<RawInputLog*>& liveLogs() {
    static std::vector<RawInputLog*> logs;
    return logs;
}

// The input extension's device event (XIDeviceEvent) up to its modifiers, as its library lays
// it out; the library's header is no part of the build, only the extension's numbers.
struct DeviceEvent {
    int type;
    unsigned long serial;
    Bool sendEvent;
    Display* display;
    int extension;
    int evtype;
    Time time;
    int deviceId;
    int sourceId;
    int detail;
    Window root;
    Window event;
    Window child;
    double rootX, rootY, eventX, eventY;
    int flags;
    struct {
        int length;
        unsigned char* mask;
    } buttons;
    struct {
        int length;
        unsigned char* mask;
        double* values;
    } valuators;
    struct {
        int base, latched, locked, effective;
    } modifiers;
};

// The kinds share their numbers between the core events and the input extension's.
std::optional<RawInput::Kind> kindOf(int type) {
    static_assert(XI_KeyPress == KeyPress && XI_KeyRelease == KeyRelease && XI_ButtonPress == ButtonPress &&
                  XI_ButtonRelease == ButtonRelease);
    switch (type) {
        case KeyPress: return RawInput::Kind::kKeyPress;
        case KeyRelease: return RawInput::Kind::kKeyRelease;
        case ButtonPress: return RawInput::Kind::kButtonPress;
        case ButtonRelease: return RawInput::Kind::kButtonRelease;
        default: return std::nullopt;
    }
}

RawInput inputOf(Display* display, RawInput::Kind kind, Window window, unsigned code, unsigned modifiers) {
    std::string key = std::to_string(code);
    if (kind == RawInput::Kind::kKeyPress || kind == RawInput::Kind::kKeyRelease) {
        const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        const char* name = symbol != NoSymbol ? XKeysymToString(symbol) : nullptr;
        key = name ? name : "code " + key;
    }
    return RawInput{kind, window, key, (modifiers & Mod1Mask) != 0};
}

// The window manager's WM_DELETE_WINDOW message.
bool closeRequest(const XClientMessageEvent& message) {
    static const Atom protocols = XInternAtom(message.display, "WM_PROTOCOLS", False);
    static const Atom deleteWindow = XInternAtom(message.display, "WM_DELETE_WINDOW", False);
    return message.message_type == protocols && message.format == 32 &&
           static_cast<Atom>(message.data.l[0]) == deleteWindow;
}

std::optional<RawInput> rawInputOf(const XEvent& event) {
    if (event.type == ClientMessage) {
        if (!closeRequest(event.xclient)) return std::nullopt;
        return RawInput{RawInput::Kind::kCloseRequest, event.xclient.window, "", false};
    }
    if (event.type == GenericEvent) {
        const XGenericEventCookie& cookie = event.xcookie;
        static const int extension = [&] {
            int opcode = 0, first = 0, error = 0;
            return XQueryExtension(cookie.display, "XInputExtension", &opcode, &first, &error) ? opcode : -1;
        }();
        const auto kind = kindOf(cookie.evtype);
        if (cookie.extension != extension || !cookie.data || !kind) return std::nullopt;
        const auto& device = *static_cast<const DeviceEvent*>(cookie.data);
        return inputOf(cookie.display, *kind, device.event, static_cast<unsigned>(device.detail),
                       static_cast<unsigned>(device.modifiers.effective));
    }
    const auto kind = kindOf(event.type);
    if (!kind) return std::nullopt;
    // The key and button events share their layout up to the key or button.
    return inputOf(event.xany.display, *kind, event.xkey.window, event.xkey.keycode, event.xkey.state);
}

// GdkFilterReturn (*)(GdkXEvent*, GdkEvent*, gpointer): notes the event, which goes on to the
// toolkit (GDK_FILTER_CONTINUE) whatever it is.
int noteInput(void* native, void*, void*) {
    if (liveLogs().empty()) return 0;
    if (const auto input = rawInputOf(*static_cast<const XEvent*>(native)))
        for (RawInputLog* log : liveLogs()) log->add(*input);
    return 0;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// The top-level window of this process that the X window is or lies in, as a test's message
// names it.
std::string placeOf(Display* display, Window window) {
    std::ostringstream place;
    place << "0x" << std::hex << window;
    for (Window at = window; at != 0;) {
        for (wxWindow* top : wxTopLevelWindows)
            if (xWindowOf(top) == at) {
                place << (at == window ? ", " : " in ") << "the window \"" << top->GetLabel().utf8_string() << "\"";
                return place.str();
            }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        at = parent == root ? 0 : parent;
    }
    return place.str() + ", no window the wizard knows";
}

}  // namespace

void watchDisplayInput() {
    using Watch = int (*)(void*, void*, void*);
    using AddWatch = void (*)(void*, Watch, void*);  // gdk_window_add_filter
    static const auto addWatch = reinterpret_cast<AddWatch>(dlsym(RTLD_DEFAULT, "gdk_window_add_filter"));
    if (addWatch) addWatch(nullptr, noteInput, nullptr);
}

RawInputLog::RawInputLog() { liveLogs().push_back(this); }

RawInputLog::~RawInputLog() { std::erase(liveLogs(), this); }

std::vector<RawInput> RawInputLog::of(const std::vector<RawInput::Kind>& kinds, const std::string& key) const {
    std::vector<RawInput> found;
    for (const RawInput& input : inputs_)
        if (std::find(kinds.begin(), kinds.end(), input.kind) != kinds.end() && (key.empty() || input.key == key))
            found.push_back(input);
    return found;
}

std::string describe(const std::vector<RawInput>& inputs) {
    if (inputs.empty()) return "nothing";
    static const char* const kKinds[] = {"KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease", "close request"};
    Display* display = XOpenDisplay(nullptr);
    // A window gone meanwhile is named by its number alone.
    auto* before = XSetErrorHandler(ignoreErrors);
    std::string text;
    for (const RawInput& input : inputs) {
        if (!text.empty()) text += "; ";
        text += kKinds[static_cast<int>(input.kind)];
        if (input.kind != RawInput::Kind::kCloseRequest) text += " " + input.key;
        if (input.alt) text += " with Alt";
        text += " on " + (display ? placeOf(display, input.window) : std::to_string(input.window));
    }
    if (display) {
        XSync(display, False);
        XCloseDisplay(display);
    }
    XSetErrorHandler(before);
    return text;
}
