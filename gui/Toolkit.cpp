#include "gui/Toolkit.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <wx/debug.h>
#include <wx/graphics.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/window.h>
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/Xlib.h>

#include "foundation/DebugLog.h"
#include "platform/Clock.h"

namespace {

std::atomic<bool>& running() {
    static std::atomic<bool> flag{false};
    return flag;
}

// An X server resets when its last client leaves, and refuses connections for that moment;
// a process starting then (tests and programs starting and ending in parallel on one display)
// would fail to start the toolkit. Connect with a few retries and hold the connection until
// the toolkit has its own, so no reset can begin in between. Null without a display named.
Display* holdDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    constexpr int kAttempts = 20;
    constexpr std::uint32_t kPauseMs = 100;
    for (int attempt = 1;; ++attempt) {
        if (Display* display = XOpenDisplay(name)) return display;
        if (attempt == kAttempts) return nullptr;
        plat::sleepMs(kPauseMs);
    }
}

// The toolkit's own checks of how it is called: a person can do nothing about one, and the
// toolkit's dialog for it would hold the program until someone clicks it. Any thread.
void logAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    getDebugLog() << "Toolkit::assertion: " << function.utf8_string() << " (" << file.utf8_string() << ":" << line
                  << "): " << condition.utf8_string() << (message.empty() ? "" : ": ") << message.utf8_string()
                  << std::endl;
}

// The toolkit's own messages (its debug notes on focus and sizes, a warning about a resource):
// lines of the debug log, never the terminal or a message box a person can do nothing about.
class DebugLogTarget final : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        getDebugLog() << "Toolkit::log: " << message.utf8_string() << std::endl;
    }
};

}  // namespace

namespace Toolkit {

void logAssertions() { wxSetAssertHandler(logAssertion); }

void logMessages() { delete wxLog::SetActiveTarget(new DebugLogTarget); }

bool start(int& argc, char** argv) {
    logAssertions();
    logMessages();
    Display* held = holdDisplay();
    const bool started = wxEntryStart(argc, argv);
    if (held) XCloseDisplay(held);
    if (!started) return false;
    // The toolkit's start deletes whatever took its messages until then, so that its own
    // default (the terminal, for debug notes) is made on the next message: ours again.
    logMessages();
    running() = true;
    return true;
}

void stop() {
    if (!running().exchange(false)) return;
    wxEntryCleanup();
}

bool isRunning() { return running().load(); }

// The toolkit's library is loaded with the program; its headers are no part of the build, so
// its functions are looked up by name (nothing happens where one is missing).
void keepScrollBarsBeside(wxWindow* window) {
#ifdef __WXGTK3__
    using TypeOf = unsigned long (*)();                  // GType (*)(void)
    using IsInstanceOf = int (*)(void*, unsigned long);  // gboolean (*)(GTypeInstance*, GType)
    using SetOverlay = void (*)(void*, int);             // void (*)(GtkScrolledWindow*, gboolean)
    static const auto scrolledWindowType =
        reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto isInstanceOf = reinterpret_cast<IsInstanceOf>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto setOverlay =
        reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = window ? window->GetHandle() : nullptr;
    if (widget && scrolledWindowType && isInstanceOf && setOverlay && isInstanceOf(widget, scrolledWindowType()))
        setOverlay(widget, 0);
#else
    (void)window;
#endif
}

void setTextMargins(wxWindow* window, int pixels) {
#ifdef __WXGTK3__
    using TypeOf = unsigned long (*)();                  // GType (*)(void)
    using IsInstanceOf = int (*)(void*, unsigned long);  // gboolean (*)(GTypeInstance*, GType)
    using SetMargin = void (*)(void*, int);              // void (*)(GtkTextView*, gint)
    static const auto textViewType = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_text_view_get_type"));
    static const auto isInstanceOf = reinterpret_cast<IsInstanceOf>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    void* view = window ? window->GetConnectWidget() : nullptr;
    if (!view || !textViewType || !isInstanceOf || !isInstanceOf(view, textViewType())) return;
    for (const char* edge : {"gtk_text_view_set_left_margin", "gtk_text_view_set_right_margin",
                             "gtk_text_view_set_top_margin", "gtk_text_view_set_bottom_margin"}) {
        if (const auto setMargin = reinterpret_cast<SetMargin>(dlsym(RTLD_DEFAULT, edge))) setMargin(view, pixels);
    }
#else
    (void)window;
    (void)pixels;
#endif
}

#ifdef __WXGTK3__
namespace {

struct NativeDraw {
    std::function<void(wxGraphicsContext&, const wxSize&)> draw;
};

using AllocatedSize = int (*)(void*);  // int (*)(GtkWidget*)

int afterNativeDraw(void* widget, void* cairo, void* data) {
    static const auto width = reinterpret_cast<AllocatedSize>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    static const auto height = reinterpret_cast<AllocatedSize>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    if (!width || !height || !renderer) return 0;
    std::unique_ptr<wxGraphicsContext> context(renderer->CreateContextFromNativeContext(cairo));
    if (context) static_cast<NativeDraw*>(data)->draw(*context, wxSize(width(widget), height(widget)));
    return 0;  // FALSE: the drawing goes on
}

void forgetNativeDraw(void* data, void*) { delete static_cast<NativeDraw*>(data); }

}  // namespace
#endif

void drawOverNative(wxWindow* window, std::function<void(wxGraphicsContext&, const wxSize&)> draw) {
#ifdef __WXGTK3__
    // gulong (*)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags)
    using Connect = unsigned long (*)(void*, const char*, void (*)(), void*, void (*)(void*, void*), int);
    constexpr int kConnectAfter = 1;
    static const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    void* widget = window ? window->GetConnectWidget() : nullptr;
    if (!widget || !connect) return;
    connect(widget, "draw", reinterpret_cast<void (*)()>(&afterNativeDraw), new NativeDraw{std::move(draw)},
            &forgetNativeDraw, kConnectAfter);
#else
    (void)window;
    (void)draw;
#endif
}

double textPixelsPerInch() {
#ifdef __WXGTK3__
    using DefaultScreen = void* (*)();     // GdkScreen* (*)(void)
    using Resolution = double (*)(void*);  // gdouble (*)(GdkScreen*)
    static const auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto resolution = reinterpret_cast<Resolution>(dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
    if (!isRunning() || !defaultScreen || !resolution) return 0;
    void* screen = defaultScreen();
    const double ppi = screen ? resolution(screen) : 0;
    return ppi > 0 ? ppi : 0;  // -1: not set
#else
    return 0;
#endif
}

void setTextPixelsPerInch(double ppi) {
#ifdef __WXGTK3__
    using DefaultScreen = void* (*)();            // GdkScreen* (*)(void)
    using SetResolution = void (*)(void*, double);  // void (*)(GdkScreen*, gdouble)
    static const auto defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto setResolution =
        reinterpret_cast<SetResolution>(dlsym(RTLD_DEFAULT, "gdk_screen_set_resolution"));
    if (!isRunning() || !defaultScreen || !setResolution || ppi <= 0) return;
    if (void* screen = defaultScreen()) setResolution(screen, ppi);
#else
    (void)ppi;
#endif
}

}  // namespace Toolkit
