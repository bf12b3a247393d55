/*
 * Notes key presses, button presses and close requests as X hands them to this process, so that a
 * test can tell input the display never passed on from input that arrived and had no effect. A GDK
 * filter, installed by watchDisplayInput, turns such native events into RawInput values and adds
 * them to the logs alive at that moment. DisplayTries starts a log with each giving of its input
 * and reads it when the wait is over, to choose between giving again and a failure text. Toolkit
 * functions are looked up by name, and one not found leaves its feature without effect.
 */
#include "gui/tests/RawInput.h"

#include <dlfcn.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

#include <wx/toplevel.h>
#include <wx/window.h>

#include "gui/tests/EventPump.h"
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>

namespace guitest {

// Gives 0 for a null window, for a widget that has no GDK window yet, and when either function is
// not found.
unsigned long xWindowOf(const wxWindow* window) {
    // The toolkit's headers are no part of the build, so its functions are looked up by name.
    using WidgetWindow = void* (*)(void*);      // GdkWindow* (*)(GtkWidget*)
    using WindowId = unsigned long (*)(void*);  // Window (*)(GdkWindow*)
    static const auto widgetWindow = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto windowId = reinterpret_cast<WindowId>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    void* widget = window ? window->GetHandle() : nullptr;
    void* shown = widget && widgetWindow ? widgetWindow(widget) : nullptr;
    return shown && windowId ? windowId(shown) : 0;
}

// Returns the former time, which a caller can pass back to restore it; 0 means that nothing was
// changed.
int setDoubleClickTime(int milliseconds) {
    using Settings = void* (*)();                        // gtk_settings_get_default
    using Property = void (*)(void*, const char*, ...);  // g_object_get, g_object_set
    static const auto settings = reinterpret_cast<Settings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    static const auto get = reinterpret_cast<Property>(dlsym(RTLD_DEFAULT, "g_object_get"));
    static const auto set = reinterpret_cast<Property>(dlsym(RTLD_DEFAULT, "g_object_set"));
    void* given = settings && get && set ? settings() : nullptr;
    int before = 0;
    if (!given) return before;
    // The program's own setting outranks the settings files and the desktop's.
    get(given, "gtk-double-click-time", &before, nullptr);
    set(given, "gtk-double-click-time", milliseconds, nullptr);
    return before;
}

namespace {

// Built on first use, so a log can register at any point of start-up. The logs are not owned here,
// and there is no lock: they must come and go on the thread that runs the filter.
std::vector<RawInputLog*>& liveLogs() {
    static std::vector<RawInputLog*> logs;
    return logs;
}

// The input extension's device event (XIDeviceEvent) up to its modifiers, as its library lays
// it out; the library's header is no part of the build, only the extension's numbers.
struct DeviceEvent {
    // Laid over the library's memory, so the order and types of the fields must stay as they are,
    // even of those never read: they put detail, event and modifiers at the right offsets.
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
        // Motion, focus and other events end here and are not noted.
        default: return std::nullopt;
    }
}

RawInput inputOf(Display* display, RawInput::Kind kind, Window window, unsigned code, unsigned modifiers) {
    std::string key = std::to_string(code);
    if (kind == RawInput::Kind::kKeyPress || kind == RawInput::Kind::kKeyRelease) {
        // Group 0 and level 0 name the key by its unshifted symbol in the first layout: J typed
        // with Shift is still "j". A keycode 200 without a symbol becomes "code 200", while button
        // 1 stays "1".
        const KeySym symbol = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        const char* name = symbol != NoSymbol ? XKeysymToString(symbol) : nullptr;
        key = name ? name : "code " + key;
    }
    return RawInput{kind, window, key, (modifiers & Mod1Mask) != 0};
}

// The window manager's WM_DELETE_WINDOW message.
bool closeRequest(const XClientMessageEvent& message) {
    // Atoms belong to the server, so asking once is enough for the life of the process.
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
        // The server assigns the extension's number at run time. Without the extension, -1 matches
        // no event.
        static const int extension = [&] {
            int opcode = 0, first = 0, error = 0;
            return XQueryExtension(cookie.display, "XInputExtension", &opcode, &first, &error) ? opcode : -1;
        }();
        const auto kind = kindOf(cookie.evtype);
        // Other extensions may use the same event numbers, so the extension must match too; data
        // is null unless the cookie's contents have been fetched.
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

// Xlib's default handler ends the process on an error, such as a query about a window already
// destroyed.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// The top-level window of this process that the X window is or lies in, as a test's message
// names it.
std::string placeOf(Display* display, Window window) {
    // Climbs from the window through its parents until one is a top-level window of this process.
    // The top-level itself reads as 0x2a, the window "Demo"; a child of it as 0x2b in the window
    // "Demo".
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
        // A parent that is the root ends the climb, since no window of this process lies above it.
        at = parent == root ? 0 : parent;
    }
    return place.str() + ", no window of this process";
}

}  // namespace

