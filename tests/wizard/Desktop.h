#pragma once
// What the desktop around the wizard knows, asked of the display on a connection of its own:
// a task bar along the bottom of the screen, and which window the window manager has made the
// active one (the one its keys, such as Alt+F4, act on).

#include <string>

class wxWindow;

// A panel along the bottom of the screen, as a desktop's task bar: a window that asks the window
// manager to keep the screen's bottom for itself, so the work area (where windows go) is the
// screen less the panel, and to stand there. Its connection to the display holds it.
class ScreenPanel {
public:
    // The panel the given pixels of the screen's tall, waited for (some seconds at most) until
    // the window manager has left the screen above it as the work area and the panel stands
    // at the screen's bottom; nothing without a display.
    explicit ScreenPanel(int height);
    ~ScreenPanel();
    ScreenPanel(const ScreenPanel&) = delete;
    ScreenPanel& operator=(const ScreenPanel&) = delete;

    // Whether the window manager made room for it, with the panel in that room at the
    // screen's bottom.
    bool roomMade() const { return roomMade_; }

private:
    void* display_ = nullptr;  // Display*
    unsigned long window_ = 0;
    bool roomMade_ = false;
};

// Whether the window manager has made the top-level window the active one, as it shows in the
// window's title bar: the window its keys act on.
bool managerMadeActive(const wxWindow* window);

// Whether another client (the window manager) holds Alt+F4 on the screen.
bool managerHoldsAltF4();

// Which window has the keyboard and which one the window manager made active, for a test
// whose keys went nowhere.
std::string keyboardStory(const wxWindow* window);