// The null window makes the filter see the events of all windows. It holds no log itself, so it
// can stay installed while logs come and go.
void watchDisplayInput() {
    using Watch = int (*)(void*, void*, void*);
    using AddWatch = void (*)(void*, Watch, void*);  // gdk_window_add_filter
    static const auto addWatch = reinterpret_cast<AddWatch>(dlsym(RTLD_DEFAULT, "gdk_window_add_filter"));
    if (addWatch) addWatch(nullptr, noteInput, nullptr);
}

// The list keeps this address, so the log must stay in place until its destructor takes it out.
RawInputLog::RawInputLog() { liveLogs().push_back(this); }

RawInputLog::~RawInputLog() { std::erase(liveLogs(), this); }

// An empty key matches any key or button, but empty kinds match nothing. The order of arrival is
// kept.
std::vector<RawInput> RawInputLog::of(const std::vector<RawInput::Kind>& kinds, const std::string& key) const {
    std::vector<RawInput> found;
    for (const RawInput& input : inputs_)
        if (std::find(kinds.begin(), kinds.end(), input.kind) != kinds.end() && (key.empty() || input.key == key))
            found.push_back(input);
    return found;
}

std::string describe(const std::vector<RawInput>& inputs) {
    if (inputs.empty()) return "nothing";
    // Indexed by the kind's number, so the order must follow the enumeration.
    static const char* const kKinds[] = {"KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease", "close request"};
    // A connection of its own keeps these queries apart from the toolkit's. If it cannot be
    // opened, windows are given by decimal number alone.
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
        // Brings in errors still under way while the ignoring handler is in place; the handler
        // counts for the whole process and is put back last.
        XSync(display, False);
        XCloseDisplay(display);
    }
    XSetErrorHandler(before);
    return text;
}

bool pressOrRelease(const RawInput& input) { return input.kind != RawInput::Kind::kCloseRequest; }

// The log starts after the preparation, so input caused by preparing is not mistaken for the input
// itself.
void DisplayTries::give() {
    if (input_.prepare) input_.prepare();
    raw_ = std::make_unique<RawInputLog>();
    ++tries_;
    input_.give();
}

// Needs a give() before each call, as it uses up that try's log. True means the caller should give
// the input again; false leaves the reason in failure_.
bool DisplayTries::again() {
    std::vector<RawInput> reached;
    for (const RawInput& one : raw_->all())
        if (input_.reached(one)) reached.push_back(one);
    const std::string passed = describe(raw_->all());
    raw_.reset();
    // Input that arrived is never repeated, whatever tries are left: a second giving could hide
    // that the first was ignored.
    if (!reached.empty()) {
        failure_ = input_.what + " reached this process (" + describe(reached) + "), and " + input_.missed;
        return false;
    }
    // With tries set to 3, the third loss ends it, after two repeats.
    if (tries_ >= input_.tries) {
        failure_ = "the display passed " + input_.what + " to no window of this process (tries: " +
                   std::to_string(tries_) + "; it passed: " + passed + ")";
        return false;
    }
    std::cerr << kGivenAgain << "the display passed " << input_.what << " to no window of this process (it passed: "
              << passed << "); given again\n";
    return true;
}

// Returns an empty string once took holds within the wait, else why the last try failed. The input
// is given at least once.
std::string giveThroughDisplay(const DisplayInput& input) {
    DisplayTries tries(input);
    do {
        tries.give();
        if (pumpFor(input.took, input.wait)) return "";
    } while (tries.again());
    return tries.failure();
}

}  // namespace guitest
